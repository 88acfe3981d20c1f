#pragma once
// The command line of the strip tool: which device, which light setting, how many frames.

#include "profiles/ProfileRecords.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace t47::strip {

struct StripOptions
{
    std::string device = "keyboard";
    LightSetting light{.mode = 1, .brightness = 4, .speed = 2, .direction = 1, .red = 255};
    AudioLightSetting audio{.fgRed = 255, .fgGreen = 40};
    std::array<int32_t, 3> recorderColour{0, 160, 255};
    std::vector<LedEffectStep> customSteps;
    int frames = 16;
    int ticksPerFrame = 0; ///< 0: one step of the mode per frame
    int skipTicks = 0;     ///< run this long before the first frame
    int framesPerRow = 4;
    int cellPixels = 14;
    std::string output;
};

/// The options, or nullopt with `error` set to what is wrong. `--help` gives nullopt and an empty
/// error.
std::optional<StripOptions> ParseOptions(const std::vector<std::string>& arguments, std::string& error);

extern const char* const kUsage;

} // namespace t47::strip
