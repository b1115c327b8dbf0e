#pragma once
// The few text services the learning screens need, kept behind plain functions.
//
// The engine's text functions live in the namespace engine::Text, which clashes with the legacy
// label class engine::Text of the interface headers; no file may include both. The screens call
// these instead, and only TextTools.cpp includes the text headers.

#include <cstddef>
#include <string>
#include <string_view>

namespace wp::text {

// Unicode white space removed at both ends.
std::string Trim(std::string_view s);
// The characters (code points) of a UTF-8 text.
std::u32string Characters(std::string_view s);
// One character as UTF-8.
std::string FromCharacter(char32_t c);
// Number of characters.
std::size_t Length(std::string_view s);
bool IsWhiteSpace(char32_t c);
// Upper-cased with the rules of the current culture.
std::string ToUpperCurrent(std::string_view s);

}  // namespace wp::text
