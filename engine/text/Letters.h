#pragma once
// Letters as a reader sees them: extended grapheme clusters (a base character with the marks,
// joiners and vowel signs that belong to it), and letters compared in their composed form, so
// that an "é" typed as "e" plus a combining accent and a precomposed one are the same letter and
// a Devanagari conjunct stays whole.
//
// Every function accepts ill-formed UTF-8 (each ill-formed sequence reads as one U+FFFD, as in
// CodePoints.h). Costs are linear in the text's length.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/Culture.h"

namespace engine::intl {

// The text's extended grapheme clusters in order; joined they give the text back (sanitised).
std::vector<std::string> Letters(std::string_view s);
// Byte offsets where the text's clusters start, then s.size(): boundaries.front() == 0 and
// boundaries.back() == s.size() (a single 0 for the empty text). Expects well-formed UTF-8.
std::vector<std::size_t> LetterBoundaries(std::string_view s);
// The first cluster; "" for the empty text.
std::string FirstLetter(std::string_view s);
// The first code point of the composed first letter ("é" typed as "e" plus an accent gives
// U+00E9); U+0000 for the empty text. No allocation when the text starts with a letter of one
// code point, as most words do.
char32_t FirstLetterStart(std::string_view s);
// The first letter as a key that letters typed or stored either way share: the first cluster,
// upper-cased with the culture one character for one, then composed ("e" plus U+0301 and "é" both
// give "É"; a conjunct stays whole). "" for the empty text. No allocation on the fast path of
// FirstLetter for an ASCII letter.
std::string LetterKey(std::string_view s, const Culture& culture);
// Number of clusters.
std::size_t LetterCount(std::string_view s);

// Canonical composition (NFC).
std::string Composed(std::string_view s);
// The same text once both are composed.
bool SameLetters(std::string_view a, std::string_view b);

// The paragraph direction of a text: right-to-left when its first letter of a strong direction
// is (Hebrew, Arabic...), left-to-right otherwise (also for a text without any).
bool IsRightToLeft(std::string_view s);

// A combining mark (general category M: accents, vowel signs, viramas): it belongs to the letter
// before it.
bool IsMark(char32_t c);

// True when every code point of the cluster is white space.
bool IsWhiteSpaceLetter(std::string_view letter);

}  // namespace engine::intl
