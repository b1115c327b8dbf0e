#include "engine/io/Settings.h"

#include <gtest/gtest.h>

#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "tests/engine/io/TestFolder.h"

namespace engine {
namespace {

using testing::ScopedEnv;

class SettingsTest : public testing::TempFolderTest {
 protected:
  void WriteSettings(const std::string& json) {
    ASSERT_TRUE(Directory::CreateDirectory(root + "/config"));
    ASSERT_TRUE(File::WriteAllText(root + "/config/settings.json", json));
    Settings::ClearOverrides();
  }
  ScopedEnv noFile_{"WORDPACKS_SETTINGS", std::nullopt};
  ScopedEnv noAddress_{"WORDPACKS_CONTENTAPICLIENT_BASEADDRESS", std::nullopt};
  ScopedEnv noSeconds_{"WORDPACKS_PACKMANAGERSCREEN_MESSAGESECONDS", std::nullopt};
  ScopedEnv noPace_{"WORDPACKS_SPELLING_LETTERSPERSECOND", std::nullopt};
};

TEST_F(SettingsTest, EnvironmentBeatsFileBeatsDefault) {
  const std::string name = "ContentApiClient.baseAddress";
  EXPECT_EQ(Settings::EnvironmentName(name), "WORDPACKS_CONTENTAPICLIENT_BASEADDRESS");
  EXPECT_EQ(Settings::GetString(name, "http://127.0.0.1:8765"), "http://127.0.0.1:8765");

  WriteSettings(R"({"ContentApiClient.baseAddress": "http://file:1", "PackManagerScreen.messageSeconds": 4.5,
                    "Spelling.lettersPerSecond": 2})");
  EXPECT_EQ(Settings::GetString(name, "d"), "http://file:1");
  EXPECT_EQ(Settings::GetFloat("PackManagerScreen.messageSeconds", 3.0f), 4.5f);
  EXPECT_EQ(Settings::GetInt("Spelling.lettersPerSecond", 1), 2);

  ScopedEnv env(Settings::EnvironmentName(name), "http://env:2");
  ScopedEnv seconds("WORDPACKS_PACKMANAGERSCREEN_MESSAGESECONDS", "1.25");
  EXPECT_EQ(Settings::GetString(name, "d"), "http://env:2");
  EXPECT_EQ(Settings::GetFloat("PackManagerScreen.messageSeconds", 3.0f), 1.25f);

  Settings::SetForTests(name, "http://test:3");
  EXPECT_EQ(Settings::GetString(name, "d"), "http://test:3");
  Settings::ClearOverrides();
  EXPECT_EQ(Settings::GetString(name, "d"), "http://env:2");
}

TEST_F(SettingsTest, TheFileCanComeFromTheEnvironment) {
  ASSERT_TRUE(File::WriteAllText(root + "/elsewhere.json", R"({"A.b": "from elsewhere"})"));
  WriteSettings(R"({"A.b": "from config"})");
  EXPECT_EQ(Settings::GetString("A.b", ""), "from config");
  ScopedEnv file("WORDPACKS_SETTINGS", root + "/elsewhere.json");
  EXPECT_EQ(Settings::GetString("A.b", ""), "from elsewhere");
}

TEST_F(SettingsTest, ABadValueIsLoggedByNameAndTheNextSourceApplies) {
  WriteSettings(R"({"PackManagerScreen.messageSeconds": "soon", "Spelling.lettersPerSecond": 3})");
  ScopedEnv pace("WORDPACKS_SPELLING_LETTERSPERSECOND", "12abc");
  LogCapture log;
  EXPECT_EQ(Settings::GetFloat("PackManagerScreen.messageSeconds", 3.0f), 3.0f);
  EXPECT_EQ(Settings::GetInt("Spelling.lettersPerSecond", 1), 3);
  EXPECT_EQ(log.Count(LogLevel::Warning, "PackManagerScreen.messageSeconds"), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "Spelling.lettersPerSecond"), 1);
  EXPECT_FALSE(log.Contains("soon"));
  EXPECT_FALSE(log.Contains("12abc"));
}

TEST_F(SettingsTest, ADamagedFileIsIgnoredWithAWarning) {
  WriteSettings("{ not json");
  LogCapture log;
  EXPECT_EQ(Settings::GetInt("Spelling.lettersPerSecond", 1), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "settings.json"), 1);
}

TEST_F(SettingsTest, SecretsHaveNoBuiltInValueAndAreNeverLogged) {
  const std::string name = "ContentApiClient.credential";
  EXPECT_EQ(Settings::GetSecret(name), std::nullopt);
  WriteSettings(R"({"ContentApiClient.credential": "s3cr3t-file", "Broken": [1]})");
  LogCapture log;
  EXPECT_EQ(Settings::GetSecret(name), "s3cr3t-file");
  {
    ScopedEnv env(Settings::EnvironmentName(name), "s3cr3t-env");
    EXPECT_EQ(Settings::GetSecret(name), "s3cr3t-env");
  }
  EXPECT_EQ(Settings::GetString("Broken", "d"), "d");
  EXPECT_FALSE(log.Contains("s3cr3t"));
}

}  // namespace
}  // namespace engine
