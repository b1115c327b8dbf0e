#pragma once
// Shared set-up of the editor tests: scratch folders, the persistent root with the data services,
// a generated pack loaded as the pack manager loads it, and a scene with a canvas whose page holds
// the editors. Files are picked through the file dialog's test hook.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "content/data/DataManager.h"
#include "content/data/PackPaths.h"
#include "content/root/RootBuilder.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/filebrowser/FileBrowser.h"
#include "engine/ui/Builders.h"
#include "screens/editors/EditorScreens.h"
#include "screens/learning/PackScreens.h"
#include "tests/support/content/DemoManifest.h"
#include "tests/support/content/PackGenerator.h"
#include "tests/support/content/ScratchFolders.h"
#include "tests/support/engine/core/Harness.h"

namespace wp::editors_test {

inline std::string Fixture(const std::string& name) { return std::string(WP_FIXTURES_DIR) + "/media/" + name; }
inline const std::string kPicture = Fixture("rgba_3x2.png");
inline const std::string kJpeg = Fixture("blue_4x3.jpg");
inline const std::string kVideo = Fixture("clip_mpeg4.mp4");
inline const std::string kSecondVideo = Fixture("clip_vp8.webm");
// The demo pack's texts: the editors' tests run on them, so a key that the screens look up and the
// demo names otherwise shows as the key itself and fails the test.
inline const std::map<std::string, std::string>& DemoTexts() {
  static const auto texts = testdata::ManifestTexts(testdata::DemoManifestPath(WP_ASSETS_DIR));
  return texts;
}
inline std::string DemoText(const std::string& key) { return DemoTexts().at(key); }

// Every regular file name in a folder, sorted; empty when there is no such folder.
inline std::vector<std::string> FilesIn(const std::optional<std::string>& folder) {
  std::vector<std::string> names;
  if (!folder || !std::filesystem::is_directory(*folder)) return names;
  for (const auto& entry : std::filesystem::directory_iterator(*folder)) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

inline bool Shown(const engine::GameObject* object) { return object != nullptr && object->activeSelf(); }
template <class T>
bool Shown(const engine::Ref<T>& ref) {
  if constexpr (std::is_same_v<T, engine::GameObject>)
    return Shown(ref.Get());
  else
    return ref.Get() != nullptr && ref->gameObject()->activeSelf();
}

// The labels of the rows under a list's content, in order (rows destroyed this frame included).
// Rows a scrolling list keeps inactive for reuse show no record and are skipped everywhere here.
inline std::vector<std::string> RowLabels(engine::GameObject* content, bool skipDestroyed = true) {
  std::vector<std::string> labels;
  for (engine::GameObject* child : content->children()) {
    if ((skipDestroyed && child->destroyPending()) || !child->activeSelf()) continue;
    if (auto* row = child->GetComponent<WordListItem>())
      labels.push_back(row->label->text);
    else if (auto* category = child->GetComponent<CategoryListItem>())
      labels.push_back(category->label->text);
  }
  return labels;
}

template <class Row>
Row* RowAt(engine::GameObject* content, int index) {
  int at = 0;
  for (engine::GameObject* child : content->children()) {
    if (child->destroyPending() || !child->activeSelf()) continue;
    if (auto* row = child->GetComponent<Row>()) {
      if (at++ == index) return row;
    }
  }
  return nullptr;
}

template <class Row>
Row* RowNamed(engine::GameObject* content, const std::string& text) {
  for (engine::GameObject* child : content->children()) {
    if (child->destroyPending() || !child->activeSelf()) continue;
    if (auto* row = child->GetComponent<Row>(); row && row->label->text == text) return row;
  }
  return nullptr;
}

class EditorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SceneManager::ClearRegistry();
    engine::FileBrowser::ResetSettings();
    engine::SceneManager::Register("Boot", [] { BuildPersistentRoot(); });
    engine::SceneManager::Register("Edit", [this] {
      engine::Canvas* canvas = engine::ui::MakeCanvas("Canvas", {1280, 800});
      page = engine::GameObject::Create("EditorsPage", canvas->gameObject());
      engine::ui::Rect(page)->Place({0, 0}, {0, 64}, {1280, 736});
      screens = BuildEditorScreens(page);
    });
    // The pack scene as the application builds it: the learning pages with the editors under the
    // last tab.
    engine::SceneManager::Register("Pack", [this] {
      packScreens = BuildPackScreens();
      page = packScreens.editorsPage;
      screens = BuildEditorScreens(page);
    });
  }
  void TearDown() override {
    engine::Time::SetTimeScale(1.0);
    engine::FileBrowser::ResetSettings();
  }

  static testdata::PackSpec DefaultSpec() {
    testdata::PackSpec spec;
    spec.words = 30;
    spec.videoSource = kVideo;
    testdata::UseManifestTexts(spec, DemoTexts());
    return spec;
  }

  // Boot, generate and load the pack, then the editors' scene and its first frame.
  void LoadEditors(const testdata::PackSpec& spec = DefaultSpec(), const std::string& scene = "Edit") {
    h.LoadScene("Boot");
    pack = testdata::GeneratePack(folders.dataPath(), spec);
    PackPaths::Instance()->activePackFolder = pack.folderName;
    DataManager::Instance()->InstallDatabase(pack.databasePath);
    ASSERT_TRUE(DataManager::Instance()->IsReady()) << h.log.Dump();
    h.LoadScene(scene);
    h.Step();
  }
  void ShowTab(int index) {
    screens.tabs[static_cast<std::size_t>(index)]->SetIsOn(true);
    h.Step(2);  // the editor's start, then its rows' start
  }
  DataManager& data() { return *DataManager::Instance(); }
  // The user-data folder of category pictures (made on the way).
  std::optional<std::string> UserCategoryFolder() {
    const auto any = PackPaths::Instance()->GetUserCategoryPicturePath(std::string("any"));
    if (!any) return std::nullopt;
    return std::filesystem::path(*any).parent_path().string();
  }
  PackPaths& paths() { return *PackPaths::Instance(); }

  // Answers the open file dialog with one file and runs the frame in which the answer arrives.
  void Pick(const std::string& path) {
    ASSERT_TRUE(engine::FileBrowser::IsOpen());
    ASSERT_TRUE(engine::FileBrowserTestHook::Choose({path}));
    h.Step();
  }
  void CancelDialog() {
    ASSERT_TRUE(engine::FileBrowserTestHook::Cancel());
    h.Step();
  }

  // The word of the cache with this text.
  WordPtr Word(const std::string& text) {
    for (const WordPtr& w : data().words) {
      if (w && w->text == text) return w;
    }
    return nullptr;
  }
  // A one-column integer answer from the working database.
  int CountRows(const std::string& sql) {
    const engine::Rows rows = data().dbManager->QueryRows(sql);
    const auto row = rows.At(0);
    const auto value = row ? row->Value(std::size_t{0}) : std::nullopt;
    return value ? static_cast<int>(value->ToInt64()) : -1;
  }

  testdata::ScratchFolders folders;
  engine::testkit::Harness h;
  testdata::GeneratedPack pack;
  engine::GameObject* page = nullptr;
  EditorScreens screens;
  PackScreens packScreens;  // only in the "Pack" scene
};

}  // namespace wp::editors_test
