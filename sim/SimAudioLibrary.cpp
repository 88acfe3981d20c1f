/*
 * Emulates the audio chip's configuration library for tests, with a device list, a value per
 * property and channel, and a log of every property call. CreateDeviceList snapshots the
 * configured devices into listed_ and leaves out the headset's endpoints while the emulated cable
 * is unplugged; the device getters read only that snapshot. PropertyControl checks the device,
 * property, endpoint and extra arguments in turn. It then answers a get as text from values_, or
 * checks a set against the property's limits and stores it. KeepStateIn makes every accepted set
 * be written to a file.
 */
#include "sim/SimAudioLibrary.h"

#include "profiles/AtomicFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace t47::sim {
namespace {

using namespace audio;

/// What a fresh chip holds; everything not listed starts at 0.
struct InitialValue
{
    const AudioProperty* property;
    double value;
};
// Written over the zeros the constructor gives every property.
const InitialValue kInitialValues[] = {
    {&kVolumeScalarControl, 1.0},
    {&kAAVolumeScalarControl, 0.5},
    {&kAAMuteControl, 1},
};

// GetSupportFeature is checked before kChipProperties; nullptr means the chip has no property of
// that name.
const AudioProperty* FindProperty(std::string_view name)
{
    if (name == kGetSupportFeature.name)
        return &kGetSupportFeature;
    for (const AudioProperty* property : kChipProperties)
        if (property->name == name)
            return property;
    return nullptr;
}

// Integer properties treated as on/off, which LimitsOf bounds to 0..1: every Enable_ property plus
// the three named controls.
bool IsSwitch(const AudioProperty& property)
{
    return property.name.starts_with("Enable_") || property.name == kMuteControl.name ||
           property.name == kAAMuteControl.name || property.name == kVirtualSurroundEffectControl.name;
}

bool IsEqSlider(const AudioProperty& property)
{
    return std::any_of(kEqSliders.begin(), kEqSliders.end(),
                       [&](const AudioProperty& slider) { return slider.name == property.name; });
}

// Reads the index-th 32-bit integer in native byte order; a buffer too short for it gives 0, e.g.
// index 2 needs at least 12 bytes.
int32_t ReadInt(std::span<const uint8_t> bytes, size_t index)
{
    int32_t value = 0;
    if (bytes.size() >= (index + 1) * sizeof value)
        std::memcpy(&value, bytes.data() + index * sizeof value, sizeof value);
    return value;
}

float ReadFloat(std::span<const uint8_t> bytes)
{
    float value = 0;
    if (bytes.size() >= sizeof value)
        std::memcpy(&value, bytes.data(), sizeof value);
    return value;
}

// Integer properties print as a truncated int32 and the others as the shortest text that reads
// back as the same float, e.g. 0.5 gives "0.5" and 1.0 gives "1".
std::string Format(const AudioProperty& property, double value)
{
    char text[64] = {};
    const bool integral = property.value == kInteger;
    const auto result = integral ? std::to_chars(text, text + sizeof text - 1, static_cast<int32_t>(value))
                                 : std::to_chars(text, text + sizeof text - 1, static_cast<float>(value));
    return std::string(text, result.ptr);
}

// Needs room for the terminating zero too: "100" fits a buffer of 4 bytes or more, and a smaller
// buffer fails without being written.
bool WriteText(std::span<uint8_t> buffer, std::string_view text)
{
    if (buffer.size() <= text.size())
        return false;
    std::copy(text.begin(), text.end(), buffer.begin());
    buffer[text.size()] = 0;
    return true;
}

} // namespace

SimAudioLibrary::SimAudioLibrary(std::shared_ptr<const SimPeripheral> headset) : headset_(std::move(headset))
{
    devices_[AudioDirection::kPlayback] = {chip::kHeadsetPlayback};
    devices_[AudioDirection::kCapture] = {chip::kHeadsetCapture};
    for (const AudioProperty* property : kChipProperties) {
        // A property that takes a channel starts with one entry, at the channel in extraValues[0];
        // the others sit at channel 0. Sets on other channels add entries.
        const int32_t channel = property->TakesChannel() ? property->extraValues[0] : 0;
        values_[{std::string(property->name), channel}] = 0;
    }
    for (const InitialValue& initial : kInitialValues)
        values_[{std::string(initial.property->name), initial.property->extraValues[0]}] = initial.value;
}

bool SimAudioLibrary::HeadsetPresent() const
{
    return headset_ == nullptr || headset_->CablePlugged();
}

int32_t SimAudioLibrary::ConfLibInit()
{
    std::lock_guard lock(mutex_);
    ++initCalls_;
    return initResult_;
}

int32_t SimAudioLibrary::CreateDeviceList()
{
    // Read before mutex_ is taken, so the peripheral is not queried under this lock.
    const bool present = HeadsetPresent();
    std::lock_guard lock(mutex_);
    listed_.clear();
    // Other records are always listed; the headset's two records are listed only while it is
    // present.
    for (const auto& [direction, devices] : devices_)
        for (const AudioDeviceRecord& device : devices)
            if (present || (device != chip::kHeadsetPlayback && device != chip::kHeadsetCapture))
                listed_[direction].push_back(device);
    return kAudioLibrarySuccess;
}

int32_t SimAudioLibrary::GetDeviceCount(AudioDirection direction, uint32_t& count)
{
    std::lock_guard lock(mutex_);
    const auto found = listed_.find(direction);
    count = found == listed_.end() ? 0 : static_cast<uint32_t>(found->second.size());
    return kAudioLibrarySuccess;
}

int32_t SimAudioLibrary::GetDeviceById(AudioDirection direction, uint32_t index, AudioDeviceRecord& record)
{
    std::lock_guard lock(mutex_);
    const auto found = listed_.find(direction);
    if (found == listed_.end() || index >= found->second.size())
        return chip::kUnknownDevice;
    record = found->second[index];
    return kAudioLibrarySuccess;
}

int32_t SimAudioLibrary::PropertyControl(const AudioDeviceRecord& device, std::string_view name,
                                         std::span<uint8_t> value, std::span<uint8_t> extra,
                                         PropertyOperation operation)
{
    const bool present = HeadsetPresent();
    std::lock_guard lock(mutex_);
    AudioCall call;
    call.deviceId = device.deviceId;
    call.property = std::string(name);
    call.operation = operation;
    // The log keeps a set's first four bytes read both as an integer and as a float; a get logs
    // zeros.
    if (operation == PropertyOperation::kSet) {
        call.valueInteger = ReadInt(value, 0);
        call.valueFloat = ReadFloat(value);
    }
    call.extraGiven = !extra.empty();
    for (size_t i = 0; i < call.extra.size(); ++i)
        call.extra[i] = ReadInt(extra, i);

    // Every return below goes through finish, so failed calls are logged too, together with their
    // result code.
    const auto finish = [&](int32_t result) {
        call.result = result;
        calls_.push_back(call);
        return result;
    };

    AudioEndpointRole endpoint;
    // An unplugged headset's endpoints answer like unknown devices, and so does any other record.
    if (present && device == chip::kHeadsetPlayback)
        endpoint = AudioEndpointRole::kPlayback;
    else if (present && device == chip::kHeadsetCapture)
        endpoint = AudioEndpointRole::kCapture;
    else
        return finish(chip::kUnknownDevice);

    const AudioProperty* property = FindProperty(name);
    if (property == nullptr || removed_.contains(name))
        return finish(chip::kFailed);
    // The feature query answers on either endpoint, but only to gets.
    if (property == &kGetSupportFeature) {
        if (operation != PropertyOperation::kGet)
            return finish(chip::kBadArgument);
        const std::string& answer =
            endpoint == AudioEndpointRole::kCapture ? captureFeatures_ : playbackFeatures_;
        return finish(WriteText(value, answer) ? kAudioLibrarySuccess : chip::kBadArgument);
    }
    // Each property belongs to one endpoint; asking the other endpoint fails.
    if (property->endpoint != endpoint)
        return finish(chip::kFailed);

    int32_t channel = 0;
    // Properties without a channel must get exactly their fixed extra integers. Channel properties
    // take the first integer as a channel in -1..1, so extra {1} selects channel 1 while {2} is a
    // bad argument.
    if (property->extra == AudioExtra::kIntegers) {
        if (extra.size() < property->extraCount * sizeof(int32_t))
            return finish(chip::kBadArgument);
        for (size_t i = 0; i < property->extraCount && !property->TakesChannel(); ++i)
            if (call.extra[i] != property->extraValues[i])
                return finish(chip::kBadArgument);
        if (property->TakesChannel()) {
            channel = call.extra[0];
            if (channel < -1 || channel > 1)
                return finish(chip::kBadArgument);
        }
    }
    // Failures switched on by tests are checked only after all argument checks, so a malformed
    // call still reports kBadArgument.
    if (operation == PropertyOperation::kGet) {
        if (failGets_.contains(name))
            return finish(chip::kFailed);
        return finish(Answer(*property, channel, value));
    }
    if (failSets_.contains(name))
        return finish(chip::kFailed);
    return finish(Store(*property, channel, value));
}

int32_t SimAudioLibrary::Answer(const AudioProperty& property, int32_t channel, std::span<uint8_t> value)
{
    std::string text;
    if (property.name == kGetAAMaxVol.name) {
        text = chip::kMonitorMaxVolume;
    } else {
        const auto found = values_.find({std::string(property.name), channel});
        text = Format(property, found == values_.end() ? 0.0 : found->second);
    }
    return WriteText(value, text) ? kAudioLibrarySuccess : chip::kBadArgument;
}

std::optional<SimAudioLibrary::Limits> SimAudioLibrary::LimitsOf(const AudioProperty& property)
{
    // Read-only properties get no limits, so Store rejects every set of them.
    switch (property.value) {
    case kReadOnly:
        return std::nullopt;
    case kScalar:
        return Limits{0.0, 1.0};
    case kGain:
        return Limits{-96.0, 0.0};
    case kInteger:
        break;
    }
    if (IsSwitch(property))
        return Limits{0, 1};
    if (property.name == kMagicVoiceSelection.name)
        return Limits{0, 3};
    if (IsEqSlider(property))
        return Limits{-24, 24};
    if (property.name == kRfxEnvironment.name)
        return Limits{0, 25};
    return Limits{0, 100}; // the room size in percent
}

int32_t SimAudioLibrary::Store(const AudioProperty& property, int32_t channel, std::span<const uint8_t> value)
{
    const std::optional<Limits> limits = LimitsOf(property);
    if (!limits)
        return chip::kBadArgument;
    // Scalars arrive as a float and all other kinds as an int32 in the first four bytes; a buffer
    // shorter than four bytes reads as 0.
    const double number =
        property.value == kScalar ? static_cast<double>(ReadFloat(value)) : ReadInt(value, 0);
    // NaN and infinities are rejected by the isfinite check. A scalar set to 1.5 or a gain set to
    // 3 is also a bad argument and leaves the stored value unchanged.
    if (!std::isfinite(number) || number < limits->low || number > limits->high)
        return chip::kBadArgument;
    values_[{std::string(property.name), channel}] = number;
    // Each accepted set rewrites the whole state file while mutex_ is still held.
    KeepState();
    return kAudioLibrarySuccess;
}

void SimAudioLibrary::KeepStateIn(std::filesystem::path file)
{
    std::lock_guard lock(mutex_);
    stateFile_ = std::move(file);
    // Values are loaded only here; a missing or unreadable file still sets stateFile_, so later
    // sets create it.
    const std::optional<std::string> text = ReadFileBytes(stateFile_);
    if (!text)
        return;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name;
        int32_t channel = 0;
        double value = 0;
        // Each line is "name channel value"; a malformed line or a non-finite value is skipped.
        if (!(fields >> name >> channel >> value) || !std::isfinite(value))
            continue;
        // Only the chip's own properties: the file cannot add any.
        const auto found = values_.find({name, channel});
        if (found != values_.end())
            found->second = value;
    }
}

void SimAudioLibrary::KeepState() const
{
    if (stateFile_.empty())
        return;
    std::ostringstream text;
    // Nine significant digits are enough to read every float value back unchanged.
    text.precision(9);
    for (const auto& [key, value] : values_)
        text << key.first << ' ' << key.second << ' ' << value << '\n';
    std::error_code error;
    std::filesystem::create_directories(stateFile_.parent_path(), error);
    // A failed write is only reported: the value stays set in memory and the set still succeeds.
    if (!WriteFileAtomically(stateFile_, text.str()))
        std::fprintf(stderr, "t47: the audio chip's state could not be kept in %s\n", stateFile_.string().c_str());
}

void SimAudioLibrary::SetDevices(AudioDirection direction, std::vector<AudioDeviceRecord> devices)
{
    std::lock_guard lock(mutex_);
    // Takes effect on the next CreateDeviceList, because the device getters read that snapshot.
    devices_[direction] = std::move(devices);
}

void SimAudioLibrary::SetInitResult(int32_t result)
{
    std::lock_guard lock(mutex_);
    initResult_ = result;
}

void SimAudioLibrary::FailGets(std::string_view property, bool fail)
{
    std::lock_guard lock(mutex_);
    if (fail)
        failGets_.emplace(property);
    else
        failGets_.erase(std::string(property));
}

void SimAudioLibrary::FailSets(std::string_view property, bool fail)
{
    std::lock_guard lock(mutex_);
    if (fail)
        failSets_.emplace(property);
    else
        failSets_.erase(std::string(property));
}

void SimAudioLibrary::RemoveProperty(std::string_view property)
{
    std::lock_guard lock(mutex_);
    removed_.emplace(property);
}

void SimAudioLibrary::SetFeatureAnswer(AudioEndpointRole endpoint, std::string answer)
{
    std::lock_guard lock(mutex_);
    (endpoint == AudioEndpointRole::kCapture ? captureFeatures_ : playbackFeatures_) = std::move(answer);
}

std::optional<double> SimAudioLibrary::Value(std::string_view property, int32_t channel) const
{
    std::lock_guard lock(mutex_);
    const auto found = values_.find({std::string(property), channel});
    if (found == values_.end())
        return std::nullopt;
    return found->second;
}

void SimAudioLibrary::SetValue(std::string_view property, double value, int32_t channel)
{
    std::lock_guard lock(mutex_);
    // Writes directly, with no limits check, no log entry and no save to the state file.
    values_[{std::string(property), channel}] = value;
}

std::vector<AudioCall> SimAudioLibrary::Calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<AudioCall> SimAudioLibrary::Sets(std::string_view property) const
{
    std::lock_guard lock(mutex_);
    std::vector<AudioCall> sets;
    // Failed sets are included; their result tells them apart.
    for (const AudioCall& call : calls_)
        if (call.property == property && call.operation == PropertyOperation::kSet)
            sets.push_back(call);
    return sets;
}

void SimAudioLibrary::ClearCalls()
{
    std::lock_guard lock(mutex_);
    calls_.clear();
}

int SimAudioLibrary::InitCalls() const
{
    std::lock_guard lock(mutex_);
    return initCalls_;
}

} // namespace t47::sim
