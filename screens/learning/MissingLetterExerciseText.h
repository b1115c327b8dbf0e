#pragma once
// Text services of the missing-letter exercise, behind plain functions: the engine's text
// namespace (engine::Text) clashes with the legacy label class of the interface headers, so only
// MissingLetterExerciseText.cpp includes the text headers.
//
// Casing here keeps lengths (one character to one character), because the exercise works on
// indices into the word.

#include <string>
#include <string_view>

namespace wp::exercise_text {

// The characters (code points) of a UTF-8 text, and back.
std::u32string Characters(std::string_view s);
std::string FromCharacters(std::u32string_view characters);
std::string FromCharacter(char32_t c);

// Lower- and upper-casing with the rules of the current culture, one character to one.
std::string ToLowerCurrent(std::string_view s);
char32_t ToLowerCurrent(char32_t c);
char32_t ToUpperCurrent(char32_t c);

// Unicode white space removed at the end.
std::string TrimEnd(std::string_view s);

}  // namespace wp::exercise_text
