#include "engine/io/Application.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "tests/engine/io/TestFolder.h"

namespace engine {
namespace {

using testing::ScopedEnv;

class ApplicationTest : public testing::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    Application::ResetPaths();
  }
  // No override from the environment of the machine running the tests.
  ScopedEnv data_{"WORDPACKS_DATA_DIR", std::nullopt};
  ScopedEnv cache_{"WORDPACKS_CACHE_DIR", std::nullopt};
  ScopedEnv config_{"WORDPACKS_CONFIG_DIR", std::nullopt};
  ScopedEnv assets_{"WORDPACKS_ASSETS_DIR", std::nullopt};
};

struct XdgCase {
  const char* variable;
  const char* homeRelative;
  std::string (*getter)();
};

TEST_F(ApplicationTest, FoldersFollowXdgAndAreCreatedOnFirstUse) {
  const XdgCase cases[] = {
      {"XDG_DATA_HOME", ".local/share", &Application::persistentDataPath},
      {"XDG_CACHE_HOME", ".cache", &Application::temporaryCachePath},
      {"XDG_CONFIG_HOME", ".config", &Application::configPath},
  };
  ScopedEnv home("HOME", root + "/home");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variable);
    {
      ScopedEnv xdg(c.variable, root + "/xdg");
      const std::string folder = c.getter();
      EXPECT_EQ(folder, root + "/xdg/wordpacks");
      EXPECT_TRUE(Directory::Exists(folder));
    }
    // A relative XDG value is not a base folder: the home default applies.
    ScopedEnv relative(c.variable, "relative/xdg");
    EXPECT_EQ(c.getter(), root + "/home/" + c.homeRelative + "/wordpacks");
  }
}

TEST_F(ApplicationTest, CodeBeatsCommandLineBeatsEnvironment) {
  ScopedEnv env("WORDPACKS_DATA_DIR", root + "/from-env");
  EXPECT_EQ(Application::persistentDataPath(), root + "/from-env");

  const std::string option = "--data-dir=" + root + "/from-cli";
  const char* argv[] = {"wordpacks", option.c_str()};
  EXPECT_TRUE(Application::ParseCommandLine(2, argv).empty());
  EXPECT_EQ(Application::persistentDataPath(), root + "/from-cli");

  Application::SetPaths({.dataDir = root + "/from-code"});
  EXPECT_EQ(Application::persistentDataPath(), root + "/from-code");
  // The other folders are not touched by a partial SetPaths.
  ScopedEnv xdg("XDG_CACHE_HOME", root + "/xdg");
  EXPECT_EQ(Application::temporaryCachePath(), root + "/xdg/wordpacks");
}

TEST_F(ApplicationTest, PreferencesFollowAChosenDataFolderUnlessAConfigFolderIsChosenToo) {
  ScopedEnv xdg("XDG_CONFIG_HOME", root + "/xdg");
  EXPECT_EQ(Application::preferencesPath(), root + "/xdg/wordpacks") << "nothing chosen";
  {
    ScopedEnv env("WORDPACKS_DATA_DIR", root + "/env-data");
    EXPECT_EQ(Application::preferencesPath(), root + "/env-data");
  }
  Application::SetPaths({.dataDir = root + "/a"});
  EXPECT_EQ(Application::preferencesPath(), root + "/a");
  PlayerPrefs::SetString("installedPacks", "pack of a");
  ASSERT_TRUE(PlayerPrefs::Save());

  // A second data folder starts with its own, empty preferences and leaves the first one's alone.
  Application::SetPaths({.dataDir = root + "/b"});
  EXPECT_FALSE(PlayerPrefs::HasKey("installedPacks"));
  PlayerPrefs::SetString("installedPacks", "pack of b");
  ASSERT_TRUE(PlayerPrefs::Save());
  EXPECT_NE(File::ReadAllText(root + "/a/prefs.json").value_or("").find("pack of a"), std::string::npos);

  Application::SetPaths({.dataDir = root + "/b", .configDir = root + "/config-b"});
  EXPECT_EQ(Application::preferencesPath(), root + "/config-b");
  Application::ResetPaths();
}

TEST_F(ApplicationTest, ParseCommandLineKeepsTheArgumentsItDoesNotKnow) {
  const auto oldFolder = std::filesystem::current_path();
  std::filesystem::current_path(root);
  LogCapture log;
  const std::string cache = root + "/c";
  const char* argv[] = {"wordpacks", "--scene",     "Start", "--cache-dir", cache.c_str(), "--config-dir=rel/cfg",
                        "-v",        "--assets-dir"};
  const auto rest = Application::ParseCommandLine(8, argv);
  EXPECT_EQ(rest, (std::vector<std::string>{"--scene", "Start", "-v"}));
  EXPECT_EQ(Application::temporaryCachePath(), cache);
  EXPECT_EQ(Application::configPath(), root + "/rel/cfg") << "relative options are made absolute";
  EXPECT_EQ(log.Count(LogLevel::Warning, "--assets-dir"), 1);
  std::filesystem::current_path(oldFolder);
}

TEST_F(ApplicationTest, AssetsDefaultToTheSourceTreeAndAreNeverCreated) {
  EXPECT_EQ(Application::streamingAssetsPath(), Path::GetFullPath(WP_ASSETS_DIR));
  EXPECT_EQ(Application::assetsPath(), Application::streamingAssetsPath());
  ScopedEnv env("WORDPACKS_ASSETS_DIR", root + "/no-assets");
  EXPECT_EQ(Application::assetsPath(), root + "/no-assets");
  EXPECT_FALSE(Directory::Exists(root + "/no-assets"));
}

TEST_F(ApplicationTest, AFolderThatCannotBeCreatedIsLoggedNotThrown) {
  ASSERT_TRUE(File::WriteAllText(root + "/plain-file", "x"));
  Application::SetPaths({.dataDir = root + "/plain-file/data"});
  LogCapture log;
  EXPECT_EQ(Application::persistentDataPath(), root + "/plain-file/data");
  EXPECT_EQ(log.Count(LogLevel::Error, root + "/plain-file/data"), 1);
  (void)Application::persistentDataPath();
  EXPECT_EQ(log.Count(LogLevel::Error), 1) << "reported once per folder";
}

}  // namespace
}  // namespace engine
