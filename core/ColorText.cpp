#include "core/ColorText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace core {

namespace {

// Length of the white space or line break that starts (or, with `fromEnd`,
// ends) `s`: ASCII blanks and controls, NEL, no-break space, the Unicode
// spaces and separators and the ideographic space. 0 when there is none.
size_t blankLength(std::string_view s, bool fromEnd) {
    if (s.empty()) return 0;
    const unsigned char last = static_cast<unsigned char>(s.back());
    const unsigned char first = static_cast<unsigned char>(s.front());
    const unsigned char c = fromEnd ? last : first;
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    static constexpr std::string_view multi[] = {
        "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
        "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
        "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
        "\xE3\x80\x80",
    };
    for (std::string_view m : multi) {
        if (fromEnd ? s.ends_with(m) : s.starts_with(m)) return m.size();
    }
    return 0;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

int component255(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::round(std::clamp(v, 0.0, 1.0) * 255.0));
}

}  // namespace

std::optional<platform::Color> colorFromHex(std::string_view text) {
    while (size_t n = blankLength(text, false)) text.remove_prefix(n);
    while (size_t n = blankLength(text, true)) text.remove_suffix(n);
    if (text.starts_with('#')) text.remove_prefix(1);
    if (text.size() != 6) return std::nullopt;
    int v[3];
    for (int i = 0; i < 3; ++i) {
        const int hi = hexValue(text[2 * i]);
        const int lo = hexValue(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        v[i] = hi * 16 + lo;
    }
    return platform::Color(v[0] / 255.0, v[1] / 255.0, v[2] / 255.0, 1.0);
}

std::string hexString(const platform::Color& color) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", component255(color.r), component255(color.g),
                  component255(color.b));
    return buf;
}

}  // namespace core
