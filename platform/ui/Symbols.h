#pragma once
// Symbol images: our own vector drawings, looked up by name, drawn at a point
// size and weight. Without a palette colour the image is a template (black
// with alpha, tinted when drawn: DrawContext::drawImageTinted or
// Image::tinted); with one it is drawn in that colour and is not a template.
//
// Every symbol has a fixed width x height per point size (symbolSize), which
// layouts rely on. Names: "magnifyingglass", "play.fill", "pause.fill",
// "speaker.slash.fill", "speaker.wave.1.fill", "speaker.wave.2.fill",
// "speaker.wave.3.fill", "menubar.rectangle", "alarm.fill".

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

bool symbolExists(const std::string& name);
// Size in points of the symbol at `pointSize`; zero for an unknown name.
Size symbolSize(const std::string& name, double pointSize);
// The symbol's image (drawn at twice the pixel density); a null image for an
// unknown name.
Image symbolImage(const std::string& name, double pointSize, FontWeight weight = FontWeight::Regular,
                  std::optional<Color> paletteColor = std::nullopt);
std::vector<std::string> symbolNames();

}  // namespace platform
