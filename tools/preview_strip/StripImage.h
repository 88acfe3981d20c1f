#pragma once
// Draws preview frames side by side on one image: each frame is the device's picture grid with
// every cell lit in its preview colour, as the LED would show it over a dark key.

#include "PreviewSources.h"

#include <QImage>

#include <string>
#include <vector>

namespace t47::strip {

/// One frame: the colour of every zone at that moment.
using Frame = std::vector<LightColor>;

QImage DrawStrip(const GridLayout& layout, const std::vector<Frame>& frames, int framesPerRow,
                 int cellPixels);

/// Writes the image as PNG through a temporary file that replaces `path` only when complete.
bool SavePng(const QImage& image, const std::string& path, std::string& error);

} // namespace t47::strip
