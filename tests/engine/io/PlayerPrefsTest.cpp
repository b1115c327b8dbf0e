#include "engine/io/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "tests/engine/io/TestFolder.h"

namespace engine {
namespace {

class PlayerPrefsTest : public testing::TempFolderTest {
 protected:
  std::string PrefsFile() const { return root + "/config/prefs.json"; }
  std::vector<std::string> ConfigNames() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root + "/config")) {
      names.push_back(e.path().filename().string());
    }
    return names;
  }
};

TEST_F(PlayerPrefsTest, ValuesSurviveARestart) {
  EXPECT_FALSE(PlayerPrefs::HasKey("installed"));
  PlayerPrefs::SetString("installed", "{\"packs\":[]}\n\"quoted\" \xC3\xA4");
  PlayerPrefs::SetInt("selected", -7);
  PlayerPrefs::SetInt("big", 2147483647);
  PlayerPrefs::SetFloat("volume", 0.1f);
  PlayerPrefs::SetFloat("whole", 2.0f);
  PlayerPrefs::SetString("empty", "");
  PlayerPrefs::SetInt("gone", 1);
  PlayerPrefs::DeleteKey("gone");
  ASSERT_TRUE(PlayerPrefs::Save());

  PlayerPrefs::ReloadForTests();
  EXPECT_EQ(PlayerPrefs::GetString("installed"), "{\"packs\":[]}\n\"quoted\" \xC3\xA4");
  EXPECT_EQ(PlayerPrefs::GetInt("selected"), -7);
  EXPECT_EQ(PlayerPrefs::GetInt("big"), 2147483647);
  EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.1f);
  EXPECT_EQ(PlayerPrefs::GetFloat("whole"), 2.0f) << "a whole float stays a float";
  EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
  EXPECT_FALSE(PlayerPrefs::HasKey("gone"));
}

TEST_F(PlayerPrefsTest, UnsavedChangesAreLostOnRestart) {
  PlayerPrefs::SetInt("a", 1);
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::SetInt("a", 2);
  PlayerPrefs::DeleteAll();
  PlayerPrefs::ReloadForTests();
  EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
}

TEST_F(PlayerPrefsTest, ATypeMismatchGivesTheDefault) {
  PlayerPrefs::SetString("text", "12");
  PlayerPrefs::SetInt("number", 3);
  PlayerPrefs::SetFloat("float", 1.5f);
  EXPECT_EQ(PlayerPrefs::GetInt("text", -1), -1);
  EXPECT_EQ(PlayerPrefs::GetString("number", "d"), "d");
  EXPECT_EQ(PlayerPrefs::GetFloat("number", 9.0f), 9.0f);
  EXPECT_EQ(PlayerPrefs::GetInt("float", 4), 4);
  EXPECT_EQ(PlayerPrefs::GetInt("missing"), 0);
  EXPECT_EQ(PlayerPrefs::GetString("missing"), "");
  PlayerPrefs::SetInt("text", 5);  // a set replaces the value whatever its type
  EXPECT_EQ(PlayerPrefs::GetInt("text"), 5);
}

TEST_F(PlayerPrefsTest, ADamagedFileIsLoggedReadAsEmptyAndRepairedBySave) {
  const char* damaged[] = {"{\"selected\": 3,", "[1, 2]", "\xFF\xFE garbage", "null"};
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(Directory::CreateDirectory(root + "/config"));
    ASSERT_TRUE(File::WriteAllText(PrefsFile(), text));
    PlayerPrefs::ReloadForTests();
    LogCapture log;
    EXPECT_FALSE(PlayerPrefs::HasKey("selected"));
    EXPECT_EQ(log.Count(LogLevel::Warning, PrefsFile()), 1) << log.Dump();
    EXPECT_EQ(PlayerPrefs::GetInt("selected", 8), 8);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "logged once per read of the file";

    PlayerPrefs::SetInt("selected", 2);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::ReloadForTests();
    EXPECT_EQ(PlayerPrefs::GetInt("selected"), 2);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  }
}

// Numbers this store cannot hold exactly are refused with a warning each, never read as another
// value; the values it can hold read back exactly, also after a save.
TEST_F(PlayerPrefsTest, StoredNumbersReadBackExactlyOrAreRefused) {
  ASSERT_TRUE(Directory::CreateDirectory(root + "/config"));
  std::filesystem::copy_file(WP_FIXTURES_DIR "/hostile/prefs_numbers.json", PrefsFile());
  PlayerPrefs::ReloadForTests();
  LogCapture log;
  for (const char* refused :
       {"unsignedNearMax", "overInt", "belowInt", "overFloat", "underFloat", "flag", "nothing", "list"}) {
    SCOPED_TRACE(refused);
    EXPECT_FALSE(PlayerPrefs::HasKey(refused));
    EXPECT_EQ(log.Count(LogLevel::Warning, std::string("'") + refused + "'"), 1) << log.Dump();
  }
  const auto expectKept = [] {
    EXPECT_EQ(PlayerPrefs::GetInt("intMax"), 2147483647);
    EXPECT_EQ(PlayerPrefs::GetInt("intMin"), -2147483647 - 1);
    EXPECT_EQ(PlayerPrefs::GetFloat("tenth"), 0.1f);
    EXPECT_EQ(PlayerPrefs::GetFloat("floatMax"), std::numeric_limits<float>::max());
    EXPECT_EQ(PlayerPrefs::GetFloat("zero", 5.0f), 0.0f);
    EXPECT_EQ(PlayerPrefs::GetString("text"), "kept");
  };
  expectKept();
  EXPECT_EQ(log.Count(LogLevel::Warning), 8) << log.Dump();

  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::ReloadForTests();
  expectKept();
  EXPECT_EQ(log.Count(LogLevel::Warning), 8) << "the saved file reads back without a warning";
}

TEST_F(PlayerPrefsTest, AFloatWithoutAJsonNumberIsRefusedWhenSet) {
  PlayerPrefs::SetFloat("volume", 0.5f);
  LogCapture log;
  for (const float bad : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()}) {
    PlayerPrefs::SetFloat("volume", bad);
    PlayerPrefs::SetFloat("fresh", bad);
  }
  EXPECT_EQ(log.Count(LogLevel::Warning, "'volume'"), 3) << log.Dump();
  EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.5f);
  EXPECT_FALSE(PlayerPrefs::HasKey("fresh"));
  ASSERT_TRUE(PlayerPrefs::Save());
  EXPECT_EQ(File::ReadAllText(PrefsFile()).value_or("").find("null"), std::string::npos);
  PlayerPrefs::ReloadForTests();
  EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.5f);
}

TEST_F(PlayerPrefsTest, SaveLeavesOnlyThePreferencesFile) {
  PlayerPrefs::SetString("k", "v");
  ASSERT_TRUE(PlayerPrefs::Save());
  ASSERT_TRUE(PlayerPrefs::Save());
  EXPECT_EQ(ConfigNames(), std::vector<std::string>{"prefs.json"});
}

TEST_F(PlayerPrefsTest, AFailedSaveIsReportedAndKeepsTheValues) {
  PlayerPrefs::SetInt("k", 1);
  ASSERT_TRUE(PlayerPrefs::Save());
  std::filesystem::remove(PrefsFile());
  ASSERT_TRUE(Directory::CreateDirectory(PrefsFile()));  // a folder where the file should go
  LogCapture log;
  PlayerPrefs::SetInt("k", 2);
  EXPECT_FALSE(PlayerPrefs::Save());
  EXPECT_EQ(log.Count(LogLevel::Error, "PlayerPrefs"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("k"), 2);
  EXPECT_EQ(ConfigNames(), std::vector<std::string>{"prefs.json"});
}

TEST_F(PlayerPrefsTest, TheStoreFollowsTheConfigurationFolder) {
  PlayerPrefs::SetInt("k", 1);
  ASSERT_TRUE(PlayerPrefs::Save());
  Application::SetPaths({.configDir = root + "/other"});
  EXPECT_FALSE(PlayerPrefs::HasKey("k"));
  Application::SetPaths({.configDir = root + "/config"});
  EXPECT_EQ(PlayerPrefs::GetInt("k"), 1);
}

}  // namespace
}  // namespace engine
