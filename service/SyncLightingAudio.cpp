/*
 * Decodes the light recorder's messages into 32-bit values and feeds them to the first connected
 * keyboard. Each spectrum is compared bin by bin with the one before. UpdateGroups folds the
 * changes into per-group running means and deviations, and every kSpectraPerLevels-th spectrum the
 * means are handed on. Saturating helpers keep the sums from wrapping.
 */
#include "service/SyncLightingAudio.h"

#include "profiles/DeviceKinds.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace t47 {
namespace {

constexpr size_t kValueBytes = 4;
constexpr uint64_t kDeviationDivisor = 3;
constexpr uint64_t kMeanDivisor = 4;

uint64_t SaturatingAdd(uint64_t a, uint64_t b)
{
    // Yields the maximum instead of wrapping when b exceeds the room left above a.
    return b > std::numeric_limits<uint64_t>::max() - a ? std::numeric_limits<uint64_t>::max() : a + b;
}

uint64_t SaturatingSquare(uint64_t value)
{
    // A square above 2^32-1 needs more than 64 bits, so it saturates; up to 2^32-1 the product
    // fits.
    return value > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint64_t>::max()
                                                        : value * value;
}

/// The integer part of the square root, exact for every 64-bit value.
uint64_t IntegerSqrt(uint64_t value)
{
    // The floating root may be off by one for large values; the two loops correct it, and capping
    // at 2^32-1 keeps every product in range, so the maximum 64-bit value yields 2^32-1.
    auto root = static_cast<uint64_t>(std::sqrt(static_cast<long double>(value)));
    while (root > 0 && (root > std::numeric_limits<uint32_t>::max() || root * root > value))
        --root;
    while (root < std::numeric_limits<uint32_t>::max() && (root + 1) * (root + 1) <= value)
        ++root;
    return root;
}

uint64_t Distance(uint64_t a, uint64_t b)
{
    return a > b ? a - b : b - a;
}

std::vector<uint32_t> LittleEndianValues(std::span<const uint8_t> payload, size_t maxValues)
{
    // Trailing bytes that do not fill a value are dropped: a 10-byte payload yields 2 values.
    const size_t count = std::min(payload.size() / kValueBytes, maxValues);
    std::vector<uint32_t> values(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* at = payload.data() + i * kValueBytes;
        values[i] = static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                    static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
    }
    return values;
}

} // namespace

void RecorderAudioRelay::OnRecorderData(int kind, std::span<const uint8_t> payload)
{
    // Messages of any other kind are ignored.
    if (kind == kKindSpectrum)
        OnSpectrum(LittleEndianValues(payload, kSpectrumBins));
    else if (kind == kKindInfo)
        OnInfo(LittleEndianValues(payload, kInfoValues));
}

CBrevantoUSBDevice* RecorderAudioRelay::FirstKeyboard() const
{
    for (CBrevantoUSBDevice* device : lists_.Devices(kKindKeyboard))
        if (device != nullptr && device->Channel().IsConnected())
            return device;
    return nullptr;
}

bool RecorderAudioRelay::OnSpectrum(std::span<const uint32_t> values)
{
    if (values.empty())
        return false;
    CBrevantoUSBDevice* keyboard = FirstKeyboard();
    if (keyboard == nullptr)
        return false; // the levels would have nowhere to go: keep the state as it is
    // Counted only once a keyboard is known, so spectra arriving without one do not advance the
    // cycle.
    ++spectra_;
    // Bins past a short spectrum keep their last value in both arrays, so their difference is 0.
    std::copy_n(values.begin(), std::min(values.size(), kSpectrumBins), received_.begin());
    std::array<uint64_t, kSpectrumBins> differences{};
    for (size_t bin = 0; bin < kSpectrumBins; ++bin)
        differences[bin] = Distance(received_[bin], previous_[bin]);
    previous_ = received_;
    UpdateGroups(differences);
    // Spectra 1 and 2 return false; the third hands the levels on and restarts the count.
    if (spectra_ < kSpectraPerLevels)
        return false;
    spectra_ = 0;
    // Only the first kGroups entries are filled; the other 475 stay 0.
    Levels levels{};
    for (size_t group = 0; group < kGroups; ++group)
        levels[group] =
            static_cast<uint32_t>(std::min<uint64_t>(means_[group], std::numeric_limits<uint32_t>::max()));
    HandLevels(*keyboard, levels);
    return true;
}

void RecorderAudioRelay::UpdateGroups(const std::array<uint64_t, kSpectrumBins>& differences)
{
    for (size_t group = 0; group < kGroups; ++group) {
        // Each group spans kBinsPerGroup bins, but only the first kUsedBinsPerGroup feed its
        // statistics.
        const size_t first = group * kBinsPerGroup;
        uint64_t sum = means_[group];
        for (size_t bin = first; bin < first + kUsedBinsPerGroup; ++bin)
            sum = SaturatingAdd(sum, differences[bin]);
        // The old mean weighs like one bin: old 8 with changes 4, 4, 4, 4 gives (8+16)/4 = 6.
        means_[group] = sum / kMeanDivisor;
        uint64_t spread = deviations_[group];
        for (size_t bin = first; bin < first + kUsedBinsPerGroup; ++bin)
            spread = SaturatingAdd(spread, SaturatingSquare(Distance(differences[bin], means_[group])));
        // The old deviation plus the squared distances from the new mean, divided by 3, then
        // rooted: mean 6 with changes 4 each gives 16/3 = 5, root 2.
        deviations_[group] = IntegerSqrt(spread / kDeviationDivisor);
    }
}

void RecorderAudioRelay::HandLevels(CBrevantoUSBDevice& keyboard, const Levels& levels)
{
    keyboard.OnAudioSpectrum(std::vector<uint32_t>(levels.begin(), levels.end()));
}

bool RecorderAudioRelay::OnInfo(std::span<const uint32_t> values)
{
    if (values.empty())
        return false;
    CBrevantoUSBDevice* keyboard = FirstKeyboard();
    if (keyboard == nullptr)
        return false;
    // A short info message replaces only the leading values; the rest keep what came before.
    std::copy_n(values.begin(), std::min(values.size(), kInfoValues), info_.begin());
    std::array<int, kInfoValues> handed{};
    std::transform(info_.begin(), info_.end(), handed.begin(),
                   [](uint32_t v) { return static_cast<int>(v); });
    keyboard->OnAudioInfo(handed);
    return true;
}

} // namespace t47
