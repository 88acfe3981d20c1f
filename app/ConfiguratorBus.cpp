/*
 * Connects the device service to the session bus. Each slot converts Qt argument types to the
 * service's std::string and plain types. It calls the service, passing kCallerBus as the origin
 * where the service takes one. A refused Result goes through Check, which sends it as a D-Bus
 * error reply. Service events arrive through the subscription made in the constructor and are
 * emitted again as the interface's signals. Write failures from bus calls are kept per device in
 * failedWrites_. WaitForWrites polls the service's queue with a timer, answers the stored call
 * itself and reports such a failure once.
 */
#include "app/ConfiguratorBus.h"

#include "ctl/BusNames.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QTimer>

#include <cstdio>

namespace t47 {

using service::kCallerBus;

namespace {

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

std::string S(const QString& text)
{
    return text.toStdString();
}

// Each DeviceSummary field becomes one map entry; firmware is sent as uint, and supports as a list
// of strings.
QVariantMap DeviceMap(const service::DeviceSummary& device)
{
    QStringList supports;
    for (const std::string& what : device.supports)
        supports << Q(what);
    return {{"id", device.id},          {"kind", Q(device.kindWord)},      {"name", Q(device.name)},
            {"link", Q(device.link)},   {"path", Q(device.path)},          {"firmware", uint(device.firmware)},
            {"profile", Q(device.profile)}, {"supports", supports}};
}

/// How often a pending WaitForWrites looks at the device's queue again.
constexpr int kWritePollMs = 5;

} // namespace

ConfiguratorBus::ConfiguratorBus(service::DeviceService& service, QObject* parent) : QObject(parent), service_(service)
{
    // QList<QVariantMap> has to be registered with the D-Bus type system before Effects can return
    // it.
    qDBusRegisterMetaType<QList<QVariantMap>>();
    // The subscription id is kept so the destructor can end the subscription; after that, no event
    // reaches this object.
    subscription_ = service_.Subscribe([this](const service::ServiceEvent& event) { OnEvent(event); });
}

ConfiguratorBus::~ConfiguratorBus()
{
    service_.Unsubscribe(subscription_);
}

bool ConfiguratorBus::Register()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "t47: no session bus; t47ctl and scripts cannot reach the program\n");
        return false;
    }
    // The object is registered before the name, so the name is never offered without the object
    // behind it.
    if (!bus.registerObject(busnames::kPath, busnames::kInterface, this,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)) {
        std::fprintf(stderr, "t47: the session-bus object could not be offered\n");
        return false;
    }
    if (!bus.registerService(busnames::kService)) {
        std::fprintf(stderr, "t47: another program holds %s on the session bus\n", busnames::kService);
        // When the name is taken, the object just registered is withdrawn again, so a failed
        // Register leaves nothing on the bus.
        bus.unregisterObject(busnames::kPath);
        return false;
    }
    return true;
}

bool ConfiguratorBus::Check(const service::Result& result)
{
    if (result.Ok())
        return true;
    // After sendErrorReply the caller receives the error, so the empty, -1 or 0 values the slots
    // return after a false Check are not what the caller sees.
    sendErrorReply(busnames::ErrorNameOf(result.outcome), Q(result.reason));
    return false;
}

void ConfiguratorBus::OnEvent(const service::ServiceEvent& event)
{
    using Kind = service::ServiceEvent::Kind;
    switch (event.kind) {
    case Kind::DeviceAdded:
        emit DeviceAdded(event.device);
        break;
    case Kind::DeviceRemoved:
        emit DeviceRemoved(event.device);
        break;
    case Kind::ProfileChanged:
        emit ProfileChanged(event.device, Q(event.what), event.origin);
        break;
    case Kind::ProfilesChanged:
        emit ProfilesChanged(event.device, event.origin);
        break;
    case Kind::SettingChanged:
        emit SettingChanged(event.device, Q(event.what), event.origin);
        break;
    case Kind::WriteProgress:
        emit WriteProgress(event.device, Q(event.what), uint(event.done), uint(event.total), event.origin);
        break;
    case Kind::WriteFailed:
        // Only failures of writes asked for over the bus are kept, and only the first per device
        // until AnswerWhenWritten reports it; a later failure does not replace it.
        if (event.origin == kCallerBus && failedWrites_.count(event.device) == 0)
            failedWrites_[event.device] = event.what;
        emit WriteFailed(event.device, Q(event.what), event.result, event.origin);
        break;
    }
}

// --- devices ---------------------------------------------------------------------------------------

QList<int> ConfiguratorBus::Devices()
{
    QList<int> ids;
    for (const service::DeviceSummary& device : service_.Devices())
        ids << device.id;
    return ids;
}

QVariantMap ConfiguratorBus::Describe(int device)
{
    const auto described = service_.Describe(device);
    return Check(described.result) ? DeviceMap(described.value) : QVariantMap{};
}

int ConfiguratorBus::Find(const QString& selector)
{
    const auto found = service_.Find(S(selector));
    return Check(found.result) ? found.value : -1;
}

// --- profiles --------------------------------------------------------------------------------------

QStringList ConfiguratorBus::Profiles(int device, int& active)
{
    // active is the index in the returned names, e.g. profiles A, B (active), C give 1; it stays
    // -1 when none is active or the request is refused.
    active = -1;
    const auto profiles = service_.Profiles(device);
    if (!Check(profiles.result))
        return {};
    QStringList names;
    for (const service::ProfileSummary& profile : profiles.value) {
        if (profile.active)
            active = int(names.size());
        names << Q(profile.name);
    }
    return names;
}

void ConfiguratorBus::UseProfile(int device, const QString& name)
{
    Check(service_.UseProfile(device, S(name), kCallerBus));
}

void ConfiguratorBus::NewProfile(int device, const QString& name)
{
    Check(service_.NewProfile(device, S(name), kCallerBus));
}

void ConfiguratorBus::CopyProfile(int device, const QString& name, const QString& newName)
{
    Check(service_.CopyProfile(device, S(name), S(newName), kCallerBus));
}

void ConfiguratorBus::RenameProfile(int device, const QString& name, const QString& newName)
{
    Check(service_.RenameProfile(device, S(name), S(newName), kCallerBus));
}

void ConfiguratorBus::DeleteProfile(int device, const QString& name)
{
    Check(service_.DeleteProfile(device, S(name), kCallerBus));
}

void ConfiguratorBus::ExportProfile(int device, const QString& name, const QString& file)
{
    Check(service_.ExportProfile(device, S(name), S(file)));
}

void ConfiguratorBus::ImportProfile(int device, const QString& file)
{
    Check(service_.ImportProfile(device, S(file), kCallerBus));
}

void ConfiguratorBus::ResetProfile(int device)
{
    Check(service_.ResetProfile(device, kCallerBus));
}

// --- lighting --------------------------------------------------------------------------------------

QVariantMap ConfiguratorBus::Lighting(int device)
{
    const auto light = service_.Lighting(device);
    if (!Check(light.result))
        return {};
    const LightSetting& l = light.value;
    // rainbow is true for any non-zero multiColor; the other fields are sent as ints.
    return {{"mode", int(l.mode)},           {"brightness", int(l.brightness)}, {"speed", int(l.speed)},
            {"direction", int(l.direction)}, {"rainbow", l.multiColor != 0},    {"red", int(l.red)},
            {"green", int(l.green)},         {"blue", int(l.blue)}};
}

QList<QVariantMap> ConfiguratorBus::Effects(int device)
{
    const auto effects = service_.Effects(device);
    if (!Check(effects.result))
        return {};
    QList<QVariantMap> all;
    for (const service::EffectInfo& effect : effects.value)
        all << QVariantMap{{"mode", effect.mode},           {"name", Q(effect.nameKey)},
                           {"brightness", effect.brightness}, {"speed", effect.speed},
                           {"direction", effect.direction},   {"colour", effect.colour},
                           {"rainbow", effect.multiColour}};
    return all;
}

void ConfiguratorBus::SetLighting(int device, const QVariantMap& request)
{
    service::LightRequest light;
    // Only the fields present in the request are set on the LightRequest.
    for (auto [key, field] : {std::pair{"mode", &light.mode}, {"brightness", &light.brightness},
                              {"speed", &light.speed}, {"direction", &light.direction}})
        if (request.contains(key))
            *field = request.value(key).toInt();
    // Any one colour key sets all three channels, and a missing channel reads as 0, so {"red":
    // 255} gives (255, 0, 0).
    if (request.contains("red") || request.contains("green") || request.contains("blue"))
        light.colour = std::array<uint8_t, 3>{uint8_t(request.value("red").toUInt()),
                                              uint8_t(request.value("green").toUInt()),
                                              uint8_t(request.value("blue").toUInt())};
    if (request.contains("rainbow"))
        light.multiColour = request.value("rainbow").toBool();
    // Unknown keys are checked before the service is called, so a request with one of them changes
    // nothing.
    for (const QString& key : request.keys())
        if (!QStringList{"mode", "brightness", "speed", "direction", "red", "green", "blue", "rainbow"}.contains(key)) {
            sendErrorReply(busnames::kErrorBadInput, "unknown lighting field " + key);
            return;
        }
    Check(service_.SetLighting(device, light, kCallerBus));
}

// --- mouse -----------------------------------------------------------------------------------------

QVariantMap ConfiguratorBus::Dpi(int device)
{
    const auto dpi = service_.Dpi(device);
    if (!Check(dpi.result))
        return {};
    QList<int> stages;
    for (int stage : dpi.value.stages)
        stages << stage;
    // The stage list is wrapped with fromValue so it travels as a list of ints inside the map.
    return {{"stages", QVariant::fromValue(stages)}, {"active", dpi.value.active}, {"lowest", dpi.value.lowest},
            {"highest", dpi.value.highest}, {"step", dpi.value.step}};
}

int ConfiguratorBus::SetDpi(int device, int dpi)
{
    const auto set = service_.SetDpi(device, dpi, kCallerBus);
    return Check(set.result) ? set.value : 0;
}

void ConfiguratorBus::SetDpiStages(int device, const QList<int>& dpis)
{
    Check(service_.SetDpiStages(device, std::vector<int>(dpis.begin(), dpis.end()), kCallerBus));
}

int ConfiguratorBus::ReportRate(int device)
{
    const auto rate = service_.ReportRate(device);
    return Check(rate.result) ? rate.value : 0;
}

void ConfiguratorBus::SetReportRate(int device, int hertz)
{
    Check(service_.SetReportRate(device, hertz, kCallerBus));
}

// --- keys ----------------------------------------------------------------------------------------

namespace {

uint Packed(KeyCode code)
{
    // Example: type 2, high 0x01, low 0x04 pack to 0x020104; SetKey splits the value back the same
    // way.
    return uint(code.type) << 16 | uint(code.high) << 8 | uint(code.low);
}

} // namespace

QList<int> ConfiguratorBus::Keys(int device, QList<uint>& current, QList<uint>& defaults)
{
    const auto keys = service_.Keys(device);
    if (!Check(keys.result))
        return {};
    QList<int> indexes;
    // current and defaults receive one entry per key, in the same order as the returned indexes; a
    // refused request adds nothing to them.
    for (const service::KeyState& key : keys.value) {
        indexes << key.index;
        current << Packed(key.current);
        defaults << Packed(key.defaults);
    }
    return indexes;
}

QStringList ConfiguratorBus::MacroNames(int device)
{
    const auto names = service_.MacroNames(device);
    if (!Check(names.result))
        return {};
    QStringList list;
    for (const std::string& name : names.value)
        list << Q(name);
    return list;
}

void ConfiguratorBus::SetKey(int device, int key, uint function)
{
    // Values above 0xFFFFFF would lose their top byte in the three-byte split, so they are refused
    // instead.
    if (function > 0xFFFFFF) {
        sendErrorReply(busnames::kErrorBadInput, "a function has three bytes");
        return;
    }
    const KeyCode code{uint8_t(function >> 16), uint8_t(function >> 8), uint8_t(function)};
    Check(service_.SetKey(device, key, code, kCallerBus));
}

void ConfiguratorBus::DefaultKey(int device, int key)
{
    Check(service_.DefaultKey(device, key, kCallerBus));
}

// --- writes ----------------------------------------------------------------------------------------

void ConfiguratorBus::WaitForWrites(int device)
{
    // With a delayed reply, returning from the slot sends nothing; the copy of message() lets
    // AnswerWhenWritten answer later.
    setDelayedReply(true);
    AnswerWhenWritten(device, message());
}

void ConfiguratorBus::AnswerWhenWritten(int device, const QDBusMessage& call)
{
    if (service_.PendingWrites(device) != 0) {
        // The call is re-checked every kWritePollMs on this object's thread until the device has
        // no pending writes.
        QTimer::singleShot(kWritePollMs, this, [this, device, call] { AnswerWhenWritten(device, call); });
        return;
    }
    // A device that went away had its queue dropped: what was asked did not reach it.
    if (!service_.Describe(device).Ok()) {
        QDBusConnection::sessionBus().send(
            call.createErrorReply(busnames::kErrorNoDevice, "the device went away before it had the change"));
        return;
    }
    const auto failed = failedWrites_.find(device);
    if (failed != failedWrites_.end()) {
        QDBusConnection::sessionBus().send(call.createErrorReply(
            busnames::kErrorDeviceFailed, Q("the device refused the " + failed->second + " write")));
        // The failure is erased once reported, so the next wait for this device succeeds unless
        // another bus write fails.
        failedWrites_.erase(failed);
        return;
    }
    // An empty reply means every queued write reached the device and none asked for over the bus
    // was refused.
    QDBusConnection::sessionBus().send(call.createReply());
}

} // namespace t47
