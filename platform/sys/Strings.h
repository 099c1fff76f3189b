#pragma once
// Small text helpers of the foundation library that UTF-8 std::string lacks.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The text without white space and line breaks at either end: the ASCII ones
// and the Unicode spaces and separators (U+0085, U+00A0, U+1680,
// U+2000...U+200A, U+2028, U+2029, U+202F, U+205F, U+3000). Inner ones stay.
std::string trimmingWhitespaceAndNewlines(std::string_view text);
// The same, as a part of `text`: only the white space at its ends is read.
std::string_view trimmedWhitespaceAndNewlines(std::string_view text);
// The text without white space at either end: the same spaces but for the
// line breaks (U+000A...U+000D, U+0085, U+2028, U+2029), which stay.
std::string trimmingWhitespace(std::string_view text);

// ---- Lines, and characters as a reader sees them ---------------------------------

// A line of a text and the line break that ends it ("" for the last line).
struct TextLine {
    std::string_view text;
    std::string_view lineBreak;
};
// The last `count` lines of a UTF-8 text, first to last. A line ends where
// the text layout (platform/ui/Text) starts a new one: at LF, CR LF (one
// break), CR, U+2028 and U+2029; VT, FF and U+0085 end none. Only the part of
// the text those lines take is read, backwards from its end.
std::vector<TextLine> lastLines(std::string_view text, std::size_t count);

// The first `clusters` characters of a UTF-8 text as a reader sees them
// (extended grapheme clusters: a letter with all its combining marks, an
// emoji sequence, a flag, CR LF), each cut after its first `maxCodePoints`
// code points (the rest of a longer one is left out, the characters after it
// are kept). A malformed byte reads as U+FFFD. Only the start of the text is
// read: at most twice what those characters take (and 4 bytes a character).
std::string leadingGraphemeClusters(std::string_view text, std::size_t clusters, std::size_t maxCodePoints);

}  // namespace platform
