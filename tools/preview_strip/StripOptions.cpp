/*
 * Turns the strip tool's command line into StripOptions. ParseOptions maps each option name to a
 * setter that checks and stores its value. The setters use ParseInt, ParseByte and ParseColour for
 * ranges and hex colours, and ParseStep for a whole custom effect step. Parsing stops at the first
 * unknown option, missing value or bad value, with the reason in error; help returns nullopt with
 * an empty error.
 */
#include "StripOptions.h"

#include <charconv>
#include <functional>
#include <map>

namespace t47::strip {

const char* const kUsage =
    "usage: t47_preview_strip --out FILE.png [options]\n"
    "  --device NAME        keyboard (default), mouse, pad or headset\n"
    "  --mode N             light mode index (default 1)\n"
    "  --brightness 0-4     (default 4)    --speed 0-4 (default 2)\n"
    "  --direction 0|1      (default 1)    --multi 0|1 (default 0)\n"
    "  --colour RRGGBB      setting colour (default ff0000)\n"
    "  --zone-mode N        second-zone mode (default 0)\n"
    "  --audio-mode 0-6     visualiser of the audio mode; a moving spectrum is fed in\n"
    "  --audio-bk RRGGBB    --audio-fg RRGGBB    --audio-seven 0|1\n"
    "  --recorder RRGGBB    recorder colour of the recorder-colour mode\n"
    "  --step M,B,S,D,MC,RRGGBB,MS   a custom effect step (repeat for more steps)\n"
    "  --frames N           frames to render (default 16, at most 400)\n"
    "  --ticks N            ticks of 15.625 ms between frames (default: one step of the mode)\n"
    "  --skip N             ticks to run before the first frame (default 0)\n"
    "  --per-row N          frames per row of the image (default 4)\n"
    "  --cell PX            size of one key in pixels (default 14)\n";

namespace {

// At 15.625 ms a tick, 64 ticks make a second, so kMaxTicks allows 600 seconds of run or skip.
constexpr int kMaxFrames = 400;
constexpr int kMaxTicks = 64 * 600;
constexpr int kMaxCellPixels = 64;

bool ParseInt(const std::string& text, int low, int high, int& value)
{
    int parsed = 0;
    // The whole text must be the number: "12x" stops early and fails the end check, a leading
    // space or "+" fails from_chars, and a value too big for int reports an error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

bool ParseByte(const std::string& text, int high, uint8_t& value)
{
    int parsed = 0;
    if (!ParseInt(text, 0, high, parsed))
        return false;
    value = static_cast<uint8_t>(parsed);
    return true;
}

bool ParseColour(const std::string& text, uint8_t& red, uint8_t& green, uint8_t& blue)
{
    unsigned parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed, 16);
    // The text must be exactly six hex digits with no prefix; "ff8000" gives red 255, green 128
    // and blue 0. The length check also turns away "fff", even though it parses.
    if (text.size() != 6 || error != std::errc() || end != text.data() + text.size())
        return false;
    red = static_cast<uint8_t>(parsed >> 16);
    green = static_cast<uint8_t>(parsed >> 8);
    blue = static_cast<uint8_t>(parsed);
    return true;
}

std::vector<std::string> SplitCommas(const std::string& text)
{
    // Starting with one part means empty text yields one empty string, and "a,,b" yields "a", ""
    // and "b". A trailing comma adds an empty last part, which then fails its field.
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == ',')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

bool ParseStep(const std::string& text, LedEffectStep& step)
{
    const std::vector<std::string> parts = SplitCommas(text);
    LightSetting& light = step.light;
    int time = 0;
    // Takes seven fields in order: mode, brightness 0-4, speed 0-4, direction 0|1, multi-colour
    // 0|1, RRGGBB colour and time from 0 to 3,600,000, as in "1,4,2,1,0,00ff00,500". Fields before
    // a failing one are already written into step, but the caller drops a step that fails.
    if (parts.size() != 7 || !ParseByte(parts[0], 255, light.mode) ||
        !ParseByte(parts[1], 4, light.brightness) || !ParseByte(parts[2], 4, light.speed) ||
        !ParseByte(parts[3], 1, light.direction) || !ParseByte(parts[4], 1, light.multiColor) ||
        !ParseColour(parts[5], light.red, light.green, light.blue) ||
        !ParseInt(parts[6], 0, 3600 * 1000, time))
        return false;
    step.time = time;
    return true;
}

} // namespace

std::optional<StripOptions> ParseOptions(const std::vector<std::string>& arguments, std::string& error)
{
    StripOptions options;
    using Setter = std::function<bool(const std::string&)>;
    // Each setter writes straight into options. A repeated option overwrites its earlier value,
    // except --step, which appends one step per use. --device and --out reject only an empty
    // value; device names are checked elsewhere.
    const std::map<std::string, Setter> setters = {
        {"--device", [&](const std::string& v) { return !(options.device = v).empty(); }},
        {"--mode", [&](const std::string& v) { return ParseByte(v, 255, options.light.mode); }},
        {"--brightness", [&](const std::string& v) { return ParseByte(v, 4, options.light.brightness); }},
        {"--speed", [&](const std::string& v) { return ParseByte(v, 4, options.light.speed); }},
        {"--direction", [&](const std::string& v) { return ParseByte(v, 1, options.light.direction); }},
        {"--multi", [&](const std::string& v) { return ParseByte(v, 1, options.light.multiColor); }},
        {"--colour",
         [&](const std::string& v) {
             return ParseColour(v, options.light.red, options.light.green, options.light.blue);
         }},
        {"--zone-mode", [&](const std::string& v) { return ParseByte(v, 255, options.light.zoneMode); }},
        {"--audio-mode", [&](const std::string& v) { return ParseByte(v, 255, options.audio.audioMode); }},
        {"--audio-bk",
         [&](const std::string& v) {
             return ParseColour(v, options.audio.bkRed, options.audio.bkGreen, options.audio.bkBlue);
         }},
        {"--audio-fg",
         [&](const std::string& v) {
             return ParseColour(v, options.audio.fgRed, options.audio.fgGreen, options.audio.fgBlue);
         }},
        {"--audio-seven", [&](const std::string& v) { return ParseByte(v, 1, options.audio.sevenColor); }},
        {"--recorder",
         [&](const std::string& v) {
             // Parsing into locals means a bad colour leaves the recorder colour as it was.
             uint8_t r = 0, g = 0, b = 0;
             if (!ParseColour(v, r, g, b))
                 return false;
             options.recorderColour = {r, g, b};
             return true;
         }},
        {"--step",
         [&](const std::string& v) {
             LedEffectStep step;
             if (!ParseStep(v, step))
                 return false;
             options.customSteps.push_back(step);
             return true;
         }},
        {"--frames", [&](const std::string& v) { return ParseInt(v, 1, kMaxFrames, options.frames); }},
        {"--ticks", [&](const std::string& v) { return ParseInt(v, 1, kMaxTicks, options.ticksPerFrame); }},
        {"--skip", [&](const std::string& v) { return ParseInt(v, 0, kMaxTicks, options.skipTicks); }},
        {"--per-row", [&](const std::string& v) { return ParseInt(v, 1, kMaxFrames, options.framesPerRow); }},
        {"--cell", [&](const std::string& v) { return ParseInt(v, 4, kMaxCellPixels, options.cellPixels); }},
        {"--out", [&](const std::string& v) { return !(options.output = v).empty(); }},
    };
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        // Help is recognised only where an option name is expected. The cleared error lets the
        // caller tell help apart from a failure.
        if (name == "--help" || name == "-h") {
            error.clear();
            return std::nullopt;
        }
        const auto setter = setters.find(name);
        if (setter == setters.end()) {
            error = "unknown option " + name;
            return std::nullopt;
        }
        // Every option takes a value, so an option given last without one fails here.
        if (i + 1 >= arguments.size()) {
            error = name + " needs a value";
            return std::nullopt;
        }
        const std::string& value = arguments[++i];
        if (!setter->second(value)) {
            error = "bad value for " + name + ": " + value;
            return std::nullopt;
        }
    }
    // --out is the only required option; all others keep the StripOptions defaults.
    if (options.output.empty()) {
        error = "--out is missing";
        return std::nullopt;
    }
    return options;
}

} // namespace t47::strip
