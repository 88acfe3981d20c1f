/*
 * Saves and restores the writable regions of a device's firmware memory as text, one "name hex"
 * line per region in lowercase hex. WithKeptMemory starts from the factory memory and fills in
 * regions from the text. The text is accepted only if every line names a known region, parses and
 * fits its size, and if all regions appear; any failure rejects the whole text.
 * KeepFirmwareMemoryIn loads the file once, then installs a keeper callback that writes each
 * memory it is given back to the file atomically.
 */
#include "sim/SimKeptMemory.h"

#include "profiles/AtomicFile.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <vector>

namespace t47::sim {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

std::string Hex(const uint8_t* bytes, size_t size)
{
    std::string text;
    text.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        text.push_back(kHexDigits[bytes[i] >> 4]);
        text.push_back(kHexDigits[bytes[i] & 0x0F]);
    }
    return text;
}

// Only lowercase digits are accepted, matching what Hex writes; an uppercase 'A' gives -1 and the
// whole file is rejected.
int HexValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    return -1;
}

// Odd length or any non-hex character fails, and an empty string gives an empty vector. Example:
// "0aff" gives {0x0A, 0xFF}.
std::optional<std::vector<uint8_t>> Bytes(const std::string& hex)
{
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::vector<uint8_t> bytes(hex.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int high = HexValue(hex[2 * i]);
        const int low = HexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return bytes;
}

/// The memories a device keeps that the program writes, by their names in the file. The factory's
/// own (information block, key-to-LED map) come with the device and are not in the file.
struct KeptRegion
{
    const char* name;
    // A pointer to member, so the one table drives both writing each region and assigning it back
    // when reading.
    std::vector<uint8_t> FirmwareMemory::*region;
};
constexpr KeptRegion kKeptRegions[] = {
    {"settings", &FirmwareMemory::settings},         {"keytable", &FirmwareMemory::keyTable},
    {"keylightmask", &FirmwareMemory::keyLightMask}, {"macroimage", &FirmwareMemory::macroImage},
    {"shootimage", &FirmwareMemory::shootImage},
};

bool Fits(const FirmwareMemory& device, const KeptRegion& region, size_t size)
{
    // The macro image may be empty or exactly info byte 6 times 128 bytes long (4 in byte 6 allows
    // 512 bytes); every other region must keep the factory size.
    if (region.region == &FirmwareMemory::macroImage)
        return size == 0 || size == static_cast<size_t>(device.info[6]) * 128;
    return size == (device.*region.region).size();
}

} // namespace

std::string KeptMemoryText(const FirmwareMemory& memory)
{
    std::string text;
    for (const KeptRegion& region : kKeptRegions) {
        const std::vector<uint8_t>& bytes = memory.*region.region;
        text += region.name;
        text += ' ';
        text += Hex(bytes.data(), bytes.size());
        text += '\n';
    }
    return text;
}

std::optional<FirmwareMemory> WithKeptMemory(const FirmwareMemory& factory, const std::string& text)
{
    FirmwareMemory memory = factory;
    std::istringstream lines(text);
    std::string name;
    std::string hex;
    size_t found = 0;
    while (lines >> name) {
        // An empty memory (no macro image yet) has no hex after its name.
        if (lines.peek() == ' ')
            lines.get();
        // If the name ends the line or the text, the region reads as empty; otherwise the next
        // whitespace-separated token is its hex.
        if (lines.peek() == '\n' || lines.peek() == EOF)
            hex.clear();
        else if (!(lines >> hex))
            return std::nullopt;
        const KeptRegion* region = nullptr;
        for (const KeptRegion& candidate : kKeptRegions)
            if (name == candidate.name)
                region = &candidate;
        const std::optional<std::vector<uint8_t>> bytes = Bytes(hex);
        // An unknown name, bad hex or a wrong size rejects the whole text rather than loading part
        // of it.
        if (region == nullptr || !bytes || !Fits(factory, *region, bytes->size()))
            return std::nullopt;
        memory.*region->region = *bytes;
        ++found;
    }
    // A text that leaves out any region is rejected as well.
    if (found != std::size(kKeptRegions))
        return std::nullopt;
    return memory;
}

bool KeepFirmwareMemoryIn(CommandFirmware& firmware, const std::filesystem::path& file)
{
    bool usable = true;
    // When no file text is read, the factory memory stays in place and the result stays true.
    if (const std::optional<std::string> text = ReadFileBytes(file)) {
        const std::optional<FirmwareMemory> kept = WithKeptMemory(firmware.Memory(), *text);
        if (kept)
            firmware.EditMemory([&](FirmwareMemory& memory) { memory = *kept; });
        else
            std::fprintf(stderr, "t47: %s is not a device memory of this version; the device starts as new\n",
                         file.string().c_str());
        // A rejected file still returns false only after the warning; the factory memory is then
        // left as it was.
        usable = kept.has_value();
    }
    // The keeper is installed even after a rejected file, so the next write replaces that file
    // with the current memory.
    firmware.SetMemoryKeeper([file](const FirmwareMemory& memory) {
        std::error_code error;
        // A failure to create the folder is ignored here; it shows up as the write failing, which
        // is reported.
        std::filesystem::create_directories(file.parent_path(), error);
        if (!WriteFileAtomically(file, KeptMemoryText(memory)))
            std::fprintf(stderr, "t47: the device memory could not be kept in %s\n", file.string().c_str());
    });
    return usable;
}

std::filesystem::path DemoStateFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    // XDG_STATE_HOME counts only when it is an absolute path; otherwise HOME/.local/state is used.
    // With neither, the empty path makes PlugDemoDevices keep nothing.
    if (state != nullptr && *state == '/')
        return std::filesystem::path(state) / "t47" / "demo";
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0')
        return std::filesystem::path(home) / ".local" / "state" / "t47" / "demo";
    return {};
}

} // namespace t47::sim
