#pragma once
// The text services of the category and media-item editors and their pop-ups, behind plain
// functions: the engine's text namespace engine::Text clashes with the legacy label class of the
// interface headers, so only CategoryEditorText.cpp includes the text headers.
//
// Casing keeps one character per character (the simple mappings of the current culture), so an
// upper-cased letter option lower-cases back to the letter's name.

#include <string>
#include <string_view>

namespace wp::editor_text {

std::string ToLowerCurrent(std::string_view s);
std::string ToUpperCurrent(std::string_view s);
// Unicode white space removed at the start only.
std::string TrimStart(std::string_view s);
std::string FromCharacter(char32_t c);
// Code point order after simple case folding of each character: < 0, 0, > 0.
int CompareOrdinalIgnoreCase(std::string_view a, std::string_view b);

}  // namespace wp::editor_text
