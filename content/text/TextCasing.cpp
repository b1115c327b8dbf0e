#include "content/text/TextCasing.h"

#include "engine/text/Casing.h"
#include "engine/text/CodePoints.h"
#include "engine/text/Culture.h"

namespace wp {

std::string CapitalizeFirst(std::string_view text) {
  if (text.empty()) return std::string(text);
  std::u32string chars = engine::Text::CodePoints(text);
  chars.front() = engine::Text::ToUpper(chars.front(), engine::Culture::Current());
  return engine::Text::FromCodePoints(chars);
}

}  // namespace wp
