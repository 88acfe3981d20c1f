/*
 * Turns parsed SDK packets into calls on SdkDevices and encoded answers queued per session.
 * Receive feeds a client's bytes through its PacketReader, and Handle dispatches each whole
 * packet; answers are appended to the session's output, which the caller drains with TakeOutput. A
 * protocol device index is a position in controllers_, so every lookup depends on the last
 * RefreshControllers, while colours_ keeps the last colours per controller id across refreshes. A
 * client that sends LEDs or picks the Direct mode becomes a holder in directHolders_. The device
 * goes back to its own effect when its last holder leaves, an on-board mode is chosen, or it loses
 * Direct mode.
 */
#include "sdk/SdkHub.h"

#include "sdk/SdkWire.h"

#include <algorithm>
#include <utility>

namespace t47::sdk {

namespace {

// std::clamp needs low <= high. Raising the upper bound to at least low keeps the call defined
// when a maximum lies below its minimum: low 5 and high 2 give 5 for any value.
uint32_t Clamp(uint32_t value, uint32_t low, uint32_t high)
{
    return std::clamp(value, low, std::max(low, high));
}

/// The server's own mode with what a client may choose taken from the client's copy: the
/// parameters the mode has, within its ranges. Names, values, flags and ranges stay ours.
ModeDescription MergeClientChoice(const ModeDescription& ours, const ModeDescription& theirs)
{
    // Starting from our copy means every field the client may not choose, and every parameter the
    // mode lacks, keeps the server's value whatever the client sent.
    ModeDescription mode = ours;
    if ((ours.flags & modeflag::kHasSpeed) != 0)
        mode.speed = Clamp(theirs.speed, ours.speedMin, ours.speedMax);
    if ((ours.flags & modeflag::kHasBrightness) != 0)
        mode.brightness = Clamp(theirs.brightness, ours.brightnessMin, ours.brightnessMax);
    const uint32_t directions = ours.flags & (modeflag::kHasDirectionLR | modeflag::kHasDirectionUD | modeflag::kHasDirectionHV);
    if (directions != 0) {
        // A client direction is taken only when it is Left or Right and the mode has the
        // left-right flag, or Up or Down and the mode has the up-down flag. Any other value keeps
        // our direction.
        const bool lr = theirs.direction <= static_cast<uint32_t>(Direction::Right);
        const bool ud = theirs.direction == static_cast<uint32_t>(Direction::Up) ||
                        theirs.direction == static_cast<uint32_t>(Direction::Down);
        if ((lr && (directions & modeflag::kHasDirectionLR)) || (ud && (directions & modeflag::kHasDirectionUD)))
            mode.direction = theirs.direction;
    }
    // Only Random and ModeSpecific are taken from the client, each only if the mode offers it; any
    // other client colour mode leaves ours.
    const bool random = (ours.flags & modeflag::kHasRandomColor) != 0 && theirs.colorMode == ColorMode::Random;
    const bool specific = (ours.flags & modeflag::kHasModeSpecificColor) != 0 && theirs.colorMode == ColorMode::ModeSpecific;
    if (random)
        mode.colorMode = ColorMode::Random;
    else if (specific)
        mode.colorMode = ColorMode::ModeSpecific;
    // Client colours replace ours only in the mode-specific colour mode and only when at least
    // colorsMin are given. The count is cut to colorsMax, taken as at least one: with colorsMax 2
    // and five colours sent, the first two are kept; with colorsMax 0, the first one.
    if (specific && theirs.colors.size() >= ours.colorsMin && !theirs.colors.empty()) {
        const size_t count = std::min<size_t>(theirs.colors.size(), std::max<uint32_t>(ours.colorsMax, 1));
        mode.colors.assign(theirs.colors.begin(), theirs.colors.begin() + static_cast<std::ptrdiff_t>(count));
    }
    return mode;
}

// Drops control characters below space and DEL. Bytes from 0x80 up pass, so multi-byte UTF-8 text
// survives.
bool Printable(char c)
{
    return static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
}

} // namespace

// The controller list and stored colours are filled before any client can ask, so ControllerAt
// works from the first packet.
SdkHub::SdkHub(SdkDevices& devices) : devices_(devices)
{
    RefreshControllers();
}

void SdkHub::AddClient(ClientId client)
{
    // try_emplace leaves an existing session untouched when the same id is added twice.
    clients_.try_emplace(client);
}

void SdkHub::RemoveClient(ClientId client)
{
    clients_.erase(client);
    // Ids are collected first because ReleaseDirect erases from directHolders_, which would
    // invalidate the loop's iterator. A device another client still holds stays in Direct mode.
    std::vector<uint32_t> released;
    for (auto& [id, holders] : directHolders_)
        if (holders.erase(client) != 0 && holders.empty())
            released.push_back(id);
    for (uint32_t id : released)
        ReleaseDirect(id);
}

void SdkHub::Receive(ClientId client, std::span<const uint8_t> bytes)
{
    // Bytes for a client that was never added, or was already removed, are dropped.
    auto found = clients_.find(client);
    if (found == clients_.end())
        return;
    found->second.reader.Append(bytes);
    // A partial packet stays in the reader until later bytes complete it. std::map keeps the
    // session reference valid while the handlers run.
    while (std::optional<Packet> packet = found->second.reader.Next())
        Handle(client, found->second, *packet);
}

std::vector<uint8_t> SdkHub::TakeOutput(ClientId client)
{
    auto found = clients_.find(client);
    // std::exchange hands back the queued bytes and leaves the session's buffer empty, so each
    // byte is taken once.
    return found == clients_.end() ? std::vector<uint8_t>{} : std::exchange(found->second.output, {});
}

size_t SdkHub::PendingOutput(ClientId client) const
{
    auto found = clients_.find(client);
    return found == clients_.end() ? 0 : found->second.output.size();
}

uint32_t SdkHub::ProtocolOf(ClientId client) const
{
    auto found = clients_.find(client);
    return found == clients_.end() ? 0 : found->second.version;
}

std::string SdkHub::NameOf(ClientId client) const
{
    auto found = clients_.find(client);
    return found == clients_.end() ? std::string{} : found->second.name;
}

void SdkHub::DevicesChanged()
{
    RefreshControllers();
    // Device index 0 and no payload: the notice only tells clients to ask for the count and data
    // again.
    const std::vector<uint8_t> notice = EncodePacket(0, PacketId::DeviceListUpdated);
    for (auto& [client, session] : clients_)
        session.output.insert(session.output.end(), notice.begin(), notice.end());
}

void SdkHub::RefreshControllers()
{
    controllers_ = devices_.Controllers();
    std::map<uint32_t, std::vector<Rgb>> colours;
    for (const ControllerDescription& controller : controllers_) {
        // Colours set by clients survive a refresh when the device keeps its id and LED count.
        // Otherwise the device's own colours are used if they match the LED count, else
        // default-constructed Rgb values. Devices no longer listed lose their stored colours,
        // since colours_ is rebuilt from the new list.
        auto kept = colours_.find(controller.id);
        if (kept != colours_.end() && kept->second.size() == controller.leds.size())
            colours[controller.id] = std::move(kept->second);
        else
            colours[controller.id] = controller.colors.size() == controller.leds.size()
                                         ? controller.colors
                                         : std::vector<Rgb>(controller.leds.size());
    }
    colours_ = std::move(colours);
    // A device that went away is driven by nobody; one that lost its Direct mode neither.
    for (auto it = directHolders_.begin(); it != directHolders_.end();) {
        const auto controller = std::find_if(controllers_.begin(), controllers_.end(),
                                             [&](const ControllerDescription& c) { return c.id == it->first; });
        // EndDirect is called even for a device that is no longer listed, so the implementation
        // hears about every holder entry dropped here.
        if (controller == controllers_.end() || controller->DirectModeIndex() < 0) {
            devices_.EndDirect(it->first);
            it = directHolders_.erase(it);
        } else {
            ++it;
        }
    }
}

const ControllerDescription* SdkHub::ControllerAt(uint32_t index) const
{
    // A protocol device index is a position in the last list, so after a refresh the same index
    // can name another device.
    return index < controllers_.size() ? &controllers_[index] : nullptr;
}

void SdkHub::Reply(Session& session, uint32_t deviceIndex, PacketId id, std::span<const uint8_t> payload)
{
    const std::vector<uint8_t> packet = EncodePacket(deviceIndex, id, payload);
    session.output.insert(session.output.end(), packet.begin(), packet.end());
}

void SdkHub::Handle(ClientId client, Session& session, const Packet& packet)
{
    switch (static_cast<PacketId>(packet.id)) {
    case PacketId::RequestControllerCount: {
        // Refreshing here makes the count match the list that later RequestControllerData packets,
        // which also refresh, index into.
        RefreshControllers();
        ByteWriter out;
        out.U32(static_cast<uint32_t>(controllers_.size()));
        Reply(session, 0, PacketId::RequestControllerCount, out.Bytes());
        break;
    }
    case PacketId::RequestControllerData:
        OnControllerData(session, packet);
        break;
    case PacketId::RequestProtocolVersion:
        OnProtocolVersion(session, packet);
        break;
    case PacketId::SetClientName:
        OnClientName(session, packet);
        break;
    case PacketId::RequestProfileList:
    case PacketId::RequestPluginList:
        // Clients wait for these answers; we keep no lists of either.
        Reply(session, packet.deviceIndex, static_cast<PacketId>(packet.id), EmptyListPayload());
        break;
    case PacketId::UpdateLeds:
        OnUpdateLeds(client, packet);
        break;
    case PacketId::UpdateZoneLeds:
        OnUpdateZoneLeds(client, packet);
        break;
    case PacketId::UpdateSingleLed:
        OnUpdateSingleLed(client, packet);
        break;
    case PacketId::SetCustomMode:
        OnSetCustomMode(client, packet);
        break;
    case PacketId::UpdateMode:
        OnModeChange(client, session, packet, false);
        break;
    case PacketId::SaveMode:
        OnModeChange(client, session, packet, true);
        break;
    case PacketId::ResizeZone:
        // Every zone of ours has the size of its device; there is nothing to resize.
    case PacketId::SaveProfile:
    case PacketId::LoadProfile:
    case PacketId::DeleteProfile:
    case PacketId::PluginSpecific:
    case PacketId::DeviceListUpdated:
    default:
        break; // nothing to do and nobody waits for an answer
    }
}

void SdkHub::OnProtocolVersion(Session& session, const Packet& packet)
{
    ByteReader in(packet.payload);
    uint32_t clientVersion = 0;
    in.U32(clientVersion); // none given: a client of the first protocol
    // The session keeps the lower of the two versions, which is later used to read mode packets,
    // while the reply always names our highest. A client sending 3 keeps 3 and is told 5.
    session.version = std::min(clientVersion, kHighestProtocol);
    ByteWriter out;
    out.U32(kHighestProtocol);
    Reply(session, 0, PacketId::RequestProtocolVersion, out.Bytes());
}

void SdkHub::OnControllerData(Session& session, const Packet& packet)
{
    ByteReader in(packet.payload);
    uint32_t version = 0;
    in.U32(version); // a client of the first protocol sends none
    RefreshControllers();
    const ControllerDescription* controller = ControllerAt(packet.deviceIndex);
    if (controller == nullptr)
        return; // no such device: the list has changed, and the client has been told so
    // The description carries the colours last set by clients instead of the device's own. It is
    // written in the version the request itself names, capped at ours, not in the session's
    // version: a request naming 9 is answered in version 5.
    ControllerDescription shown = *controller;
    shown.colors = colours_[controller->id];
    const std::vector<uint8_t> block = WriteControllerData(shown, std::min(version, kHighestProtocol));
    Reply(session, packet.deviceIndex, PacketId::RequestControllerData, block);
}

void SdkHub::OnClientName(Session& session, const Packet& packet)
{
    std::string name;
    for (uint8_t byte : packet.payload) {
        const char c = static_cast<char>(byte);
        // The name ends at the first NUL or once kMaxClientName characters are kept. Unprintable
        // bytes are skipped and do not count towards the limit.
        if (c == '\0' || name.size() == kMaxClientName)
            break;
        if (Printable(c))
            name.push_back(c);
    }
    // Each SetClientName replaces the previous name; this is the name BeginDirect later receives.
    session.name = std::move(name);
}

void SdkHub::OnUpdateLeds(ClientId client, const Packet& packet)
{
    const ControllerDescription* controller = ControllerAt(packet.deviceIndex);
    ByteReader in(packet.payload);
    uint32_t declaredSize = 0;
    uint16_t count = 0;
    // Each colour takes four bytes, so the payload must hold count of them; the declared size is
    // read only to get past it. The index refers to the list as last refreshed.
    if (controller == nullptr || !in.U32(declaredSize) || !in.U16(count) || in.Remaining() < size_t{count} * 4)
        return;
    std::vector<Rgb>& colours = colours_[controller->id];
    for (uint16_t i = 0; i < count; ++i) {
        Rgb colour;
        in.Colour(colour);
        // Colours past the device's LED count are read and dropped, and LEDs beyond count keep
        // their stored colour: a 10-LED device sent 12 colours takes the first 10.
        if (i < colours.size())
            colours[i] = colour;
    }
    ShowFrame(client, *controller);
}

void SdkHub::OnUpdateZoneLeds(ClientId client, const Packet& packet)
{
    const ControllerDescription* controller = ControllerAt(packet.deviceIndex);
    ByteReader in(packet.payload);
    uint32_t declaredSize = 0;
    uint32_t zone = 0;
    uint16_t count = 0;
    if (controller == nullptr || !in.U32(declaredSize) || !in.U32(zone) || !in.U16(count) ||
        in.Remaining() < size_t{count} * 4 || zone >= controller->zones.size())
        return;
    // Colours land from the zone's first LED in whole-device order and stop at the zone's end and
    // at the vector's end. A zone starting at LED 20 with 8 LEDs, sent 10 colours, sets LEDs 20 to
    // 27.
    const uint32_t start = controller->ZoneStart(zone);
    const uint32_t zoneLeds = controller->zones[zone].ledsCount;
    std::vector<Rgb>& colours = colours_[controller->id];
    for (uint16_t i = 0; i < count; ++i) {
        Rgb colour;
        in.Colour(colour);
        if (i < zoneLeds && start + i < colours.size())
            colours[start + i] = colour;
    }
    ShowFrame(client, *controller);
}

void SdkHub::OnUpdateSingleLed(ClientId client, const Packet& packet)
{
    const ControllerDescription* controller = ControllerAt(packet.deviceIndex);
    ByteReader in(packet.payload);
    int32_t led = 0;
    Rgb colour;
    if (controller == nullptr || !in.I32(led) || !in.Colour(colour))
        return;
    std::vector<Rgb>& colours = colours_[controller->id];
    // The index is signed on the wire. Negative or past-the-end values change nothing and take no
    // Direct mode.
    if (led < 0 || static_cast<size_t>(led) >= colours.size())
        return;
    colours[static_cast<size_t>(led)] = colour;
    ShowFrame(client, *controller);
}

// Taking Direct mode shows the stored colours at once, so the device switches to the last frame
// known for it rather than waiting for the next update.
void SdkHub::OnSetCustomMode(ClientId client, const Packet& packet)
{
    // A device without per-LED control has no custom mode to switch to: it keeps its effect.
    if (const ControllerDescription* controller = ControllerAt(packet.deviceIndex))
        if (TakeDirect(client, *controller))
            devices_.ShowDirect(controller->id, colours_[controller->id]);
}

void SdkHub::OnModeChange(ClientId client, const Session& session, const Packet& packet, bool save)
{
    const ControllerDescription* controller = ControllerAt(packet.deviceIndex);
    if (controller == nullptr)
        return;
    // The payload layout depends on the version agreed in OnProtocolVersion. An unreadable payload
    // or a mode index past the controller's modes changes nothing.
    const std::optional<ModeChange> change = ReadModeChange(packet.payload, session.version);
    if (!change || change->modeIndex >= controller->modes.size())
        return;
    // Choosing the Direct mode is handled like SetCustomMode; save plays no part on this path.
    if (static_cast<int>(change->modeIndex) == controller->DirectModeIndex()) {
        if (TakeDirect(client, *controller))
            devices_.ShowDirect(controller->id, colours_[controller->id]);
        return;
    }
    // An on-board effect ends Direct mode for every client that held the device.
    if (directHolders_.count(controller->id) != 0) {
        directHolders_.erase(controller->id);
        devices_.EndDirect(controller->id);
    }
    // The single EndDirect above covers all holders. The client's mode is merged into our own
    // description at that index, so only its permitted choices reach ApplyMode. No answer is sent
    // either way.
    devices_.ApplyMode(controller->id, MergeClientChoice(controller->modes[change->modeIndex], change->mode), save);
}

bool SdkHub::TakeDirect(ClientId client, const ControllerDescription& controller)
{
    if (controller.DirectModeIndex() < 0)
        return false;
    // operator[] creates an empty holder set on first use. It is erased again below when
    // BeginDirect fails, so an empty entry never counts as a held device in OnModeChange.
    std::set<ClientId>& holders = directHolders_[controller.id];
    if (holders.count(client) != 0)
        return true;
    // BeginDirect is called once per new holder, with that client's name, so a second client
    // taking a held device calls it again. A client that already holds the device returns true
    // without a call.
    if (!devices_.BeginDirect(controller.id, NameOf(client))) {
        if (holders.empty())
            directHolders_.erase(controller.id);
        return false;
    }
    holders.insert(client);
    return true;
}

void SdkHub::ShowFrame(ClientId client, const ControllerDescription& controller)
{
    // The whole stored vector is sent, so a zone or single-LED update is shown together with every
    // other LED's last colour.
    if (TakeDirect(client, controller))
        devices_.ShowDirect(controller.id, colours_[controller.id]);
}

void SdkHub::ReleaseDirect(uint32_t controllerId)
{
    directHolders_.erase(controllerId);
    devices_.EndDirect(controllerId);
}

} // namespace t47::sdk
