#include "screens/editors/MediaImportText.h"

#include "engine/text/Text.h"

namespace wp::import_text {

std::string ToLowerCurrent(std::string_view s) {
  return engine::Text::ToLowerSimple(s, engine::Culture::Current());
}

std::string ToUpperCurrent(std::string_view s) {
  return engine::Text::ToUpperSimple(s, engine::Culture::Current());
}

char32_t ToLowerCurrent(char32_t c) { return engine::Text::ToLower(c, engine::Culture::Current()); }

std::string TrimStart(std::string_view s) { return engine::Text::TrimStart(s); }

std::u32string Characters(std::string_view s) { return engine::Text::CodePoints(s); }

std::string FromCharacter(char32_t c) { return engine::Text::FromCodePoint(c); }

bool IsWhiteSpace(char32_t c) { return engine::Text::IsWhiteSpace(c); }

std::string FirstCharacter(std::string_view s) { return engine::Text::Substring(s, 0, 1); }

std::string FormatLocalTime(const engine::DateTime& when, std::string_view pattern) {
  return engine::Text::FormatDateTime(when, pattern, engine::Culture::Current());
}

}  // namespace wp::import_text
