/*
 * Decodes the native name into code points before upper-casing, so that a first letter of several
 * bytes changes as a whole, then encodes the name again.
 */
#include "screens/start/LocaleDisplayName.h"

#include "engine/io/Log.h"
#include "engine/text/Casing.h"
#include "engine/text/CodePoints.h"
#include "engine/text/Culture.h"

namespace wp {

std::string LocaleDisplayName(const engine::Locale& locale) {
  std::u32string name = engine::intl::CodePoints(locale.nativeName);
  if (name.empty()) {
    engine::Debug::LogWarning("Language selector: the locale \"" + locale.code + "\" has no native name.");
    return locale.code;
  }
  name[0] = engine::intl::ToUpper(name[0], engine::Culture::Current());
  return engine::intl::FromCodePoints(name);
}

}  // namespace wp
