/*
 * Turns a text mixer listing into a map of controls and serves that map as a machine with one
 * sound card. ParseMixerDescription walks the listing block by block. A numid line opens a control
 * and names it, a "; " line gives its type, channel count and range, and a ": values=" line gives
 * its current values. RecordedSoundCards keeps the map in a shared State, and every Mixer it opens
 * points at that same State, so a write through any mixer shows in later reads and in Values.
 */
#include "sim/RecordedMixer.h"

#include <charconv>
#include <sstream>

namespace t47::sim {

namespace {

// Strips leading spaces and tabs and trailing spaces and carriage returns, so lines with CRLF
// endings parse like the others.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

/// The value of `key=` in a comma-separated line of fields; empty when it is not there.
std::string_view Field(std::string_view line, std::string_view key)
{
    // Example: in "type=INTEGER,access=rw,values=2,min=0,max=31", key "values" gives "2"; the '='
    // check keeps key "min" from matching a field such as "minimum=4".
    size_t at = 0;
    while (at < line.size()) {
        size_t end = line.find(',', at);
        if (end == std::string_view::npos)
            end = line.size();
        std::string_view field = line.substr(at, end - at);
        if (field.starts_with(key) && field.size() > key.size() && field[key.size()] == '=')
            return field.substr(key.size() + 1);
        at = end + 1;
    }
    return {};
}

// The whole text must be one base-10 number; "12a", an empty text or an out-of-range value gives
// nullopt.
std::optional<long> Number(std::string_view text)
{
    long value = 0;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    if (parsed.ec != std::errc{} || parsed.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::vector<long> Values(std::string_view list)
{
    std::vector<long> values;
    size_t at = 0;
    // "<=" lets the item after the last comma be read; items that are neither on, off nor a number
    // are dropped, so "on,x,3" gives {1, 3}.
    while (at <= list.size()) {
        size_t end = list.find(',', at);
        if (end == std::string_view::npos)
            end = list.size();
        const std::string_view item = list.substr(at, end - at);
        if (item == "on")
            values.push_back(1);
        else if (item == "off")
            values.push_back(0);
        else if (const std::optional<long> n = Number(item))
            values.push_back(*n);
        at = end + 1;
    }
    return values;
}

} // namespace

std::map<std::string, RecordedControl, std::less<>> ParseMixerDescription(std::string_view text)
{
    std::map<std::string, RecordedControl, std::less<>> controls;
    std::string name;
    RecordedControl control;
    bool known = false;
    // A block is kept only when its type was understood and it has exactly one value per channel;
    // either way the state is reset for the next block.
    auto finish = [&] {
        if (known && !name.empty() && control.values.size() == control.info.channels)
            controls[name] = control;
        known = false;
        name.clear();
        control = {};
    };
    std::istringstream lines{std::string(text)};
    std::string raw;
    while (std::getline(lines, raw)) {
        const std::string_view line = Trim(raw);
        if (line.starts_with("numid=")) {
            finish();
            const size_t open = line.find("name='");
            const size_t close = line.rfind('\'');
            // close > open + 6 requires a non-empty name between the quotes; a block of another
            // interface leaves name empty, so the lines that follow it are ignored.
            if (Field(line, "iface") == "MIXER" && open != std::string_view::npos && close > open + 6)
                name = std::string(line.substr(open + 6, close - open - 6));
        } else if (line.starts_with("; ") && !name.empty()) {
            const std::string_view fields = line.substr(2);
            const std::string_view type = Field(fields, "type");
            const std::optional<long> count = Number(Field(fields, "values"));
            // A channel count outside 1..8 leaves known false, so finish drops the block.
            if (!count || *count < 1 || *count > 8)
                continue;
            control.info.channels = static_cast<unsigned>(*count);
            if (type == "BOOLEAN") {
                control.info.isSwitch = true;
                known = true;
            } else if (type == "INTEGER") {
                const std::optional<long> min = Number(Field(fields, "min"));
                const std::optional<long> max = Number(Field(fields, "max"));
                // An integer control needs both bounds with max above min, e.g. min=0,max=31;
                // otherwise the block is dropped.
                if (min && max && *max > *min) {
                    control.info.min = *min;
                    control.info.max = *max;
                    known = true;
                }
            }
        } else if (line.starts_with(": values=") && !name.empty()) {
            control.values = Values(line.substr(9));
        }
    }
    finish();
    return controls;
}

class RecordedSoundCards::Mixer final : public MixerControls
{
  public:
    explicit Mixer(std::shared_ptr<State> state) : state_(std::move(state)) {}

    std::optional<MixerControlInfo> Find(std::string_view name) override
    {
        std::lock_guard lock(state_->mutex);
        const auto it = state_->controls.find(name);
        if (it == state_->controls.end())
            return std::nullopt;
        return it->second.info;
    }

    std::optional<std::vector<long>> Read(std::string_view name) override
    {
        std::lock_guard lock(state_->mutex);
        const auto it = state_->controls.find(name);
        if (it == state_->controls.end())
            return std::nullopt;
        return it->second.values;
    }

    bool Write(std::string_view name, long value) override
    {
        std::lock_guard lock(state_->mutex);
        const auto it = state_->controls.find(name);
        if (it == state_->controls.end())
            return false;
        const MixerControlInfo& info = it->second.info;
        // The kernel refuses levels outside the control's range, as a real card would.
        if (!info.isSwitch && (value < info.min || value > info.max))
            return false;
        // A write sets every channel, and a switch stores 1 for any nonzero value, so Write(name,
        // 5) on a two-channel switch leaves {1, 1}.
        for (long& v : it->second.values)
            v = info.isSwitch ? (value != 0) : value;
        return true;
    }

  private:
    std::shared_ptr<State> state_;
};

RecordedSoundCards::RecordedSoundCards(std::string_view description, uint16_t vendorId, uint16_t productId,
                                       int index)
    : card_{index, vendorId, productId}, state_(std::make_shared<State>())
{
    state_->controls = ParseMixerDescription(description);
}

std::vector<SoundCard> RecordedSoundCards::List()
{
    return {card_};
}

std::unique_ptr<MixerControls> RecordedSoundCards::Open(int index)
{
    // Only the card's own number opens a mixer, and every mixer opened shares state_.
    if (index != card_.index)
        return nullptr;
    return std::make_unique<Mixer>(state_);
}

std::vector<long> RecordedSoundCards::Values(std::string_view name) const
{
    std::lock_guard lock(state_->mutex);
    const auto it = state_->controls.find(name);
    return it == state_->controls.end() ? std::vector<long>{} : it->second.values;
}

} // namespace t47::sim
