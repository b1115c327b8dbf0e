#pragma once
// The text services of the importers and the word editors, behind plain functions.
//
// The engine's text functions live in the namespace engine::Text, which clashes with the legacy
// label class engine::Text of the interface headers; only MediaImportText.cpp includes the text
// headers, and the screens call these instead.
//
// Casing keeps one character per character (the simple mappings of the current culture), so a
// text can be checked letter by letter and an upper-cased option text lower-cases back to its
// letter.

#include <string>
#include <string_view>

#include "engine/io/DateTime.h"

namespace wp::import_text {

std::string ToLowerCurrent(std::string_view s);
std::string ToUpperCurrent(std::string_view s);
char32_t ToLowerCurrent(char32_t c);
// Unicode white space removed at the start only.
std::string TrimStart(std::string_view s);
// The characters (code points) of a UTF-8 text.
std::u32string Characters(std::string_view s);
std::string FromCharacter(char32_t c);
bool IsWhiteSpace(char32_t c);
// The first character as a one-character text; "" for an empty text.
std::string FirstCharacter(std::string_view s);
// A local time in a custom date pattern (yyyy, MM, dd, HH, mm, ss, ...) with the current
// culture's digits.
std::string FormatLocalTime(const engine::DateTime& when, std::string_view pattern);

}  // namespace wp::import_text
