#include "screens/start/LanguageSelector.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/io/PlayerPrefs.h"
#include "engine/text/Culture.h"
#include "screens/start/LocaleDisplayName.h"
#include "tests/screens/start/StartSceneFixture.h"

using namespace engine;
using namespace wp;
using start_testing::StartSceneTest;

namespace {

using LanguageSelectorTest = StartSceneTest;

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
  PlayerPrefs::ReloadForTests();
  EXPECT_EQ(PlayerPrefs::GetString(LocalizationSettings::kSelectedLocaleKey), "de");

  dropdown.SetValue(2);
  LanguageSelector::SetLocale(2);
  EXPECT_EQ(changes, 1);

  // The screen's own texts follow the new language.
  h.Step(2);
  EXPECT_EQ(screens.packManager->packDropdown->options().at(0).text, "Keine Pakete installiert");

  LanguageSelector::SetLocale(7);
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "no language at index 7"), 1);
  EXPECT_EQ(LocalizationSettings::selectedLocale()->code, "de");
}

}  // namespace
