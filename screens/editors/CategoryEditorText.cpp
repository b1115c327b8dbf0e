#include "screens/editors/CategoryEditorText.h"

#include "engine/text/Text.h"

namespace wp::editor_text {

std::string ToLowerCurrent(std::string_view s) {
  return engine::Text::ToLowerSimple(s, engine::Culture::Current());
}

std::string ToUpperCurrent(std::string_view s) {
  return engine::Text::ToUpperSimple(s, engine::Culture::Current());
}

std::string TrimStart(std::string_view s) { return engine::Text::TrimStart(s); }

std::string FromCharacter(char32_t c) { return engine::Text::FromCodePoint(c); }

int CompareOrdinalIgnoreCase(std::string_view a, std::string_view b) {
  return engine::Text::CompareOrdinalIgnoreCase(a, b);
}

}  // namespace wp::editor_text
