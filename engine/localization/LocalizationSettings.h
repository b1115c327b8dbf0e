#pragma once
// The available locales, the selected locale and the string tables.
//
// Tables live in the assets folder (Application::assetsPath()):
//   localization/locales.json          {"locales": [{"code": "en", "nativeName": "English"}, ...]}
//                                      the available locales in the order the user sees them; the
//                                      first one is the default
//   localization/<code>/<table>.json   {"<key>": "<text>", ...} one table of one locale
// A locale code and a table name must each be one plain file name; an index entry that breaks
// this (or repeats a code) is left out with a warning. A table file is read on its first lookup
// and kept; a damaged one is logged and counts as missing.
//
// Everything is read on first use, synchronously, so the initialisation operation is already done
// when it is handed out; coroutines may still wait on it. The selected locale is kept in
// PlayerPrefs under kSelectedLocaleKey and restored on first use. Until the user has chosen one (no
// stored code, or one that is not available) the locale that fits the system's language is
// selected (SystemLocale.h), else the first; that choice is not stored, so it follows the system
// until the user picks a language. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/localization/Locale.h"
#include "engine/localization/LocalizedString.h"

namespace engine {

class LocalizationInitOperation {
 public:
  explicit LocalizationInitOperation(AsyncOperationStatus status) : status_(status) {}
  bool isDone() const { return true; }
  // Failed when no locale could be read from the index (logged as an error).
  AsyncOperationStatus status() const { return status_; }

 private:
  AsyncOperationStatus status_;
};

class LocalizationSettings {
 public:
  static constexpr const char* kSelectedLocaleKey = "localization.selectedLocale";

  static std::shared_ptr<const LocalizationInitOperation> InitializationOperation();

  // In the index's order; empty when the index is missing or damaged.
  static const std::vector<Locale>& availableLocales();
  static std::optional<Locale> GetLocale(const std::string& code);

  // nullopt only when no locale is available.
  static std::optional<Locale> selectedLocale();
  // Selects an available locale (matched by code), stores its code and saves the preferences, then
  // raises selectedLocaleChanged. Selecting the locale already selected does nothing; a locale
  // that is not available is refused with a warning.
  static void SetSelectedLocale(const Locale& locale);

  // Raised once per real change of the selected locale, with the new locale, after it is stored.
  static Event<const Locale&>& selectedLocaleChanged();

  // String lookups in the selected locale; see LocalizedString.h.
  static std::shared_ptr<LocalizedStringOperation> GetLocalizedStringAsync(const std::string& table,
                                                                           const std::string& key);
  static std::optional<std::string> GetLocalizedString(const std::string& table, const std::string& key);

  // Forgets everything read, the selection and the change handlers, as a restart does: the next
  // call reads the assets and the preferences again.
  static void ReloadForTests();
};

}  // namespace engine
