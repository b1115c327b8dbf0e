#pragma once
// Shared set-up of the learning screen tests: scratch folders, the persistent root with the data
// services, a generated pack loaded as the pack manager loads it, and the pack scene's screens.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "content/data/DataManager.h"
#include "content/data/PackPaths.h"
#include "content/root/RootBuilder.h"
#include "engine/core/SceneManager.h"
#include "screens/learning/PackScreens.h"
#include "tests/support/content/PackGenerator.h"
#include "tests/support/content/ScratchFolders.h"
#include "tests/support/engine/core/Harness.h"

namespace wp::learning_test {

inline std::string Fixture(const std::string& name) { return std::string(WP_FIXTURES_DIR) + "/media/" + name; }

// A pack whose words begin with the given base letters only (no variants).
inline testdata::PackSpec PlainSpec(std::vector<std::string> letters, int words) {
  testdata::PackSpec spec;
  spec.baseLetters = std::move(letters);
  spec.variants.clear();
  spec.words = words;
  return spec;
}

// What a label showing the pack text of key shows, as the generated pack defines it.
inline std::string Shows(const char* key) { return testdata::GeneratedPackText(key); }

class LearningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SceneManager::ClearRegistry();
    engine::SceneManager::Register("Boot", [] { BuildPersistentRoot(); });
    engine::SceneManager::Register("Pack", [this] { screens = BuildPackScreens(); });
  }
  void TearDown() override { engine::Time::SetTimeScale(1.0); }

  // The persistent root only.
  void Boot() { h.LoadScene("Boot"); }
  // Boot, generate and load the pack, then the pack scene (and its first frame). Every pack text
  // the screens look up is defined, each with its own text (Shows). The scene opens on its home
  // page; most tests then go to the look-up page by its tab, as a person does.
  enum class Page { Home, Lookup };
  void LoadPackScene(testdata::PackSpec spec, Page page = Page::Lookup) {
    Boot();
    spec.textForEveryKey = true;
    pack = testdata::GeneratePack(folders.dataPath(), spec);
    PackPaths::Instance()->activePackFolder = pack.folderName;
    DataManager::Instance()->InstallDatabase(pack.databasePath);
    ASSERT_TRUE(DataManager::Instance()->IsReady()) << h.log.Dump();
    h.LoadScene("Pack");
    h.Step();
    if (page == Page::Lookup) {
      screens.tabs[PackScreens::kLookupTab]->SetIsOn(true);
      h.Step();
    }
  }
  DataManager& data() { return *DataManager::Instance(); }

  testdata::ScratchFolders folders;
  engine::testkit::Harness h;
  testdata::GeneratedPack pack;
  PackScreens screens;
};

}  // namespace wp::learning_test
