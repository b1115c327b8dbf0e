#pragma once
// A fresh start scene over a scratch data folder: the persistent root and the start screens as the
// application builds them, generated pack folders and the installed list in the preferences.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/data/DataManager.h"
#include "content/packs/PackInfo.h"
#include "content/root/RootBuilder.h"
#include "content/root/SceneNames.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/localization/LocalizationSettings.h"
#include "engine/net/WebRequest.h"
#include "screens/start/StartScreenBuilder.h"
#include "tests/engine/localization/ScopedSystemLanguage.h"
#include "tests/support/content/PackGenerator.h"
#include "tests/support/content/ScratchFolders.h"
#include "tests/support/engine/core/Harness.h"

namespace start_testing {

inline constexpr const char* kLanguages[] = {"en", "de", "es"};

// A text of the start scene's table in one language, as its file in the assets holds it.
inline std::string TableText(const std::string& language, const std::string& key) {
  std::ifstream in(std::string(WP_ASSETS_DIR) + "/localization/" + language + "/PackManager.json");
  const nlohmann::json table = nlohmann::json::parse(in, nullptr, false);
  return table.is_object() && table.contains(key) ? table[key].get<std::string>() : "<no " + key + ">";
}

inline constexpr const char* kOtherSceneName = "Elsewhere";

struct InstalledPack {
  wp::PackInfo info;
  wp::testdata::GeneratedPack files;
};

class StartSceneTest : public ::testing::Test {
 protected:
  StartSceneTest() {
    engine::LocalizationSettings::ReloadForTests();
    engine::SceneManager::ClearRegistry();
    engine::SceneManager::Register(std::string(wp::kStartSceneName), [this] {
      wp::BuildPersistentRoot();
      screens = wp::BuildStartScreens();
    });
    engine::SceneManager::Register(std::string(wp::kPackSceneName), [] { engine::GameObject::Create("Pack scene"); });
    engine::SceneManager::Register(kOtherSceneName, [] { engine::GameObject::Create("Other scene"); });
    engine::World::Get().AddHook(engine::FramePhase::Early, [] { engine::WebRequest::PollAll(); });
  }
  ~StartSceneTest() override {
    engine::World::Get().Reset();
    engine::SceneManager::ClearRegistry();
    engine::LocalizationSettings::ReloadForTests();
  }

  // A generated pack folder in the data folder, with or without its list picture.
  InstalledPack MakePack(const std::string& name, const std::string& id, int words = 12, bool listPicture = true,
                         std::vector<std::string> letters = {"a", "b", "c", "d"}) {
    InstalledPack pack;
    pack.info.name = name;
    pack.info.idText = id;
    pack.info.versionText = "1";
    wp::testdata::PackSpec spec;
    spec.folderName = std::string(wp::kPackFolderPrefix) + name + std::string(wp::kPackFolderSeparator) + id;
    spec.words = words;
    spec.baseLetters = std::move(letters);
    spec.variants = {};
    spec.rootPictures = {"home.png"};
    if (listPicture) spec.rootPictures.push_back(std::string(wp::kPackListPictureFileName));
    pack.files = wp::testdata::GeneratePack(folders.dataPath(), spec);
    return pack;
  }

  static void StoreInstalled(const std::vector<InstalledPack>& packs) {
    wp::PackList list;
    for (const InstalledPack& p : packs) list.packs.push_back(p.info);
    ASSERT_TRUE(wp::SaveInstalledPacks(list));
  }

  // Loads the start scene and runs the frames in which the screens start and their first
  // lookups arrive.
  void OpenStartScene() {
    h.LoadScene(std::string(wp::kStartSceneName));
    h.Step(3);
  }

  // Presses Open and runs frames until the pack opens (the pack scene is loaded) or its load has
  // ended without opening it; false when neither happened in time.
  bool OpenSelectedPack() {
    screen().loadButton->Press();
    return h.StepUntil(
        [&] { return engine::SceneManager::activeSceneName() == wp::kPackSceneName || !screen().isLoading; });
  }

  wp::PackManagerScreen& screen() { return *screens.packManager; }
  engine::TextDropdown& packDropdown() { return *screen().packDropdown; }
  std::vector<std::string> OptionTexts() {
    std::vector<std::string> texts;
    for (const auto& option : packDropdown().options()) texts.push_back(option.text);
    return texts;
  }

  engine::testing::ScopedSystemLanguage systemLanguage;  // none: the start scene opens in the first language
  wp::testdata::ScratchFolders folders;
  engine::testkit::Harness h;
  wp::StartScreens screens;
};

}  // namespace start_testing
