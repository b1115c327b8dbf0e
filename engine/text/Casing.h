#pragma once
// Upper- and lower-casing under a culture's rules, and canonical normalisation.
//
// Two families:
// - ToUpper / ToLower on texts use the full Unicode mappings with the culture's special cases
//   (Turkish and Azeri dotted and dotless i, Lithuanian dots, Greek accents, final sigma). They
//   can change the number of characters: "ß" upper-cases to "SS", and "İ" lower-cases to "i"
//   followed by a combining dot outside Turkish and Azeri. Use them for text that is only shown.
// - ToUpperSimple / ToLowerSimple and every single-character form map each character to exactly
//   one character, so lengths and indices are kept ("ß" stays "ß"). Use them wherever text is
//   handled letter by letter (spelling, exercises, search keys, folding maps).
// Both families apply the same dotted and dotless i rules: under tr and az, i <-> İ and ı <-> I;
// under every other culture, the invariant one included, i <-> I and ı upper-cases to I.
// Ill-formed UTF-8 reads as U+FFFD.
// Every culture parameter defaults to the current culture (Culture::Current()).

#include <string>
#include <string_view>

#include "engine/text/Culture.h"

namespace engine::intl {

std::string ToUpper(std::string_view s, const Culture& culture = Culture::Current());
std::string ToLower(std::string_view s, const Culture& culture = Culture::Current());
std::string ToUpperInvariant(std::string_view s);
std::string ToLowerInvariant(std::string_view s);

// Length-keeping: the result has as many code points as the input.
std::string ToUpperSimple(std::string_view s, const Culture& culture = Culture::Current());
std::string ToLowerSimple(std::string_view s, const Culture& culture = Culture::Current());

// One character to one character; a character without a case form is returned unchanged.
char32_t ToUpper(char32_t c, const Culture& culture = Culture::Current());
char32_t ToLower(char32_t c, const Culture& culture = Culture::Current());
char32_t ToUpperInvariant(char32_t c);
char32_t ToLowerInvariant(char32_t c);

// The first character upper-cased (one character to one), the rest unchanged; "" stays "".
std::string CapitalizeFirst(std::string_view s, const Culture& culture = Culture::Current());

// Canonical composition (NFC): "a" followed by a combining acute becomes "á".
std::string Normalize(std::string_view s);
// Canonical decomposition, then every nonspacing mark (category Mn) removed, then NFC again
// (so that Hangul and other decomposed-but-unmarked text comes back composed): "Ábaco" -> "Abaco",
// "ǆ" and "ø" (which have no canonical decomposition) stay as they are.
std::string RemoveDiacritics(std::string_view s);

}  // namespace engine::intl
