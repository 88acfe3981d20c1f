/*
 * Reads and writes per-weapon recoil files: JSON documents whose "Events" array holds a fixed run
 * of macro events for each bullet. RecoilFile keeps the parsed document, SetBullet turns a
 * RecoilBullet into its run of events, and Bullet reads the bullet back from two of those events.
 * The free functions work on whole files: they replace weapon files that do not load with factory
 * copies, and they import a file after checking that its bytes parse.
 */
#include "profiles/RecoilFile.h"

#include "profiles/AtomicFile.h"
#include "profiles/JsonFileIO.h"
#include "profiles/JsonValues.h"
#include "profiles/MacroFile.h"
#include "profiles/SideFileNames.h"

#include <string>

namespace t47 {

namespace {

constexpr const char* kEvents = "Events";
constexpr std::string_view kDown = "down";
constexpr std::string_view kUp = "up";

constexpr int kTypeButton = 1;
constexpr int kTypeHorizontal = 4;
constexpr int kTypeVertical = 5;
constexpr int kLeftButton = 1;
constexpr int kClickDownDelay = 10;
constexpr int kHorizontalDelay = 5;

constexpr int kHorizontalEvent = 2;
constexpr int kVerticalEvent = 3;

// Builds one macro event with its delay stored as text. For the move types the action carries the
// direction ("down" for left or up) and the button field carries the distance.
MacroEvent Event(bool down, int button, int delay, int type)
{
    return {std::string(down ? kDown : kUp), button, type, std::to_string(delay)};
}

// Valid bullets run from 0 to kBulletCount − 1; Bullet and SetBullet reject any other number.
bool IsBullet(int bullet)
{
    return bullet >= 0 && bullet < RecoilFile::kBulletCount;
}

} // namespace

std::filesystem::path RecoilFile::PathIn(const std::filesystem::path& folder, int weapon)
{
    return folder / (std::string(files::kRecoilPrefix) + std::to_string(weapon) +
                     std::string(files::kRecoilExtension));
}

// Returns nullopt for anything that is not a JSON object, whether the file is unreadable or holds
// another JSON type.
std::optional<RecoilFile> RecoilFile::Load(const std::filesystem::path& path)
{
    Json::Value document = readjsonFile(path);
    if (!document.isObject()) {
        return std::nullopt;
    }
    RecoilFile file;
    file.document_ = document;
    return file;
}

// Starts from an empty document and writes the same bullet into every slot.
RecoilFile RecoilFile::Uniform(const RecoilBullet& bullet)
{
    RecoilFile file;
    for (int b = 0; b < kBulletCount; ++b) {
        file.SetBullet(b, bullet);
    }
    return file;
}

std::vector<MacroEvent> RecoilFile::Events() const
{
    return MacroEventsFromJson(document_);
}

// Each bullet is a left click (down with a delay of 10, then up with none), then a horizontal
// move, then a vertical move that waits bullet.delay, then a zero-distance event for each
// direction. Bullet reads back only elements 2 and 3.
std::vector<MacroEvent> RecoilFile::BulletEvents(const RecoilBullet& bullet)
{
    return {
        Event(true, kLeftButton, kClickDownDelay, kTypeButton),
        Event(false, kLeftButton, 0, kTypeButton),
        Event(bullet.moveLeft, bullet.horizontal, kHorizontalDelay, kTypeHorizontal),
        Event(bullet.moveUp, bullet.vertical, bullet.delay, kTypeVertical),
        Event(bullet.moveLeft, 0, 0, kTypeHorizontal),
        Event(bullet.moveUp, 0, 0, kTypeVertical),
    };
}

// An out-of-range bullet gives a default RecoilBullet. For example, bullet 1 reads the events at
// kEventsPerBullet + 2 and kEventsPerBullet + 3.
RecoilBullet RecoilFile::Bullet(int bullet) const
{
    RecoilBullet result;
    if (!IsBullet(bullet)) {
        return result;
    }
    const Json::Value& events = JsonMember(document_, kEvents);
    const MacroEvent horizontal =
        MacroEventFromJson(JsonElement(events, bullet * kEventsPerBullet + kHorizontalEvent));
    const MacroEvent vertical =
        MacroEventFromJson(JsonElement(events, bullet * kEventsPerBullet + kVerticalEvent));
    result.moveLeft = horizontal.action == kDown;
    result.horizontal = horizontal.button;
    result.moveUp = vertical.action == kDown;
    result.vertical = vertical.button;
    result.delay = ParseMacroDelay(vertical.delay);
    return result;
}

// Overwrites only this bullet's slots in "Events"; the other bullets' events are left as they are.
bool RecoilFile::SetBullet(int bullet, const RecoilBullet& value)
{
    if (!IsBullet(bullet)) {
        return false;
    }
    Json::Value& events = JsonArrayMember(document_, kEvents);
    const auto bulletEvents = BulletEvents(value);
    for (int i = 0; i < kEventsPerBullet; ++i) {
        events[static_cast<Json::ArrayIndex>(bullet * kEventsPerBullet + i)] =
            MacroEventToJson(bulletEvents[i]);
    }
    return true;
}

bool RecoilFile::Save(const std::filesystem::path& path) const
{
    return writejsonFile(path, document_);
}

// Returns the weapon numbers whose unloadable file was replaced by the factory file. A weapon
// whose copy fails is left out of the result.
std::vector<int> RestoreUnreadableRecoilFiles(const std::filesystem::path& profileFolder,
                                              const std::filesystem::path& factoryFolder)
{
    std::vector<int> restored;
    for (int weapon = 0; weapon < RecoilFile::kWeaponCount; ++weapon) {
        const std::filesystem::path path = RecoilFile::PathIn(profileFolder, weapon);
        if (RecoilFile::Load(path))
            continue;
        if (CopyFileAtomically(RecoilFile::PathIn(factoryFolder, weapon), path))
            restored.push_back(weapon);
    }
    return restored;
}

// Source bytes that cannot be read, or that do not parse as a JSON object, give kUnreadable. A
// failed write gives kNotWritten.
RecoilImport ImportRecoilFile(const std::filesystem::path& source, const std::filesystem::path& target)
{
    // The bytes checked are the bytes written: the file cannot change between the two.
    const std::optional<std::string> bytes = ReadFileBytes(source);
    if (!bytes)
        return RecoilImport::kUnreadable;
    if (!ParseJsonText(*bytes).isObject())
        return RecoilImport::kUnreadable;
    return WriteFileAtomically(target, *bytes) ? RecoilImport::kImported : RecoilImport::kNotWritten;
}

} // namespace t47
