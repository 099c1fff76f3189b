#pragma once
// The one text form of a colour: "#" and six upper-case hexadecimal digits,
// two each for red, green and blue ("#34C759"). Alpha is never part of it.

#include "platform/ui/Color.h"

#include <optional>
#include <string>
#include <string_view>

namespace core {

// Parses a colour text. Blanks and line breaks around it are ignored, letters
// may be of either case and one leading "#" is optional; exactly six
// hexadecimal digits must remain. Gives an opaque sRGB colour, or nullopt.
std::optional<platform::Color> colorFromHex(std::string_view text);

// Writes "#RRGGBB": each component clamped to 0...1, times 255, rounded half
// away from zero. Alpha is dropped. Never fails; whatever it writes,
// colorFromHex reads back.
std::string hexString(const platform::Color& color);

}  // namespace core
