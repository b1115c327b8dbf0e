/*
 * Tests the language choice on the start screen, from the names and flags in the dropdown to the
 * stored selection and the texts that follow it. The tests prepare the stored preference or the
 * system language first and open the scene afterwards, because the scene takes its initial
 * language from them. Picks then go through the dropdown or the static SetLocale, and the results
 * are read from LocalizationSettings, PlayerPrefs and the labels.
 */
#include "screens/start/LanguageSelector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/PlayerPrefs.h"
#include "engine/text/Culture.h"
#include "screens/start/LocaleDisplayName.h"
#include "tests/screens/start/StartSceneFixture.h"

using namespace engine;
using namespace wp;
using start_testing::StartSceneTest;

namespace {

using LanguageSelectorTest = StartSceneTest;

// Only the first character changes, so "iNVERTED" becomes "INVERTED", and it may be longer than
// one byte, as in Greek. The Turkish culture turns i into a dotted capital. An empty name falls
// back to the locale's code, which stays in lower case.
TEST(LocaleDisplayNameTest, TheFirstLetterIsCapitalisedUnderTheCurrentCultureAndTheRestKept) {
  struct Case {
    const char* culture;
    Locale locale;
    const char* shown;
  };
  for (const Case& c : {Case{"en-US", {"es", "español"}, "Español"}, Case{"en-US", {"de", "Deutsch"}, "Deutsch"},
                        Case{"en-US", {"el", "ελληνικά"}, "Ελληνικά"}, Case{"en-US", {"xx", "iNVERTED"}, "INVERTED"},
                        Case{"tr-TR", {"tr", "istanbulca"}, "İstanbulca"}, Case{"en-US", {"xx", ""}, "xx"}}) {
    SCOPED_TRACE(c.shown);
    Culture::SetCurrent(c.culture);
    EXPECT_EQ(LocaleDisplayName(c.locale), c.shown);
  }
  // The current culture outlives this test, so it is set back to the environment's.
  Culture::SetCurrent(Culture::FromEnvironment());
}

TEST_F(LanguageSelectorTest, ListsEveryLocaleWithItsFlagAndMarksTheSelectedOne) {
  PlayerPrefs::SetString(LocalizationSettings::kSelectedLocaleKey, "es");
  ASSERT_TRUE(PlayerPrefs::Save());
  OpenStartScene();

  LanguageSelector& selector = *screens.languageSelector;
  const auto& options = selector.dropdown->options();
  ASSERT_EQ(options.size(), 3u);
  EXPECT_EQ(options[0].text, "English");
  EXPECT_EQ(options[1].text, "Español");
  EXPECT_EQ(options[2].text, "Deutsch");
  // Each of the three languages shows its own flag; a language without one would show the globe.
  ASSERT_NE(selector.otherLocaleFlag, nullptr) << "the flag pictures ship with the assets";
  for (std::size_t i = 0; i < options.size(); ++i) {
    ASSERT_NE(options[i].image, nullptr) << options[i].text;
    EXPECT_NE(options[i].image, selector.otherLocaleFlag) << options[i].text;
    // Compares each flag with those before it, so two languages sharing one picture would fail.
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(options[i].image, options[j].image) << options[i].text;
  }
  EXPECT_EQ(selector.FlagFor("fr"), selector.otherLocaleFlag);
  EXPECT_EQ(selector.dropdown->value(), 1);
}

TEST_F(LanguageSelectorTest, PickingAnEntrySelectsItsLocaleAndTheSameOneAgainRaisesNothing) {
  OpenStartScene();
  TextDropdown& dropdown = *screens.languageSelector->dropdown;
  ASSERT_EQ(dropdown.value(), 0) << "without a stored choice the first locale is in use";
  int changes = 0;
  LocalizationSettings::selectedLocaleChanged().AddListener(screens.languageSelector,
                                                            [&](const Locale&) { ++changes; });

  dropdown.SetValue(2);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(LocalizationSettings::selectedLocale()->code, "de");
  // Reading the value back after a reload shows that the pick was written to storage and not just
  // kept in memory.
  PlayerPrefs::ReloadForTests();
  EXPECT_EQ(PlayerPrefs::GetString(LocalizationSettings::kSelectedLocaleKey), "de");

  dropdown.SetValue(2);
  // Goes to the selector directly, so the repeated choice is also tested without the dropdown,
  // whose value is already 2.
  LanguageSelector::SetLocale(2);
  EXPECT_EQ(changes, 1);

  // The screen's own texts follow the new language.
  h.Step(2);
  EXPECT_EQ(screens.packManager->packDropdown->options().at(0).text, "Keine Pakete installiert");

  // With three locales the valid indices are 0 to 2. Any other leaves the selection as it was and
  // logs a warning.
  LanguageSelector::SetLocale(7);
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "no language at index 7"), 1);
  EXPECT_EQ(LocalizationSettings::selectedLocale()->code, "de");
}

// The index of a language in the shipped list, as the assets hold it.
int ShippedIndexOf(const std::string& code) {
  std::ifstream in(std::string(WP_ASSETS_DIR) + "/localization/locales.json");
  // With exceptions turned off, a missing or malformed file yields a discarded value that is not
  // an object, so the function returns -1 just as it does for an unknown code. Callers must check
  // for that before using the index.
  const nlohmann::json index = nlohmann::json::parse(in, nullptr, false);
  if (!index.is_object() || !index.contains("locales")) return -1;
  for (std::size_t i = 0; i < index["locales"].size(); ++i) {
    if (index["locales"][i].value("code", "") == code) return static_cast<int>(i);
  }
  return -1;
}

// Every text the start scene's labels show, visible or not.
std::vector<std::string> SceneTexts() {
  std::vector<std::string> texts;
  for (GameObject* root : World::Get().roots()) {
    for (TextBase* label : root->GetComponentsInChildren<TextBase>(true)) texts.push_back(label->text);
  }
  return texts;
}

TEST_F(LanguageSelectorTest, TheFirstStartSpeaksTheSystemsLanguageUntilTheUserPicksOne) {
  const int german = ShippedIndexOf("de");
  const int english = ShippedIndexOf("en");
  ASSERT_GE(german, 0);
  ASSERT_GE(english, 0);
  engine::testing::ScopedSystemLanguage system({std::nullopt, std::nullopt, "de_DE.UTF-8"});
  OpenStartScene();

  EXPECT_EQ(screens.languageSelector->dropdown->value(), german);
  const std::vector<std::string> texts = SceneTexts();
  // The English text must also be absent, so a label left untranslated fails even if the German
  // text appears elsewhere.
  for (const char* key : {"title-installed", "title-available", "button-refresh", "label-language", "subtitle"}) {
    SCOPED_TRACE(key);
    EXPECT_NE(std::find(texts.begin(), texts.end(), start_testing::TableText("de", key)), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), start_testing::TableText("en", key)), texts.end());
  }
  EXPECT_EQ(screens.packManager->packDropdown->options().at(0).text, start_testing::TableText("de", "no-packs"));

  // The user's pick is stored and wins at the next start, though the system still asks for German.
  screens.languageSelector->dropdown->SetValue(english);
  // The two reloads stand in for a new start of the program, so the English choice can only come
  // from what was stored. The system language object is still in scope and keeps asking for
  // German.
  PlayerPrefs::ReloadForTests();
  LocalizationSettings::ReloadForTests();
  OpenStartScene();
  EXPECT_EQ(screens.languageSelector->dropdown->value(), english);
  EXPECT_EQ(screens.packManager->packDropdown->options().at(0).text, start_testing::TableText("en", "no-packs"));
}

}  // namespace
