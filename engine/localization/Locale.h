#pragma once
// A language the application's own texts can be shown in.

#include <string>

namespace engine {

struct Locale {
  // Short language code, also the name of the locale's table folder: "en", "es", "de".
  std::string code;
  // The language's name in that language, as the language writes it ("English", "español").
  std::string nativeName;

  // Codes are unique among the available locales, so the code is the locale's identity.
  friend bool operator==(const Locale& a, const Locale& b) { return a.code == b.code; }
};

}  // namespace engine
