#pragma once
// A culture names the language rules used for casing, comparison and number and date text.
//
// The name is a BCP 47 language tag such as "tr-TR" or "en-US"; the invariant culture has the
// empty name and follows the language-neutral Unicode rules (root collation, "1.5", i <-> I).
// Cultures are plain values: copying one is copying its name.

#include <string>
#include <string_view>

namespace engine {

class Culture {
 public:
  // The invariant culture.
  Culture() = default;

  // Accepts a BCP 47 tag ("tr-TR") or a POSIX locale name ("tr_TR.UTF-8", "de_DE@euro"); the
  // encoding and modifier parts of a POSIX name are dropped. "C" and "POSIX" mean the invariant
  // culture. A name that is not a well-formed tag is logged as a warning and gives the invariant
  // culture. A well-formed tag of a language without data of its own is kept; its rules fall back
  // to the invariant ones.
  explicit Culture(std::string_view name);

  static Culture Invariant() { return Culture(); }

  // The culture of the application: the one given to SetCurrent, else FromEnvironment() as read
  // on the first call.
  static Culture Current();
  // WORDPACKS_CULTURE, else the first non-empty of LC_ALL, LC_MESSAGES and LANG; none set, "C" or
  // "POSIX" give the invariant culture (the C locale asks for no language).
  static Culture FromEnvironment();
  // Replaces the current culture (the application's language setting, tests). Main thread only.
  static void SetCurrent(std::string_view name);
  static void SetCurrent(const Culture& culture);

  // The canonical tag ("tr-TR"); empty for the invariant culture.
  const std::string& name() const { return name_; }
  // The language subtag ("tr"); empty for the invariant culture.
  std::string language() const;
  bool IsInvariant() const { return name_.empty(); }

  friend bool operator==(const Culture&, const Culture&) = default;

 private:
  std::string name_;
};

}  // namespace engine
