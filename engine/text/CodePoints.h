#pragma once
// UTF-8 text as a sequence of characters: one character is one Unicode code point.
//
// Every function accepts ill-formed UTF-8: each ill-formed sequence reads as one U+FFFD (the
// maximal-subpart rule), so counts and indices stay consistent between these functions, and
// every text they return is well-formed. Costs are linear in the text's length; indexing is not
// constant time, so walk a text once through CodePoints() rather than calling CodePointAt in a loop.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine::intl {

std::u32string CodePoints(std::string_view s);
// Surrogates and values above U+10FFFF become U+FFFD.
std::string FromCodePoints(std::u32string_view codePoints);
std::string FromCodePoint(char32_t c);

// Number of code points.
std::size_t Length(std::string_view s);
// Up to count code points from the code point at start; a start past the end gives "".
std::string Substring(std::string_view s, std::size_t start, std::size_t count = std::u32string::npos);
// The code point at index i, absent when i is out of range.
std::optional<char32_t> CodePointAt(std::string_view s, std::size_t i);

// Unicode general category L (any letter: Lu, Ll, Lt, Lm, Lo).
bool IsLetter(char32_t c);
// The Unicode White_Space property (space, tab, line ends, no-break spaces, ideographic space...).
bool IsWhiteSpace(char32_t c);
// A decimal digit of any script (category Nd).
bool IsDigit(char32_t c);

// Remove Unicode white space at both ends, at the start, at the end.
std::string Trim(std::string_view s);
std::string TrimStart(std::string_view s);
std::string TrimEnd(std::string_view s);

}  // namespace engine::intl
