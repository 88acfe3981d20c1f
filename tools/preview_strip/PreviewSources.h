#pragma once
// The devices the strip tool can show: each runs its device's real preview on a device object
// with a manual clock, and says where each preview colour sits on the device's picture grid.
// To show another device, add a source and its row to the table in PreviewSources.cpp.

#include "StripOptions.h"

#include "devices/CBrevantoUSBDevice.h"
#include "sim/SimHidBackend.h"

#include <memory>
#include <string>
#include <vector>

namespace t47::strip {

/// The picture as a grid of cells; each cell shows one preview colour (zone) or nothing (-1).
struct GridLayout
{
    int columns = 0;
    int rows = 0;
    std::vector<int> zones; ///< row by row, columns × rows entries

    int ZoneAt(int column, int row) const { return zones[static_cast<size_t>(row * columns + column)]; }
};

class PreviewSource
{
  public:
    static constexpr int kTickMicroseconds = 15625;

    explicit PreviewSource(int zones);
    virtual ~PreviewSource() = default;
    PreviewSource(const PreviewSource&) = delete;
    PreviewSource& operator=(const PreviewSource&) = delete;

    virtual GridLayout Layout() const = 0;
    /// Ticks that make one step of the light setting's animation.
    virtual int TicksPerStep(const LightSetting& light) const = 0;

    /// Gives the device the options' light setting, custom effect and audio data.
    void Begin(const StripOptions& options);
    /// One pass of the light thread, the clock moved on by one tick.
    void Tick();
    LightColor Colour(int zone) const { return device_.GetPreviewColour(zone); }

  protected:
    virtual void Started(const StripOptions& options) = 0;
    virtual void Pass(int tick) = 0;

    sim::SimHidBackend backend_;
    CBrevantoUSBDevice device_{backend_};
    int64_t nowUs_ = 10'000'000;
    int tick_ = 0;
};

/// The source for a device name ("keyboard", "mouse", "pad", "headset"), or nullptr.
std::unique_ptr<PreviewSource> MakeSource(const std::string& device);
/// The device names MakeSource knows, for messages.
std::string SourceNames();

} // namespace t47::strip
