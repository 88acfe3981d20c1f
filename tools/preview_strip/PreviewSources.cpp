/*
 * Runs each device's light preview on a simulated device and maps the preview colours onto a
 * picture grid. PreviewSource owns the simulated backend, the device built on it and a manual
 * clock in microseconds. Begin loads the light setting and custom effect and then calls the
 * subclass's Started, and each Tick moves the clock on by one tick before the subclass's Pass
 * steps its preview. Subclasses supply the grid through Layout and the animation pace through
 * TicksPerStep. MakeSource picks a source by name from a table that is built once, on first use.
 */
#include "PreviewSources.h"

#include "lighting/KeyboardLightPreview.h"
#include "lighting/KeyboardPreviewTables.h"
#include "lighting/MouseLightPreview.h"
#include "lighting/PreviewSteppers.h"
#include "lighting/ZoneLightPreview.h"

#include <cmath>
#include <functional>

namespace t47::strip {
namespace {

constexpr int kSpectrumEveryTicks = 2;
constexpr int kVisualiserTicksPerStep = 2;

/// A spectrum that sweeps across the bands and swells every two seconds, so the visualisers and
/// the beat detector have something to show.
std::vector<int32_t> MovingSpectrum(int tick)
{
    std::vector<int32_t> levels(25);
    // The swell repeats every 128 ticks, which is two seconds at 15,625 µs per tick; at tick 32 it
    // is 1, and at tick 96 it is 0.
    const double swell = 0.5 + 0.5 * std::sin(tick * 2 * M_PI / 128);
    for (size_t band = 0; band < levels.size(); ++band) {
        // The sweep moves 0.4 bands per tick. At tick 0, band 0 has a sweep of 0.5, so with a
        // swell of 0.5 its level is 500 out of a peak of 2000.
        const double sweep = 0.5 + 0.5 * std::sin((static_cast<double>(band) - tick * 0.4) * 0.45);
        levels[band] = static_cast<int32_t>(2000 * swell * sweep);
    }
    return levels;
}

class KeyboardSource final : public PreviewSource
{
  public:
    KeyboardSource() : PreviewSource(kbpreview::kCatalogueSize) {}

    GridLayout Layout() const override
    {
        GridLayout layout{kbpreview::kColumns, kbpreview::kRows, {}};
        for (int row = 0; row < kbpreview::kRows; ++row)
            for (int column = 0; column < kbpreview::kColumns; ++column) {
                const uint8_t key = kbpreview::KeyAt(column, row);
                // Grid cells with no key become -1 and are drawn as nothing; every other cell
                // carries its catalogue index as the zone.
                layout.zones.push_back(key == kbpreview::kNoKey ? -1 : key);
            }
        return layout;
    }

    int TicksPerStep(const LightSetting& light) const override
    {
        // The visualiser mode steps at a fixed two ticks; every other mode takes its threshold
        // from its mode's row at the setting's speed.
        if (light.mode == KeyboardLightPreview::kAudioVisualiserMode)
            return kVisualiserTicksPerStep;
        return StepThreshold(kbpreview::ThresholdRow(light.mode), light.speed);
    }

  private:
    void Started(const StripOptions& options) override
    {
        preview_.SetAudioSetting(options.audio);
        preview_.OnAudioInfo(options.recorderColour);
    }

    void Pass(int tick) override
    {
        // The spectrum is fed on every second tick, before the step, so that step already sees the
        // new levels.
        if (tick % kSpectrumEveryTicks == 0)
            preview_.OnAudioSpectrum(MovingSpectrum(tick));
        preview_.Step(1);
    }

    // preview_ takes device_ by reference; the base, with its device, is built before this member,
    // so the device exists when the preview is made.
    KeyboardLightPreview preview_{device_};
};

/// The mouse, pad and headset previews share their pacing and their start after a load.
template <typename Preview> class LedSource : public PreviewSource
{
  public:
    explicit LedSource(int zones) : PreviewSource(zones) {}
    int TicksPerStep(const LightSetting& light) const override { return PreviewThreshold(light.speed); }

  private:
    void Started(const StripOptions&) override { preview_.OnLightStateLoaded(); }
    void Pass(int) override { preview_.Step(1); }

    // The same construction order as in KeyboardSource: device_ belongs to the base and is built
    // before this preview refers to it.
    Preview preview_{device_};
};

/// The mouse's six LEDs in a row.
class MouseSource final : public LedSource<MouseLightPreview>
{
  public:
    MouseSource() : LedSource(kZones) {}
    GridLayout Layout() const override
    {
        GridLayout layout{kZones, 1, {}};
        for (int led = 0; led < kZones; ++led)
            layout.zones.push_back(led);
        return layout;
    }

  private:
    static constexpr int kZones = 6;
};

/// The light strip of the pad and the headset: LED 0 on its own, then the seven zones with their
/// first LED on the upper row and their second LED below it.
class StripSource final : public LedSource<ZoneLightPreview>
{
  public:
    explicit StripSource(int zones) : LedSource(zones), zones_(zones) {}
    GridLayout Layout() const override
    {
        // There is one column more than there are wave zones. The first column holds LED 0 on the
        // upper row, and its lower cell stays -1.
        constexpr int kColumns = ZoneLightPreview::kWaveZones + 1;
        GridLayout layout{kColumns, 2, std::vector<int>(2 * kColumns, -1)};
        layout.zones[0] = 0;
        for (int zone = 0; zone < ZoneLightPreview::kWaveZones; ++zone) {
            const auto [upper, lower] = ZoneLightPreview::kZoneLeds[static_cast<size_t>(zone)];
            // LEDs at or beyond the device's zone count stay blank, so the headset with 13 zones
            // leaves cells empty that the pad with 15 fills.
            layout.zones[static_cast<size_t>(zone + 1)] = upper < zones_ ? upper : -1;
            layout.zones[static_cast<size_t>(kColumns + zone + 1)] = lower < zones_ ? lower : -1;
        }
        return layout;
    }

  private:
    int zones_;
};

struct SourceRow
{
    const char* name;
    std::function<std::unique_ptr<PreviewSource>()> make;
};

const std::vector<SourceRow>& SourceTable()
{
    // Light-zone counts of the device pages: keyboard 170, mouse 6, pad 15, headset 13.
    static const std::vector<SourceRow> table = {
        {"keyboard", [] { return std::make_unique<KeyboardSource>(); }},
        {"mouse", [] { return std::make_unique<MouseSource>(); }},
        {"pad", [] { return std::make_unique<StripSource>(15); }},
        {"headset", [] { return std::make_unique<StripSource>(13); }},
    };
    return table;
}

} // namespace

PreviewSource::PreviewSource(int zones)
{
    device_.SetLightZoneCount(zones);
    // The clock reports milliseconds from nowUs_, starting at 10,000 ms. The lambda captures this,
    // and the deleted copy operations keep a copy from sharing it.
    device_.SetClock([this] { return nowUs_ / 1000; });
    device_.Channel().SetConnected(true);
}

void PreviewSource::Begin(const StripOptions& options)
{
    device_.SetLight(options.light);
    device_.SetCustomEffect(options.customSteps);
    Started(options);
}

void PreviewSource::Tick()
{
    // The clock moves before Pass, and Pass gets the count from before the increment, so the first
    // pass sees tick 0 at 10,015,625 µs.
    nowUs_ += kTickMicroseconds;
    Pass(tick_++);
}

std::unique_ptr<PreviewSource> MakeSource(const std::string& device)
{
    // Only an exact match counts; an unknown name, or one with different case, gives nullptr.
    for (const SourceRow& row : SourceTable())
        if (device == row.name)
            return row.make();
    return nullptr;
}

std::string SourceNames()
{
    std::string names;
    // Joins the table's names with commas, giving "keyboard, mouse, pad, headset".
    for (const SourceRow& row : SourceTable())
        names += (names.empty() ? "" : ", ") + std::string(row.name);
    return names;
}

} // namespace t47::strip
