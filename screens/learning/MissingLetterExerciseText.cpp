#include "screens/learning/MissingLetterExerciseText.h"

#include "engine/text/Text.h"

namespace wp::exercise_text {

std::u32string Characters(std::string_view s) { return engine::Text::CodePoints(s); }
std::string FromCharacters(std::u32string_view characters) { return engine::Text::FromCodePoints(characters); }
std::string FromCharacter(char32_t c) { return engine::Text::FromCodePoint(c); }

std::string ToLowerCurrent(std::string_view s) {
  return engine::Text::ToLowerSimple(s, engine::Culture::Current());
}
char32_t ToLowerCurrent(char32_t c) { return engine::Text::ToLower(c, engine::Culture::Current()); }
char32_t ToUpperCurrent(char32_t c) { return engine::Text::ToUpper(c, engine::Culture::Current()); }

std::string TrimEnd(std::string_view s) { return engine::Text::TrimEnd(s); }

}  // namespace wp::exercise_text
