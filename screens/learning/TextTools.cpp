#include "screens/learning/TextTools.h"

#include "engine/text/Text.h"

namespace wp::text {

std::string Trim(std::string_view s) { return engine::Text::Trim(s); }
std::u32string Characters(std::string_view s) { return engine::Text::CodePoints(s); }
std::string FromCharacter(char32_t c) { return engine::Text::FromCodePoint(c); }
std::size_t Length(std::string_view s) { return engine::Text::Length(s); }
bool IsWhiteSpace(char32_t c) { return engine::Text::IsWhiteSpace(c); }
std::string ToUpperCurrent(std::string_view s) { return engine::Text::ToUpper(s, engine::Culture::Current()); }

}  // namespace wp::text
