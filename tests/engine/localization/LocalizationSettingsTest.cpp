#include "engine/localization/LocalizationSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "tests/engine/localization/LocalizationFixture.h"

namespace engine::testing {
namespace {

std::vector<std::string> Codes() {
  std::vector<std::string> codes;
  for (const auto& l : LocalizationSettings::availableLocales()) codes.push_back(l.code);
  return codes;
}

// ---- locales and the selection ----

TEST_F(LocalizationTest, LocalesComeInIndexOrderAndTheFirstIsTheDefault) {
  const auto init = LocalizationSettings::InitializationOperation();
  ASSERT_TRUE(init->isDone());
  EXPECT_EQ(init->status(), AsyncOperationStatus::Succeeded);
  EXPECT_EQ(Codes(), (std::vector<std::string>{"en", "es", "de"}));
  EXPECT_EQ(LocalizationSettings::availableLocales()[1].nativeName, "español");
  EXPECT_EQ(SelectedCode(), "en");
}

TEST_F(LocalizationTest, IndexEntriesThatCannotNameAFolderAreLeftOut) {
  Write("locales.json", R"({"locales": [
      {"code": "../en", "nativeName": "Outside"}, {"code": "", "nativeName": "Empty"},
      {"code": "fr"}, 7, {"code": "es", "nativeName": "español"},
      {"code": "es", "nativeName": "again"}, {"code": 7, "nativeName": "Number"},
      {"code": "it", "nativeName": {"text": "Italiano"}}, {"code": ["pt"], "nativeName": null},
      {"code": "de", "nativeName": "Deutsch"}]})");
  EXPECT_EQ(Codes(), (std::vector<std::string>{"es", "de"}));
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "left out"), 8);
}

TEST_F(LocalizationTest, WithoutAUsableIndexInitialisationFailsAndLookupsFail) {
  for (const char* index : {"", "{ not json", R"({"locales": []})", R"({"locales": {"code": "en"}})"}) {
    SCOPED_TRACE(index);
    LocalizationSettings::ReloadForTests();
    if (*index)
      Write("locales.json", index);
    else
      ASSERT_TRUE(File::Delete(Path::Combine(root, "assets/localization/locales.json")));
    EXPECT_EQ(LocalizationSettings::InitializationOperation()->status(), AsyncOperationStatus::Failed);
    EXPECT_TRUE(LocalizationSettings::availableLocales().empty());
    EXPECT_FALSE(LocalizationSettings::selectedLocale());
    EXPECT_FALSE(LocalizationSettings::GetLocalizedString("PackManager", "greeting"));
  }
  EXPECT_GE(h.log.Count(LogLevel::Error, "locale"), 4);
}

TEST_F(LocalizationTest, ChangedEventIsRaisedOncePerRealChange) {
  std::vector<std::string> seen;
  LocalizationSettings::selectedLocaleChanged().AddListener([&](const Locale& l) {
    seen.push_back(l.code + ":" + SelectedCode());  // the new selection is in place when raised
  });
  Select("de");
  Select("de");
  LocalizationSettings::SetSelectedLocale(Locale{"fr", "français"});
  Select("en");
  EXPECT_EQ(seen, (std::vector<std::string>{"de:de", "en:en"}));
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "'fr' is not available"), 1);
  EXPECT_EQ(SelectedCode(), "en");
}

TEST_F(LocalizationTest, SelectionSurvivesARestart) {
  Select("de");
  PlayerPrefs::ReloadForTests();  // drops everything not saved: the selection must have been saved
  LocalizationSettings::ReloadForTests();
  EXPECT_EQ(SelectedCode(), "de");
  EXPECT_EQ(PlayerPrefs::GetString(LocalizationSettings::kSelectedLocaleKey), "de");
}

TEST_F(LocalizationTest, AStoredCodeThatIsNotAvailableFallsBackToTheFirstLocale) {
  struct Case {
    const char* name;
    void (*store)();
  };
  const Case cases[] = {
      {"unknown code", [] { PlayerPrefs::SetString(LocalizationSettings::kSelectedLocaleKey, "fr"); }},
      {"empty code", [] { PlayerPrefs::SetString(LocalizationSettings::kSelectedLocaleKey, ""); }},
      {"not a text", [] { PlayerPrefs::SetInt(LocalizationSettings::kSelectedLocaleKey, 2); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    h.log.Clear();
    c.store();
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::ReloadForTests();
    LocalizationSettings::ReloadForTests();
    EXPECT_EQ(SelectedCode(), "en");
    EXPECT_EQ(h.log.Count(LogLevel::Warning, "stored locale"), 1);
    EXPECT_EQ(LocalizationSettings::GetLocalizedString("PackManager", "greeting"), "Hello");
  }
}

// ---- the system's language ----

TEST_F(LocalizationTest, WithoutAStoredChoiceTheSystemsLanguageIsFollowedInPosixOrder) {
  using L = SystemLanguage;
  const std::string threeLocales = R"({"locales": [
      {"code": "en", "nativeName": "English"}, {"code": "es", "nativeName": "español"},
      {"code": "de", "nativeName": "Deutsch"}]})";
  const std::string portuguese = R"({"locales": [
      {"code": "en", "nativeName": "English"}, {"code": "pt", "nativeName": "português"},
      {"code": "PT-br", "nativeName": "português do Brasil"}]})";
  const std::string portugalOnly = R"({"locales": [
      {"code": "en", "nativeName": "English"}, {"code": "pt", "nativeName": "português"}]})";
  struct Case {
    SystemLanguage system;
    const std::string* index;
    const char* selected;
  };
  const Case cases[] = {
      {L{std::nullopt, std::nullopt, "de_DE.UTF-8"}, &threeLocales, "de"},
      {L{"es_ES.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8"}, &threeLocales, "es"},
      {L{std::nullopt, "de_AT", "es_ES.UTF-8"}, &threeLocales, "de"},
      {L{"", "", "es"}, &threeLocales, "es"},                      // empty counts as unset
      {L{"C", std::nullopt, "de_DE.UTF-8"}, &threeLocales, "en"},  // C asks for no language
      {L{std::nullopt, "POSIX", "de_DE.UTF-8"}, &threeLocales, "en"},
      {L{std::nullopt, std::nullopt, "C.UTF-8"}, &threeLocales, "en"},
      {L{}, &threeLocales, "en"},
      {L{std::nullopt, std::nullopt, "fr_FR.UTF-8"}, &threeLocales, "en"},  // not offered
      {L{std::nullopt, std::nullopt, "de_DE@euro"}, &threeLocales, "de"},
      {L{std::nullopt, std::nullopt, "../de"}, &threeLocales, "en"},
      {L{std::nullopt, std::nullopt, "pt_BR.UTF-8"}, &portuguese, "PT-br"},
      {L{std::nullopt, std::nullopt, "pt_PT.UTF-8"}, &portuguese, "pt"},
      {L{std::nullopt, std::nullopt, "pt_BR"}, &portugalOnly, "pt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system.lcAll.value_or("-") + " " + c.system.lcMessages.value_or("-") + " " +
                 c.system.lang.value_or("-") + " -> " + c.selected);
    ScopedSystemLanguage system(c.system);
    Write("locales.json", *c.index);
    LocalizationSettings::ReloadForTests();
    EXPECT_EQ(SelectedCode(), c.selected);
    EXPECT_FALSE(PlayerPrefs::HasKey(LocalizationSettings::kSelectedLocaleKey)) << "the system's choice is not stored";
  }
}

TEST_F(LocalizationTest, AStoredChoiceWinsOverTheSystemsLanguageAndAnUnavailableOneGivesWayToIt) {
  ScopedSystemLanguage system({std::nullopt, std::nullopt, "de_DE.UTF-8"});
  EXPECT_EQ(SelectedCode(), "de");
  EXPECT_EQ(LocalizationSettings::GetLocalizedString("PackManager", "greeting"), std::nullopt)
      << "the fixture's German has no table";

  Select("es");
  PlayerPrefs::ReloadForTests();
  LocalizationSettings::ReloadForTests();
  EXPECT_EQ(SelectedCode(), "es");
  EXPECT_EQ(LocalizationSettings::GetLocalizedString("PackManager", "greeting"), "Hola");

  PlayerPrefs::SetString(LocalizationSettings::kSelectedLocaleKey, "fr");
  ASSERT_TRUE(PlayerPrefs::Save());
  LocalizationSettings::ReloadForTests();
  h.log.Clear();
  EXPECT_EQ(SelectedCode(), "de");
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "stored locale 'fr'"), 1);
}

// ---- lookups ----

TEST_F(LocalizationTest, LookupFindsTheSelectedLocalesTextOrReportsItMissing) {
  Write("en/Broken.json", "{ \"greeting\": ");
  Write("en/List.json", R"(["greeting"])");
  Write("en/Mixed.json", R"({"greeting": "Hi", "count": 3})");
  Write("secret.json", R"({"greeting": "outside"})");
  struct Case {
    const char* locale;
    const char* table;
    const char* key;
    std::optional<std::string> text;
    const char* warning;
  };
  const Case cases[] = {
      {"en", "PackManager", "greeting", "Hello", nullptr},
      {"es", "PackManager", "greeting", "Hola", nullptr},
      {"es", "PackManager", "farewell", std::nullopt, "no entry 'farewell'"},  // no fallback to en
      {"de", "PackManager", "greeting", std::nullopt, "no table 'PackManager'"},
      {"en", "Missing", "greeting", std::nullopt, "no table 'Missing'"},
      {"en", "Broken", "greeting", std::nullopt, "not valid JSON"},
      {"en", "List", "greeting", std::nullopt, "not a table of texts"},
      {"en", "Mixed", "greeting", "Hi", "'count'"},
      {"en", "Mixed", "count", std::nullopt, "no entry 'count'"},
      {"en", "../secret", "greeting", std::nullopt, "not a table name"},
      {"en", "PackManager", "", std::nullopt, "without a table or key"},
      {"en", "", "greeting", std::nullopt, "without a table or key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.table + "/" + c.key);
    LocalizationSettings::ReloadForTests();
    Select(c.locale);
    h.log.Clear();
    EXPECT_EQ(LocalizationSettings::GetLocalizedString(c.table, c.key), c.text);
    if (c.warning)
      EXPECT_EQ(h.log.Count(LogLevel::Warning, c.warning), 1) << h.log.Dump();
    else
      EXPECT_EQ(h.log.Count(LogLevel::Warning), 0) << h.log.Dump();
  }
}

TEST_F(LocalizationTest, AsyncLookupCompletesOnceOnTheNextFrameWithTheTextOfItsRequestTime) {
  auto found = LocalizedString{"PackManager", "greeting"}.GetLocalizedStringAsync();
  auto missing = LocalizedString{"PackManager", "nowhere"}.GetLocalizedStringAsync();
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "no entry 'nowhere'"), 1);
  Select("es");  // after the request: does not change its answer

  int completions = 0;
  found->completed.AddListener([&](const LocalizedStringOperation& op) {
    ++completions;
    EXPECT_EQ(&op, found.get());
  });
  EXPECT_FALSE(found->isDone());
  EXPECT_EQ(found->status(), AsyncOperationStatus::None);
  EXPECT_EQ(found->result(), "");

  h.Step();
  ASSERT_TRUE(found->isDone());
  ASSERT_TRUE(missing->isDone());
  EXPECT_EQ(found->status(), AsyncOperationStatus::Succeeded);
  EXPECT_EQ(found->result(), "Hello");
  EXPECT_EQ(missing->status(), AsyncOperationStatus::Failed);
  EXPECT_EQ(missing->result(), "");
  h.Step(3);
  EXPECT_EQ(completions, 1);
}

class Waiter : public Behaviour {
 public:
  std::vector<std::string> got;
  Coroutine Run() {
    co_await LocalizationSettings::InitializationOperation();
    auto op = LocalizedString{"PackManager", "greeting"}.GetLocalizedStringAsync();
    co_await op;
    got.push_back(op->status() == AsyncOperationStatus::Succeeded ? op->result() : "failed");
  }
};

TEST_F(LocalizationTest, ACoroutineCanWaitForInitialisationAndALookup) {
  Select("es");
  auto* waiter = GameObject::Create("waiter")->AddComponent<Waiter>();
  waiter->StartCoroutine(waiter->Run());
  h.Step(4);
  EXPECT_EQ(waiter->got, (std::vector<std::string>{"Hola"}));
}

// ---- the shipped tables ----

// Every shipped locale carries the same keys as the default one, none of them empty, so that no
// text of the pack manager goes missing when the user picks another language.
class ShippedTables : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    Application::SetPaths({root + "/data", root + "/cache", root + "/config", WP_ASSETS_DIR});
    LocalizationSettings::ReloadForTests();
  }
  void TearDown() override {
    LocalizationSettings::ReloadForTests();
    TempFolderTest::TearDown();
  }
  static std::set<std::string> Keys(const std::string& code) {
    const auto text = File::ReadAllText(std::string(WP_ASSETS_DIR) + "/localization/" + code + "/PackManager.json");
    std::set<std::string> out;
    if (!text) return out;
    const auto json = nlohmann::json::parse(*text);
    for (const auto& [key, value] : json.items()) out.insert(key);
    return out;
  }
  ScopedSystemLanguage systemLanguage;
  testkit::Harness h;
};

TEST_F(ShippedTables, EveryLocaleHasEveryKeyOfTheDefaultLocale) {
  const auto& locales = LocalizationSettings::availableLocales();
  ASSERT_EQ(locales.size(), 3u);
  EXPECT_EQ(locales.front().code, "en");
  const auto reference = Keys("en");
  ASSERT_FALSE(reference.empty());
  for (const auto& locale : locales) {
    SCOPED_TRACE(locale.code);
    EXPECT_EQ(Keys(locale.code), reference);
    LocalizationSettings::SetSelectedLocale(locale);
    for (const auto& key : reference) {
      const auto text = LocalizationSettings::GetLocalizedString("PackManager", key);
      EXPECT_TRUE(text && !text->empty()) << key;
    }
  }
  EXPECT_EQ(h.log.Count(LogLevel::Warning), 0) << h.log.Dump();
}

}  // namespace
}  // namespace engine::testing
