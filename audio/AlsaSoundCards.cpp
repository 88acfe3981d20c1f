// Sound cards and mixer controls through alsa-lib's control interface (the "hw:N" control
// device), which is where a USB audio device's mixer lives: one element per control name, with
// integer or boolean values per channel.

#include "audio/MixerControls.h"

#include <alsa/asoundlib.h>

#include <charconv>
#include <filesystem>
#include <fstream>

namespace t47 {

// Accepts only four hex digits, a colon and four hex digits, after trailing newlines and spaces
// are cut. For example, "1234:abcd\n" gives (0x1234, 0xabcd), while "234:abcd" or "1234:abcdx"
// give nullopt.
std::optional<std::pair<uint16_t, uint16_t>> ParseUsbId(std::string_view text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.remove_suffix(1);
    const size_t colon = text.find(':');
    if (colon != 4 || text.size() != 9)
        return std::nullopt;
    uint16_t vendor = 0, product = 0;
    const auto v = std::from_chars(text.data(), text.data() + 4, vendor, 16);
    const auto p = std::from_chars(text.data() + 5, text.data() + 9, product, 16);
    // Each half must be consumed entirely, so a non-hex character in either half fails.
    if (v.ec != std::errc{} || v.ptr != text.data() + 4 || p.ec != std::errc{} || p.ptr != text.data() + 9)
        return std::nullopt;
    return std::pair{vendor, product};
}

namespace {

/// One opened control device; every call looks the element up by name on the mixer interface.
class AlsaMixerControls final : public MixerControls
{
  public:
    explicit AlsaMixerControls(snd_ctl_t* ctl) : ctl_(ctl) {}
    ~AlsaMixerControls() override { snd_ctl_close(ctl_); }

    // Looks the mixer element up by name. Only boolean and integer elements are reported; any
    // other type gives nullopt, as a missing name does. channels is the element's value count.
    std::optional<MixerControlInfo> Find(std::string_view name) override
    {
        snd_ctl_elem_info_t* info = nullptr;
        snd_ctl_elem_info_alloca(&info);
        snd_ctl_elem_info_set_interface(info, SND_CTL_ELEM_IFACE_MIXER);
        const std::string text(name);
        snd_ctl_elem_info_set_name(info, text.c_str());
        if (snd_ctl_elem_info(ctl_, info) < 0)
            return std::nullopt;
        const snd_ctl_elem_type_t type = snd_ctl_elem_info_get_type(info);
        MixerControlInfo result;
        result.channels = snd_ctl_elem_info_get_count(info);
        if (type == SND_CTL_ELEM_TYPE_BOOLEAN) {
            result.isSwitch = true;
        } else if (type == SND_CTL_ELEM_TYPE_INTEGER) {
            result.min = snd_ctl_elem_info_get_min(info);
            result.max = snd_ctl_elem_info_get_max(info);
        } else {
            return std::nullopt;
        }
        return result;
    }

    std::optional<std::vector<long>> Read(std::string_view name) override
    {
        // Find supplies the channel count and type needed to pick how each value is read.
        const std::optional<MixerControlInfo> info = Find(name);
        if (!info)
            return std::nullopt;
        snd_ctl_elem_value_t* value = nullptr;
        snd_ctl_elem_value_alloca(&value);
        SetId(value, name);
        if (snd_ctl_elem_read(ctl_, value) < 0)
            return std::nullopt;
        std::vector<long> values;
        // Switches read as 0 or 1, integers as the stored level.
        for (unsigned i = 0; i < info->channels; ++i)
            values.push_back(info->isSwitch ? snd_ctl_elem_value_get_boolean(value, i)
                                            : snd_ctl_elem_value_get_integer(value, i));
        return values;
    }

    // Sets every channel to the same value: a switch turns on for any nonzero level, and an
    // integer takes the level as given, with no clamping to min and max here.
    bool Write(std::string_view name, long level) override
    {
        const std::optional<MixerControlInfo> info = Find(name);
        if (!info)
            return false;
        snd_ctl_elem_value_t* value = nullptr;
        snd_ctl_elem_value_alloca(&value);
        SetId(value, name);
        for (unsigned i = 0; i < info->channels; ++i) {
            if (info->isSwitch)
                snd_ctl_elem_value_set_boolean(value, i, level != 0);
            else
                snd_ctl_elem_value_set_integer(value, i, level);
        }
        return snd_ctl_elem_write(ctl_, value) >= 0;
    }

  private:
    // Identifies the element by interface and name only, matching how Find looked it up.
    static void SetId(snd_ctl_elem_value_t* value, std::string_view name)
    {
        const std::string text(name);
        snd_ctl_elem_value_set_interface(value, SND_CTL_ELEM_IFACE_MIXER);
        snd_ctl_elem_value_set_name(value, text.c_str());
    }

    // Owned: closed in the destructor.
    snd_ctl_t* ctl_;
};

class AlsaSoundCards final : public SoundCards
{
  public:
    explicit AlsaSoundCards(std::string procRoot) : procRoot_(std::move(procRoot)) {}

    // Lists entries named card<N> under procRoot_; for example, "card2" gives index 2 and "cards"
    // is skipped. A card without a readable or valid usbid file stays listed with vendor and
    // product 0.
    std::vector<SoundCard> List() override
    {
        std::vector<SoundCard> cards;
        std::error_code error;
        // An unreadable folder sets error and gives an end iterator, so the list comes back empty.
        for (const auto& entry : std::filesystem::directory_iterator(procRoot_, error)) {
            const std::string name = entry.path().filename().string();
            if (!name.starts_with("card"))
                continue;
            int index = -1;
            const auto parsed = std::from_chars(name.data() + 4, name.data() + name.size(), index);
            // The end check rejects names with anything after the digits, such as "card2x".
            if (parsed.ec != std::errc{} || parsed.ptr != name.data() + name.size())
                continue;
            SoundCard card{index, 0, 0};
            std::ifstream usbid(entry.path() / "usbid");
            std::string text;
            if (usbid && std::getline(usbid, text)) {
                if (const auto ids = ParseUsbId(text)) {
                    card.usbVendor = ids->first;
                    card.usbProduct = ids->second;
                }
            }
            cards.push_back(card);
        }
        return cards;
    }

    // Opens the control device "hw:<index>"; nullptr when alsa-lib refuses it.
    std::unique_ptr<MixerControls> Open(int index) override
    {
        snd_ctl_t* ctl = nullptr;
        const std::string device = "hw:" + std::to_string(index);
        if (snd_ctl_open(&ctl, device.c_str(), 0) < 0)
            return nullptr;
        return std::make_unique<AlsaMixerControls>(ctl);
    }

  private:
    std::string procRoot_;
};

} // namespace

// procRoot is the folder that List scans for card entries.
std::unique_ptr<SoundCards> MakeAlsaSoundCards(std::string procRoot)
{
    return std::make_unique<AlsaSoundCards>(std::move(procRoot));
}

} // namespace t47
