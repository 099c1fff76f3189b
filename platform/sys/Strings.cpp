#include "platform/sys/Strings.h"

#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>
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

// Decodes the code point that ends just before byte `end` (> begin), as the
// reading forwards from `begin` reads it; `start` gets its first byte. A
// character's first byte never continues another, so the nearest one within
// three bytes back starts it, if it decodes to exactly here; else the last
// byte is malformed on its own.
uint32_t decodeBefore(std::string_view s, size_t begin, size_t end, size_t& start) {
    size_t i = end - 1;
    for (int back = 0; back < 3 && i > begin && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80; ++back) --i;
    size_t len;
    const uint32_t c = decodeAt(s.substr(0, end), i, len);
    if (i + len == end && c != 0xFFFFFFFF) {
        start = i;
        return c;
    }
    start = end - 1;
    return 0xFFFFFFFF;
}

// The text without the trimmed code points at either end; only those are read.
template <class Trimmed>
std::string_view trimmedView(std::string_view text, Trimmed trimmed) {
    size_t begin = 0;
    while (begin < text.size()) {
        size_t len;
        if (!trimmed(decodeAt(text, begin, len))) break;
        begin += len;
    }
    size_t end = text.size();
    while (end > begin) {
        size_t start;
        if (!trimmed(decodeBefore(text, begin, end, start))) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

}  // namespace

std::string trimmingWhitespaceAndNewlines(std::string_view text) { return std::string(trimmedView(text, isSpace)); }

std::string_view trimmedWhitespaceAndNewlines(std::string_view text) { return trimmedView(text, isSpace); }

std::string trimmingWhitespace(std::string_view text) {
    return std::string(trimmedView(text, [](uint32_t c) { return isSpace(c) && !isLineBreak(c); }));
}

// ---- Lines -------------------------------------------------------------------------

namespace {

// The length of the line break that ends just before byte `i`, or 0. The
// bytes looked for never occur within another character's UTF-8 bytes.
std::size_t lineBreakEndingAt(std::string_view s, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    if (i >= 1 && at(i - 1) == '\n') return i >= 2 && at(i - 2) == '\r' ? 2 : 1;
    if (i >= 1 && at(i - 1) == '\r') return 1;
    // U+2028 LINE SEPARATOR and U+2029 PARAGRAPH SEPARATOR: E2 80 A8 / A9.
    if (i >= 3 && at(i - 3) == 0xE2 && at(i - 2) == 0x80 && (at(i - 1) == 0xA8 || at(i - 1) == 0xA9)) return 3;
    return 0;
}

}  // namespace

std::vector<TextLine> lastLines(std::string_view text, std::size_t count) {
    std::vector<TextLine> lines;
    if (count == 0) return lines;
    std::size_t end = text.size();  // of the line being read
    std::string_view ending;        // its line break
    for (std::size_t i = text.size(); i > 0;) {
        const std::size_t b = lineBreakEndingAt(text, i);
        if (b == 0) {
            --i;
            continue;
        }
        lines.push_back({text.substr(i, end - i), ending});
        if (lines.size() == count) break;
        ending = text.substr(i - b, b);
        i -= b;
        end = i;
    }
    if (lines.size() < count) lines.push_back({text.substr(0, end), ending});
    std::reverse(lines.begin(), lines.end());
    return lines;
}

// ---- Characters as a reader sees them ------------------------------------------------

std::string leadingGraphemeClusters(std::string_view text, std::size_t clusters, std::size_t maxCodePoints) {
    std::string out;
    if (clusters == 0 || maxCodePoints == 0) return out;
    // The start of the text is read, twice as much again while it holds too
    // few characters: the work is at most twice what the characters take.
    // Boundaries are found from the start each time, since one may depend on
    // all that comes before it (the toolkit pairs flags anew after an emoji),
    // but never on what comes after the character that follows it: every
    // boundary within the part read is final, but its end, which is one only
    // where the text ends.
    constexpr std::size_t BYTES_PER_CHARACTER = 4;  // as many as UTF-8 takes
    constexpr std::size_t SMALLEST_PART = 64;
    std::size_t part =
        std::max(SMALLEST_PART, std::min<std::size_t>(clusters, std::size_t(1) << 16) * BYTES_PER_CHARACTER);
    QString units;
    std::vector<std::uint32_t> offsets;  // per UTF-16 unit: its code point's first byte
    for (;; part *= 2) {
        std::size_t end = std::min(part, text.size());
        while (end < text.size() && end > 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        const bool whole = end == text.size();
        const std::string_view read = text.substr(0, end);
        units.clear();
        offsets.clear();
        for (std::size_t i = 0; i < end;) {
            std::size_t len;
            uint32_t c = decodeAt(read, i, len);
            if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
            if (QChar::requiresSurrogates(c)) {
                units += QChar(QChar::highSurrogate(c));
                units += QChar(QChar::lowSurrogate(c));
                offsets.push_back(std::uint32_t(i));
            } else {
                units += QChar(char16_t(c));
            }
            offsets.push_back(std::uint32_t(i));
            i += len;
        }
        offsets.push_back(std::uint32_t(end));

        std::vector<qsizetype> ends;  // of the characters found
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, units);
        for (qsizetype b = finder.toNextBoundary(); b > 0 && ends.size() < clusters; b = finder.toNextBoundary())
            if (b < units.size() || whole) ends.push_back(b);
        if (ends.size() < clusters && !whole) continue;

        qsizetype from = 0;
        for (const qsizetype b : ends) {
            // The character up to its last code point kept.
            qsizetype cut = from;
            for (std::size_t points = 0; cut < b && points < maxCodePoints; ++points)
                cut += QChar::isHighSurrogate(units[cut].unicode()) ? 2 : 1;
            const std::uint32_t first = offsets[std::size_t(from)], last = offsets[std::size_t(cut)];
            out.append(text.substr(first, last - first));
            from = b;
        }
        return out;
    }
}

}  // namespace platform
