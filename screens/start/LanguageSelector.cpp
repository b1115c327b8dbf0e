/*
 * Fills the language drop-down from the available locales and turns a picked entry back into a
 * locale. BuildLanguageListRoutine adds one option per locale in list order, so an option's index
 * is also the locale's index, which SetLocale relies on when it reads the list again.
 */
#include "screens/start/LanguageSelector.h"

#include <vector>

#include "engine/io/Log.h"
#include "engine/localization/LocalizationSettings.h"
#include "screens/start/LocaleDisplayName.h"

namespace wp {

std::shared_ptr<engine::Sprite> LanguageSelector::FlagFor(std::string_view code) const {
  const auto it = localeFlags.find(code);
  // An entry with a null sprite counts as no entry and also gives otherLocaleFlag.
  return it != localeFlags.end() && it->second ? it->second : otherLocaleFlag;
}

engine::Coroutine LanguageSelector::BuildLanguageListRoutine() {
  co_await engine::LocalizationSettings::InitializationOperation();

  engine::TextDropdown* list = dropdown.Get();
  if (list == nullptr) {
    engine::Debug::LogError("Language selector: the drop-down is not set.");
    co_return;
  }
  const std::vector<engine::Locale>& locales = engine::LocalizationSettings::availableLocales();
  const std::optional<engine::Locale> selected = engine::LocalizationSettings::selectedLocale();
  std::vector<engine::OptionData> options;
  options.reserve(locales.size());
  int selectedIndex = 0;
  for (std::size_t i = 0; i < locales.size(); ++i) {
    const engine::Locale& locale = locales[i];
    engine::OptionData option;
    option.text = LocaleDisplayName(locale);
    option.image = FlagFor(locale.code);
    option.color = engine::Color::white();
    options.push_back(std::move(option));
    if (selected && *selected == locale) selectedIndex = static_cast<int>(i);
  }
  list->ClearOptions();
  list->AddOptions(options);
  list->SetValue(selectedIndex);
  list->RefreshShownValue();
  // Added last, after SetValue, so that choosing the initial entry does not call SetLocale through
  // this listener.
  list->onValueChanged.AddListener(this, [](int index) { SetLocale(index); });
}

void LanguageSelector::SetLocale(int index) {
  const std::vector<engine::Locale>& locales = engine::LocalizationSettings::availableLocales();
  // Tested while still signed, since the cast below would turn -1 into a huge index.
  if (index < 0 || index >= static_cast<int>(locales.size())) {
    engine::Debug::LogWarning("Language selector: there is no language at index " + std::to_string(index) + ".");
    return;
  }
  engine::LocalizationSettings::SetSelectedLocale(locales[static_cast<std::size_t>(index)]);
}

}  // namespace wp
