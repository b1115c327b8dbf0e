#pragma once
// The system's language for the length of a scope: LC_ALL, LC_MESSAGES and LANG as given (nullopt
// unsets one), the old values back at the end. The default, all three unset, asks for no
// language, so that tests do not follow the language of the machine they run on.

#include <optional>
#include <string>

#include "tests/engine/io/TestFolder.h"

namespace engine::testing {

struct SystemLanguage {
  std::optional<std::string> lcAll;
  std::optional<std::string> lcMessages;
  std::optional<std::string> lang;
};

class ScopedSystemLanguage {
 public:
  explicit ScopedSystemLanguage(const SystemLanguage& language = {})
      : all_("LC_ALL", language.lcAll), messages_("LC_MESSAGES", language.lcMessages), lang_("LANG", language.lang) {}

 private:
  ScopedEnv all_;
  ScopedEnv messages_;
  ScopedEnv lang_;
};

}  // namespace engine::testing
