/*
 * Parses the library's text answers and drives the library through one start sequence and two
 * shared scratch buffers. StartAudioLibrary counts the devices, ChooseEndpoints stores one record
 * per role, and UpdateFeatures fills the feature words through GetInto. Every later get or set
 * goes through EndpointOf, which picks the role's record, and then Call, which attaches the extra
 * buffer. value_ and extra_ are reused by every call, so an answer is copied out by TextOf before
 * the next call overwrites it.
 */
#include "audio/AudioLibraryBridge.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace t47 {
namespace {

// A feature answer needs at least seven fields; only fields 0, 4 and 6 are read, as feature words
// 1, 2 and 3.
constexpr size_t kFeatureFieldCount = 7;
constexpr size_t kFeatureWordFields[] = {0, 4, 6};

// Strips spaces, tabs and line ends at both ends, so "12\r\n" parses as 12; an all-blank text
// becomes empty.
std::string_view Trim(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

/// The whole field as an integer.
std::optional<int32_t> ParseField(std::string_view field)
{
    field = Trim(field);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // Unlike ParseAudioInteger, the whole field must be a number: "12x" fails because from_chars
    // stops before the end, and an empty field fails outright.
    if (error != std::errc() || end != field.data() + field.size() || field.empty())
        return std::nullopt;
    return value;
}

/// The text a get left in the buffer: up to its terminator.
std::string TextOf(std::span<const uint8_t> buffer)
{
    // Without a terminator the whole buffer is taken as text.
    const auto end = std::find(buffer.begin(), buffer.end(), uint8_t{0});
    return std::string(buffer.begin(), end);
}

} // namespace

// Splits on every comma and keeps empty fields, so "1,2,3,4,5,6," gives seven fields whose last is
// empty and fails in ParseField. Example: "5,1,2,3,9,4,7" gives {5, 9, 7}; fields past the seventh
// are allowed and ignored.
std::optional<std::array<int32_t, 3>> ParseSupportFeature(std::string_view text)
{
    std::vector<std::string_view> fields;
    for (size_t start = 0;;) {
        const size_t comma = text.find(',', start);
        fields.push_back(
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    if (fields.size() < kFeatureFieldCount)
        return std::nullopt;
    std::array<int32_t, 3> words{};
    for (size_t i = 0; i < words.size(); ++i) {
        const std::optional<int32_t> word = ParseField(fields[kFeatureWordFields[i]]);
        if (!word)
            return std::nullopt;
        words[i] = *word;
    }
    return words;
}

std::optional<int32_t> ParseAudioInteger(std::string_view text)
{
    text = Trim(text);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Only the leading number is read: "2.0" stops at the dot and gives 2, while "abc" or a value
    // beyond 32 bits gives nothing.
    if (error != std::errc())
        return std::nullopt;
    return value;
}

std::optional<double> ParseAudioNumber(std::string_view text)
{
    text = Trim(text);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Same leading-number rule for doubles, so "0.75 dB" gives 0.75.
    if (error != std::errc())
        return std::nullopt;
    return value;
}

AudioStartResult AudioLibraryBridge::StartAudioLibrary()
{
    AudioStartResult result;
    if (library_ == nullptr)
        return result;
    // An init failure is only reported; the device list is still attempted.
    if (library_->ConfLibInit() != kAudioLibrarySuccess)
        result.messages.emplace_back(kInitFailedMessage);
    // The results of these two calls are not checked; a failed count leaves playbackCount at 0,
    // which ends the start with devicesListed false and both endpoints untouched.
    library_->CreateDeviceList();
    uint32_t playbackCount = 0;
    library_->GetDeviceCount(AudioDirection::kPlayback, playbackCount);
    if (playbackCount == 0)
        return result;
    result.devicesListed = true;
    ChooseEndpoints();
    // Capture is updated first, so its failure message comes before the playback one.
    UpdateFeatures(capture_, result.messages);
    UpdateFeatures(playback_, result.messages);
    return result;
}

std::vector<AudioDeviceRecord> AudioLibraryBridge::ListDevices(AudioDirection direction)
{
    uint32_t count = 0;
    library_->GetDeviceCount(direction, count);
    std::vector<AudioDeviceRecord> devices;
    // At most kMaxListedDevices records are read, however large the count.
    for (uint32_t index = 0; index < std::min(count, kMaxListedDevices); ++index) {
        // A record the library does not fill stays zero and matches no kind.
        AudioDeviceRecord record;
        library_->GetDeviceById(direction, index, record);
        devices.push_back(record);
    }
    return devices;
}

void AudioLibraryBridge::ChooseEndpoints()
{
    const std::vector<AudioDeviceRecord> playback = ListDevices(AudioDirection::kPlayback);
    // Kinds are tried in preference order, not list order: with an active kind 12 device listed
    // before an active kind 1 device, the kind 1 device wins.
    for (const int32_t kind : kPlaybackKinds) {
        const auto match = std::find_if(playback.begin(), playback.end(), [kind](const AudioDeviceRecord& r) {
            return r.kind == kind && r.state == kActiveState;
        });
        if (match != playback.end()) {
            playback_.record = *match;
            break;
        }
    }
    const std::vector<AudioDeviceRecord> capture = ListDevices(AudioDirection::kCapture);
    // No state check here, unlike playback: an inactive kind 2 device is still chosen.
    const auto match = std::find_if(capture.begin(), capture.end(),
                                    [](const AudioDeviceRecord& r) { return r.kind == kCaptureKind; });
    if (match != capture.end())
        capture_.record = *match;
}

void AudioLibraryBridge::UpdateFeatures(AudioEndpoint& endpoint, std::vector<std::string>& messages)
{
    if (!endpoint.Chosen())
        return;
    // The endpoint is passed directly, so the property's playback role is ignored; both endpoints
    // are asked with the larger feature buffer.
    const std::optional<std::string> answer =
        GetInto(endpoint, audio::kGetSupportFeature, kFeatureBufferSize);
    // A failed call keeps the previous feature words and adds no message; only an unparsable
    // answer is reported.
    if (!answer)
        return;
    const std::optional<std::array<int32_t, 3>> words = ParseSupportFeature(*answer);
    if (!words) {
        messages.emplace_back(kFeatureFailedMessage);
        return;
    }
    endpoint.featureWord1 = (*words)[0];
    endpoint.featureWord2 = (*words)[1];
    endpoint.featureWord3 = (*words)[2];
}

AudioEndpoint& AudioLibraryBridge::EndpointOf(const AudioProperty& property)
{
    // Any property not marked capture goes to the playback endpoint.
    return property.endpoint == AudioEndpointRole::kCapture ? capture_ : playback_;
}

int32_t AudioLibraryBridge::Call(const AudioEndpoint& endpoint, const AudioProperty& property,
                                 std::span<uint8_t> value, PropertyOperation operation)
{
    if (library_ == nullptr || !endpoint.Chosen())
        return kNotReached;
    std::span<uint8_t> extra;
    const bool get = operation == PropertyOperation::kGet;
    // kReadBuffer passes a zeroed buffer on get and no buffer on set; kIntegers copies extraCount
    // integers on both, for the surround property all three words {4, -1, 0}.
    if (property.extra == AudioExtra::kIntegers || (property.extra == AudioExtra::kReadBuffer && get)) {
        // Zeroing first keeps integers left by an earlier property out of this call's buffer.
        std::fill(extra_.begin(), extra_.end(), uint8_t{0});
        std::memcpy(extra_.data(), property.extraValues.data(), property.extraCount * sizeof(int32_t));
        extra = extra_;
    }
    return library_->PropertyControl(endpoint.record, property.name, value, extra, operation);
}

std::optional<std::string> AudioLibraryBridge::GetInto(const AudioEndpoint& endpoint,
                                                       const AudioProperty& property, size_t bufferSize)
{
    // The view covers only bufferSize bytes of value_, which is sized for the feature answer, the
    // larger of the two.
    const std::span<uint8_t> value(value_.data(), bufferSize);
    // Zeroed so an answer written without its own terminator still ends at the first unused byte.
    std::fill(value.begin(), value.end(), uint8_t{0});
    if (Call(endpoint, property, value, PropertyOperation::kGet) != kAudioLibrarySuccess)
        return std::nullopt;
    return TextOf(value);
}

std::optional<std::string> AudioLibraryBridge::Get(const AudioProperty& property)
{
    return GetInto(EndpointOf(property), property, kPropertyBufferSize);
}

std::optional<int32_t> AudioLibraryBridge::GetInteger(const AudioProperty& property)
{
    const std::optional<std::string> text = Get(property);
    // A failed call and unparsable text both give nothing.
    return text ? ParseAudioInteger(*text) : std::nullopt;
}

std::optional<double> AudioLibraryBridge::GetNumber(const AudioProperty& property)
{
    const std::optional<std::string> text = Get(property);
    return text ? ParseAudioNumber(*text) : std::nullopt;
}

int32_t AudioLibraryBridge::SetBytes(const AudioProperty& property, const void* bytes, size_t size)
{
    // A set always uses the 1024-byte view, zeroed so every byte past the value is 0.
    const std::span<uint8_t> value(value_.data(), kPropertyBufferSize);
    std::fill(value.begin(), value.end(), uint8_t{0});
    std::memcpy(value.data(), bytes, size);
    return Call(EndpointOf(property), property, value, PropertyOperation::kSet);
}

int32_t AudioLibraryBridge::SetInteger(const AudioProperty& property, int32_t value)
{
    return SetBytes(property, &value, sizeof value);
}

int32_t AudioLibraryBridge::SetScalar(const AudioProperty& property, float value)
{
    static_assert(sizeof(float) == 4, "the library takes 32-bit IEEE floats");
    return SetBytes(property, &value, sizeof value);
}

int32_t AudioLibraryBridge::SetZero(const AudioProperty& property)
{
    // kGain and kReadOnly properties are zeroed as integers; only kScalar gets a float.
    return property.value == AudioValueType::kScalar ? SetScalar(property, 0.0f) : SetInteger(property, 0);
}

} // namespace t47
