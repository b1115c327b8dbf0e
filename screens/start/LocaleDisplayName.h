#pragma once
// The label of a locale in the language drop-down. Kept apart from the interface headers: the
// casing functions live in a namespace whose name the legacy label class also uses.

#include <string>

#include "engine/localization/Locale.h"

namespace wp {

// The native name with its first character upper-cased under the current culture and the rest
// unchanged ("español" -> "Español"); the code, with a warning, when the native name is empty.
std::string LocaleDisplayName(const engine::Locale& locale);

}  // namespace wp
