// t47_preview_strip: renders N frames of a device's light preview for a light setting into one
// PNG strip, key or LED colours drawn on the device's picture grid. It runs the same preview code
// as the program, on a manual clock, so every effect can be looked at and compared.

#include "PreviewSources.h"
#include "StripImage.h"
#include "StripOptions.h"

#include <iostream>

namespace {

constexpr int kExitBadArguments = 2;
constexpr int kExitWriteFailed = 1;

} // namespace

int main(int argc, char** argv)
{
    using namespace t47::strip;
    std::string error;
    const std::optional<StripOptions> options = ParseOptions({argv + 1, argv + argc}, error);
    if (!options) {
        (error.empty() ? std::cout : std::cerr) << (error.empty() ? "" : error + "\n") << kUsage;
        return error.empty() ? 0 : kExitBadArguments;
    }
    std::unique_ptr<PreviewSource> source = MakeSource(options->device);
    if (!source) {
        std::cerr << "unknown device " << options->device << "; known: " << SourceNames() << "\n";
        return kExitBadArguments;
    }

    source->Begin(*options);
    const GridLayout layout = source->Layout();
    const int ticksPerFrame = options->ticksPerFrame > 0 ? options->ticksPerFrame
                                                         : std::max(1, source->TicksPerStep(options->light));
    for (int tick = 0; tick < options->skipTicks; ++tick)
        source->Tick();

    std::vector<Frame> frames;
    for (int index = 0; index < options->frames; ++index) {
        for (int tick = 0; tick < ticksPerFrame; ++tick)
            source->Tick();
        Frame& frame = frames.emplace_back();
        for (int zone : layout.zones)
            if (zone >= 0 && static_cast<size_t>(zone) >= frame.size())
                frame.resize(static_cast<size_t>(zone) + 1);
        for (size_t zone = 0; zone < frame.size(); ++zone)
            frame[zone] = source->Colour(static_cast<int>(zone));
    }

    if (!SavePng(DrawStrip(layout, frames, options->framesPerRow, options->cellPixels), options->output,
                 error)) {
        std::cerr << "cannot write " << options->output << ": " << error << "\n";
        return kExitWriteFailed;
    }
    return 0;
}
