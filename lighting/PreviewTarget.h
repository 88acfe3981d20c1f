#pragma once
// What a light preview needs of the device it animates: the preview colours it writes, the
// lighting it follows, the small shared state of the animations (zone levels, wave cells, phase)
// and the device kind's own drawing of the common effects. The device base implements it; the
// previews know nothing else of the device, so lighting/ stands below devices/.

#include "profiles/ProfileRecords.h"

#include <cstdint>
#include <vector>

namespace t47 {

class PreviewTarget
{
  public:
    static constexpr int kZoneLevelCount = 170;
    static constexpr int kWaveCells = 23;

    virtual ~PreviewTarget() = default;

    // --- the common effects as the device kind draws them ------------------------------------
    virtual void PreviewMode1() = 0; ///< colour cycle
    virtual void PreviewMode2() = 0; ///< breathing
    virtual void PreviewMode3() = 0; ///< static
    virtual void PreviewMode4() = 0; ///< flash
    virtual void PreviewMode6() = 0; ///< four-colour breathing
    virtual void PreviewMode7() = 0; ///< four-colour flash
    virtual void PreviewMode8() = 0; ///< off

    // --- preview colours ---------------------------------------------------------------------
    virtual void SetPreviewColour(int zone, LightColor colour) = 0;
    virtual LightColor GetPreviewColour(int zone) const = 0;
    virtual int LightZoneCount() const = 0;

    // --- the lighting the preview follows ----------------------------------------------------
    virtual LightSetting CurrentLight() const = 0;
    virtual std::vector<LightSetting> ZoneLights() const = 0;
    virtual std::vector<LedEffectStep> CustomEffect() const = 0;
    /// Nothing to animate: the device's link is closed, or synchronised lighting holds the preview.
    virtual bool PreviewPaused() const = 0;

    // --- the animations' shared state --------------------------------------------------------
    virtual uint8_t ZoneLevel(int zone) const = 0;
    virtual void SetZoneLevel(int zone, uint8_t level) = 0;
    virtual void StepZoneLevel(int zone, int mode) = 0;
    virtual void ResetZoneLevels() = 0;
    virtual uint8_t WaveCell(int cell) const = 0;
    virtual void SetWaveCell(int cell, uint8_t value) = 0;
    virtual void PrepareZoneWave() = 0;
    virtual void RotateWave(bool direction) = 0;
    virtual uint8_t Phase() const = 0;
    virtual void SetPhase(uint8_t phase) = 0;
    /// The previews' clock in milliseconds (tests use a manual one).
    virtual int64_t NowMs() const = 0;
};

} // namespace t47
