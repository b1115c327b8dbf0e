#pragma once
// The language the system asks for, as the POSIX locale variables name it, and the available
// locale that fits it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/localization/Locale.h"

namespace engine {

// The first non-empty of LC_ALL, LC_MESSAGES and LANG (the POSIX order for the language of
// messages); nullopt when all three are unset or empty. Read on every call.
std::optional<std::string> SystemLocaleName();

// The index of the available locale that fits a POSIX locale name ("de_DE.UTF-8", "pt_BR",
// "sr_RS@latin"): the code of language and territory first ("pt-BR", letters compared without
// case), then the language alone ("pt"). The encoding and modifier are ignored. "C", "POSIX", an
// empty name and a name without a language of letters fit none.
std::optional<std::size_t> MatchSystemLocale(std::string_view posixName, const std::vector<Locale>& available);

}  // namespace engine
