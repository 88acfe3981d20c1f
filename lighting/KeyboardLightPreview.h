#pragma once
// The light preview of the keyboard picture: one animation per light mode of the keyboard, drawn
// into the device's preview colour list (one colour and alpha per catalogue key), so that the page
// shows the effect the keyboard runs itself. Nothing of it is sent to the keyboard.
//
// The keyboard's light thread calls Step with the preview ticks (64 a second) counted since its
// last pass; the preview paces each mode by its threshold, plays custom effects for the modes
// without an animation of their own, and draws the per-key zone lights after every pass. It reads
// the light setting from the device and keeps its own working state, which only the stepping
// thread touches; the audio data and restart requests arrive from other threads through atomics.

#include "lighting/LightTables.h"
#include "lighting/PreviewTarget.h"
#include "lighting/KeyboardPreviewAudio.h"
#include "lighting/KeyboardPreviewBitWave.h"
#include "lighting/KeyboardPreviewEffectPlayer.h"
#include "lighting/KeyboardPreviewTables.h"
#include "lighting/KeyboardPreviewZoneLights.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <random>
#include <span>

namespace t47 {

class KeyboardLightPreview
{
  public:
    static constexpr int kAudioVisualiserMode = 29;
    /// Catalogue key where the beat ripples of the audio visualiser start.
    static constexpr int kBeatKey = 51;

    explicit KeyboardLightPreview(PreviewTarget& device);
    KeyboardLightPreview(const KeyboardLightPreview&) = delete;
    KeyboardLightPreview& operator=(const KeyboardLightPreview&) = delete;

    /// True while the light thread must do nothing: the channel is closed, or synchronised
    /// lighting holds the device's preview.
    bool Paused() const;
    /// One pass of the light thread, `ticks` preview ticks after the last one. A change of the
    /// light mode resets the preview and runs the new mode's initialiser first.
    void Step(int ticks);
    /// Has the next pass reset the preview and run the mode's initialiser, as a mode change does.
    /// Safe from any thread.
    void Restart() { restart_ = true; }

    /// Resets the working state: running colour and stage, zone levels, colour indexes, per-key
    /// states and counters, the bit wave and the visualiser bars. On the stepping thread only.
    void PreviewMode0();
    /// Prepares the working state for a light mode; runs right after PreviewMode0.
    void InitialiseMode(int mode);
    /// The keyboard's breathing and static animations (light modes 6 and 5), one step each.
    void PreviewMode2();
    void PreviewMode3();

    // --- audio data from the light recorder (main window's thread) ---------------------------
    /// The audio light setting the visualisers draw with.
    void SetAudioSetting(const AudioLightSetting& setting) { audio_.SetSetting(setting); }
    /// Spectrum band levels; in the visualiser mode with audio mode 2 they also feed the beat
    /// detector.
    void OnAudioSpectrum(std::span<const int32_t> levels);
    /// The recorder's six values; the first three colour the keys in the recorder-colour mode.
    void OnAudioInfo(std::span<const int32_t> values) { audio_.OnInfo(values); }

    // --- read-only views for tools and tests ---------------------------------------------------
    int ActiveMode() const { return activeMode_; }
    uint8_t Phase() const { return phase_; }
    uint8_t KeyColourIndex(int key) const;
    const KeyboardPreviewBitWave& BitWave() const { return bitWave_; }
    size_t EffectCursor() const { return effectPlayer_.Cursor(); }
    /// Rows of the key grid the visualiser's bar of a spectrum band fills (0 to 6).
    int BarRows(int band) const;
    /// Values the recorder sent in little-endian 32-bit form.
    static std::vector<int32_t> DecodeRecorderValues(std::span<const uint8_t> bytes);

  private:
    /// What one step draws with: the light setting and what follows from it.
    struct Frame
    {
        LightSetting light;
        uint8_t brightness = 0; ///< BrightnessScale of the setting's brightness
        Rgb colour{};           ///< the setting's colour
        bool multiColour = false;
        bool forward = false; ///< the direction byte is non-zero
    };
    using Stepper = void (KeyboardLightPreview::*)(const Frame&);
    struct ModeStepper
    {
        uint8_t mode;
        Stepper stepper;
    };
    static const std::array<ModeStepper, 33> kModeSteppers;
    static Stepper FindStepper(int mode);
    static Frame MakeFrame(const LightSetting& light);

    // --- drawing helpers ------------------------------------------------------------------------
    void Paint(int key, Rgb colour, uint8_t alpha);
    void PaintLevel(int key, Rgb colour, uint8_t level, const Frame& frame);
    /// The key's own wheel colour with the multi-colour flag, else the setting's colour.
    Rgb KeyColour(int key, const Frame& frame) const;
    /// The colour of a column of the waves: the setting's, or with the colourful flag the wheel's.
    Rgb ColumnColour(int column, const Frame& frame) const;
    /// Every key of the grid in its colour at its zone level.
    void PaintLevels(const Frame& frame);
    /// Keys of the grid that are not in KeyOrder go dark in the modes that walk KeyOrder.
    void DarkenKeysOffOrder();
    void FadeKeys(int mode);
    /// Level 255 for every key the bit wave covers; with the multi-colour flag the key also takes
    /// the next running colour.
    void CoverRippledKeys(const Frame& frame);
    void LightKey(int key, uint8_t level, const Frame& frame);
    uint8_t NextRunningColour(const Frame& frame);
    int RandomBelow(int bound);
    int RandomGridKey();

    // --- steppers, one per light mode (KeyboardLightPreview.cpp) -------------------------------
    void StepColumnWave(const Frame& frame);
    void StepCrestWave(const Frame& frame);
    void StepRingWave(const Frame& frame);
    void StepColourRun(const Frame& frame);
    void StepStatic(const Frame& frame);
    void StepBreathing(const Frame& frame);
    void StepGradient(const Frame& frame);
    void StepFlares(const Frame& frame);
    void StepFlaresOwnCounter(const Frame& frame);
    void StepSparkle(const Frame& frame);
    void StepPulse(const Frame& frame);
    void StepRowWave(const Frame& frame);
    void StepCustomColours(const Frame& frame);
    void StepFlash(const Frame& frame);
    void StepFourColourBreathing(const Frame& frame);
    void StepFourColourFlash(const Frame& frame);
    void StepOff(const Frame& frame);
    void StepRecorderColour(const Frame& frame);
    void StepRowColours(const Frame& frame);
    void StepColourCycle(const Frame& frame);
    void StepOwnColours(const Frame& frame);
    void StepZoneColour(const Frame& frame);
    void DrawFlare(int key, uint8_t level, const Frame& frame);

    // --- ripples, shows and the key-reactive previews (KeyboardLightPreviewShows.cpp) ----------
    void StepCentreRipples(const Frame& frame);
    void StepEdgeRipples(const Frame& frame);
    void StepPathShow(const Frame& frame);
    void StepSparkShow(const Frame& frame);
    void StepKeySequence(const Frame& frame);
    void StepPressGlow(const Frame& frame);
    void StepPressCross(const Frame& frame);
    void StepPressRipple(const Frame& frame);
    void StepPressStreaks(const Frame& frame);
    void StepPressSplash(const Frame& frame);
    bool PressDue(int every);
    void PathShowRun(const Frame& frame);
    void PathShowUnwind(const Frame& frame);
    void PathShowRings(const Frame& frame);
    void PathShowPulse(const Frame& frame);
    void PathShowRipple(const Frame& frame);
    void NextStage(int stage);

    // --- audio visualisers (KeyboardLightPreviewAudio.cpp) ---------------------------------------
    void StepVisualiser(const Frame& frame);
    void DrawBars(const AudioLightSetting& setting, const Frame& frame);

    PreviewTarget& device_;
    KeyboardPreviewAudio audio_;
    KeyboardPreviewBitWave bitWave_;
    KeyboardPreviewEffectPlayer effectPlayer_;
    KeyboardPreviewZoneLights zoneLights_;
    std::atomic<bool> restart_{false};
    std::minstd_rand random_;

    int activeMode_ = -1;
    int tickCounter_ = 0;
    uint8_t phase_ = 0;
    uint8_t runningColour_ = 0;
    int stage_ = 0;
    int stageCounter_ = 0;
    int lap_ = 0;
    std::array<uint8_t, PreviewTarget::kZoneLevelCount> colourIndexes_{};
    std::array<uint8_t, PreviewTarget::kZoneLevelCount> keyStates_{};
    std::array<uint8_t, PreviewTarget::kZoneLevelCount> keyCounters_{};
    std::array<uint8_t, kbpreview::kColumns> barRows_{};
    struct Streak
    {
        int column = 0;
        int row = 0;
        int reach = -1; ///< columns covered on each side; -1 for a free slot
    };
    std::array<Streak, 8> streaks_{};
};

} // namespace t47
