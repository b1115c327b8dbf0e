#include "engine/localization/SystemLocale.h"

#include <cstdlib>

namespace engine {
namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Equal letters without case; '-' and '_' count as the same separator.
bool SameCode(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] == '_' ? '-' : Lower(a[i]);
    const char y = b[i] == '_' ? '-' : Lower(b[i]);
    if (x != y) return false;
  }
  return true;
}

std::optional<std::size_t> FindCode(std::string_view code, const std::vector<Locale>& available) {
  for (std::size_t i = 0; i < available.size(); ++i) {
    if (SameCode(available[i].code, code)) return i;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> SystemLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return std::string(value);
  }
  return std::nullopt;
}

std::optional<std::size_t> MatchSystemLocale(std::string_view posixName, const std::vector<Locale>& available) {
  // language[_territory][.codeset][@modifier]
  const std::string_view name = posixName.substr(0, posixName.find_first_of(".@"));
  if (name == "C" || name == "POSIX") return std::nullopt;
  const std::size_t separator = name.find_first_of("_-");
  const std::string_view language = name.substr(0, separator);
  if (language.empty()) return std::nullopt;
  for (char c : language) {
    if (!IsAsciiLetter(c)) return std::nullopt;
  }
  if (separator != std::string_view::npos && separator + 1 < name.size()) {
    if (auto index = FindCode(name, available)) return index;
  }
  return FindCode(language, available);
}

}  // namespace engine
