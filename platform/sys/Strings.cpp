#include "platform/sys/Strings.h"

#include <cstdint>

namespace platform {

namespace {

bool isLineBreak(uint32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isSpace(uint32_t c) {
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
        case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
        case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

// Decodes the code point starting at `i`; `len` gets its byte count. A
// malformed sequence counts as one byte that is not a space.
uint32_t decodeAt(std::string_view s, size_t i, size_t& len) {
    const auto b = static_cast<unsigned char>(s[i]);
    len = 1;
    if (b < 0x80) return b;
    size_t n = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0xFFFFFFFF;
    uint32_t c = b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        const auto cb = static_cast<unsigned char>(s[i + k]);
        if ((cb & 0xC0) != 0x80) return 0xFFFFFFFF;
        c = (c << 6) | (cb & 0x3F);
    }
    len = n;
    return c;
}

template <class Trimmed>
std::string trimming(std::string_view text, Trimmed trimmed) {
    // Leading: walk forwards over trimmed code points.
    size_t begin = 0;
    while (begin < text.size()) {
        size_t len;
        if (!trimmed(decodeAt(text, begin, len))) break;
        begin += len;
    }
    // Trailing: remember where the last kept code point ends.
    size_t end = begin;
    for (size_t i = begin; i < text.size();) {
        size_t len;
        bool drop = trimmed(decodeAt(text, i, len));
        i += len;
        if (!drop) end = i;
    }
    return std::string(text.substr(begin, end - begin));
}

}  // namespace

std::string trimmingWhitespaceAndNewlines(std::string_view text) { return trimming(text, isSpace); }

std::string trimmingWhitespace(std::string_view text) {
    return trimming(text, [](uint32_t c) { return isSpace(c) && !isLineBreak(c); });
}

}  // namespace platform
