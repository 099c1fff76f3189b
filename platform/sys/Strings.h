#pragma once
// Small text helpers of the foundation library that UTF-8 std::string lacks.

#include <string>
#include <string_view>

namespace platform {

// The text without white space and line breaks at either end: the ASCII ones
// and the Unicode spaces and separators (U+0085, U+00A0, U+1680,
// U+2000...U+200A, U+2028, U+2029, U+202F, U+205F, U+3000). Inner ones stay.
std::string trimmingWhitespaceAndNewlines(std::string_view text);
// The text without white space at either end: the same spaces but for the
// line breaks (U+000A...U+000D, U+0085, U+2028, U+2029), which stay.
std::string trimmingWhitespace(std::string_view text);

}  // namespace platform
