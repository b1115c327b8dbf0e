#pragma once
// A fresh world, a temporary folder for the application's paths and a small set of locale tables:
//   en  PackManager {greeting, farewell}
//   es  PackManager {greeting}           (farewell missing)
//   de  no table at all

#include <gtest/gtest.h>

#include <string>

#include "engine/io/Files.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/localization/LocalizationSettings.h"
#include "tests/engine/io/TestFolder.h"
#include "tests/engine/localization/ScopedSystemLanguage.h"
#include "tests/support/engine/core/Harness.h"

namespace engine::testing {

class LocalizationTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    LocalizationSettings::ReloadForTests();
    Write("locales.json", R"({"locales": [
        {"code": "en", "nativeName": "English"},
        {"code": "es", "nativeName": "español"},
        {"code": "de", "nativeName": "Deutsch"}]})");
    Write("en/PackManager.json", R"({"greeting": "Hello", "farewell": "Goodbye"})");
    Write("es/PackManager.json", R"({"greeting": "Hola"})");
  }
  void TearDown() override {
    LocalizationSettings::ReloadForTests();
    TempFolderTest::TearDown();
  }

  // Writes a file under the assets' localization folder (the next first use reads it).
  void Write(const std::string& relative, const std::string& text) {
    const std::string path = Path::Combine(root, "assets/localization", relative);
    ASSERT_TRUE(Directory::CreateDirectory(Path::GetDirectoryName(path)));
    ASSERT_TRUE(File::WriteAllText(path, text));
  }
  static void Select(const std::string& code) {
    const auto locale = LocalizationSettings::GetLocale(code);
    ASSERT_TRUE(locale) << code;
    LocalizationSettings::SetSelectedLocale(*locale);
  }
  static std::string SelectedCode() {
    const auto locale = LocalizationSettings::selectedLocale();
    return locale ? locale->code : "<none>";
  }

  ScopedSystemLanguage systemLanguage;  // none: the tests choose
  testkit::Harness h;
};

}  // namespace engine::testing
