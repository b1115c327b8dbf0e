#include "engine/text/Culture.h"

#include <cstdlib>
#include <optional>

#include <unicode/locid.h>

#include "engine/io/Log.h"
#include "engine/text/IcuSupport.h"

namespace engine {
namespace {

// "tr_TR.UTF-8@euro" -> "tr-TR"; "C" and "POSIX" -> "".
std::string TagFromName(std::string_view name) {
  std::string tag(name.substr(0, name.find_first_of(".@")));
  if (tag == "C" || tag == "POSIX") return {};
  for (char& c : tag) {
    if (c == '_') c = '-';
  }
  return tag;
}

std::optional<Culture>& CurrentSlot() {
  static std::optional<Culture> current;
  return current;
}

}  // namespace

Culture Culture::FromEnvironment() {
  if (const char* own = std::getenv("WORDPACKS_CULTURE"); own != nullptr && *own != '\0') return Culture(own);
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return Culture(value);
  }
  return Culture();
}

Culture::Culture(std::string_view name) {
  const std::string tag = TagFromName(name);
  if (tag.empty()) return;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
  std::string canonical = U_SUCCESS(status) ? locale.toLanguageTag<std::string>(status) : std::string();
  if (U_FAILURE(status) || canonical.empty()) {
    Debug::LogWarning("Culture: '" + std::string(name) + "' is not a language tag; using the invariant culture");
    return;
  }
  if (canonical != "und") name_ = std::move(canonical);
}

Culture Culture::Current() {
  auto& current = CurrentSlot();
  if (!current) current = FromEnvironment();
  return *current;
}

void Culture::SetCurrent(std::string_view name) { CurrentSlot() = Culture(name); }

void Culture::SetCurrent(const Culture& culture) { CurrentSlot() = culture; }

std::string Culture::language() const { return name_.substr(0, name_.find('-')); }

namespace text_detail {

icu::Locale IcuLocale(const Culture& culture) {
  if (culture.IsInvariant()) return icu::Locale::getRoot();
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale = icu::Locale::forLanguageTag(culture.name(), status);
  return U_SUCCESS(status) ? locale : icu::Locale::getRoot();
}

}  // namespace text_detail
}  // namespace engine
