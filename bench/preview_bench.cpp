// The light previews of all four devices, each run for one minute of animation on a manual clock
// (3,840 ticks of 15.625 ms, one light-thread pass each). The counter cpu_per_anim_s is the CPU
// time spent per second of animation: a ratio, e.g. 20u means 20 µs of one core per second shown.

#include "devices/CBrevantoUSBDevice.h"
#include "lighting/KeyboardLightPreview.h"
#include "lighting/MouseLightPreview.h"
#include "lighting/ZoneLightPreview.h"
#include "sim/SimHidBackend.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using namespace t47;

constexpr int kAnimationSeconds = 60;
constexpr int kTicksPerSecond = 64;
constexpr int kTickMicroseconds = 15625;
constexpr int kSpectrumEveryTicks = 2;

constexpr int kKeyboardZones = 170;
constexpr int kMouseZones = 6;
constexpr int kPadZones = 15;
constexpr int kHeadsetZones = 13;

/// A device with nothing behind it but a connected channel and a clock the benchmark moves.
struct Rig
{
    explicit Rig(int zones)
    {
        device.SetLightZoneCount(zones);
        device.SetClock([this] { return nowUs / 1000; });
        device.Channel().SetConnected(true);
    }
    sim::SimHidBackend backend;
    CBrevantoUSBDevice device{backend};
    int64_t nowUs = 10'000'000;
};

LightSetting Setting(uint8_t mode)
{
    LightSetting light;
    light.mode = mode;
    light.brightness = 4;
    light.speed = 3;
    light.direction = 1;
    light.multiColor = 1;
    light.red = 255;
    light.green = 120;
    light.blue = 40;
    return light;
}

/// Three steps of a custom effect: breathing, wave and colour cycle, two seconds each.
std::vector<LedEffectStep> CustomEffect()
{
    std::vector<LedEffectStep> steps;
    for (uint8_t stepMode : {0, 4, 5}) {
        LedEffectStep step;
        step.light = Setting(stepMode);
        step.time = 2000;
        steps.push_back(step);
    }
    return steps;
}

/// A changing spectrum, so that the visualisers and the beat detector have work.
std::vector<int32_t> Spectrum(int tick)
{
    std::vector<int32_t> levels(25);
    for (size_t band = 0; band < levels.size(); ++band)
        levels[band] = static_cast<int32_t>((tick * 37 + band * 211) % 2200);
    return levels;
}

template <typename StepOnce> void RunMinutes(benchmark::State& state, Rig& rig, StepOnce&& stepOnce)
{
    for (auto _ : state) {
        for (int tick = 0; tick < kAnimationSeconds * kTicksPerSecond; ++tick) {
            rig.nowUs += kTickMicroseconds;
            stepOnce(tick);
        }
        benchmark::DoNotOptimize(rig.device.GetPreviewColour(0));
    }
    state.counters["cpu_per_anim_s"] = benchmark::Counter(
        kAnimationSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void KeyboardPreviewMinute(benchmark::State& state)
{
    const auto mode = static_cast<uint8_t>(state.range(0));
    Rig rig(kKeyboardZones);
    rig.device.SetLight(Setting(mode));
    rig.device.SetCustomEffect(CustomEffect());
    KeyboardLightPreview preview(rig.device);
    AudioLightSetting audio;
    audio.audioMode = static_cast<uint8_t>(state.range(1));
    audio.fgRed = 255;
    audio.bkBlue = 80;
    preview.SetAudioSetting(audio);
    RunMinutes(state, rig, [&](int tick) {
        if (mode == KeyboardLightPreview::kAudioVisualiserMode && tick % kSpectrumEveryTicks == 0)
            preview.OnAudioSpectrum(Spectrum(tick));
        preview.Step(1);
    });
}

void MousePreviewMinute(benchmark::State& state)
{
    Rig rig(kMouseZones);
    rig.device.SetLight(Setting(static_cast<uint8_t>(state.range(0))));
    rig.device.SetCustomEffect(CustomEffect());
    MouseLightPreview preview(rig.device);
    preview.OnLightStateLoaded();
    RunMinutes(state, rig, [&](int) { preview.Step(1); });
}

void ZonePreviewMinute(benchmark::State& state, int zones)
{
    Rig rig(zones);
    rig.device.SetLight(Setting(static_cast<uint8_t>(state.range(0))));
    rig.device.SetCustomEffect(CustomEffect());
    ZoneLightPreview preview(rig.device);
    preview.OnLightStateLoaded();
    RunMinutes(state, rig, [&](int) { preview.Step(1); });
}

void PadPreviewMinute(benchmark::State& state)
{
    ZonePreviewMinute(state, kPadZones);
}

void HeadsetPreviewMinute(benchmark::State& state)
{
    ZonePreviewMinute(state, kHeadsetZones);
}

// Keyboard: waves, breathing, the show, ripples, flares, the bar and beat visualisers, per-key
// colours and a custom effect (mode 11 has no animation of its own).
BENCHMARK(KeyboardPreviewMinute)
    ->ArgNames({"mode", "audio"})
    ->Args({1, 0})
    ->Args({6, 0})
    ->Args({13, 0})
    ->Args({14, 0})
    ->Args({15, 0})
    ->Args({29, 0})
    ->Args({29, 2})
    ->Args({44, 0})
    ->Args({45, 0})
    ->Args({11, 0})
    ->Unit(benchmark::kMicrosecond);
// Mouse, pad and headset: wave, breathing, zone or LED wave and a custom effect.
BENCHMARK(MousePreviewMinute)->ArgName("mode")->Arg(0)->Arg(2)->Arg(5)->Arg(9)->Unit(benchmark::kMicrosecond);
BENCHMARK(PadPreviewMinute)
    ->ArgName("mode")
    ->Arg(0)
    ->Arg(2)
    ->Arg(6)
    ->Arg(7)
    ->Arg(9)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(HeadsetPreviewMinute)
    ->ArgName("mode")
    ->Arg(0)
    ->Arg(2)
    ->Arg(6)
    ->Arg(7)
    ->Arg(9)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
