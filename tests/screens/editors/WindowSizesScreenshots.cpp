// The pack scene at the window sizes people use, from the smallest the window allows to a large
// screen and a wide, low one: every tab, every pop-up and the file dialog. At each size no control
// may leave the window or overlap a sibling control, every label's text must fit and be drawn at
// 12 px or more, and the page must reach the window's margins (no empty band at the sides or the
// foot); a picture of each is written under the build folder for a person to look at.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/filebrowser/FileBrowser.h"
#include "engine/render/Run.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/KeyboardNavigation.h"
#include "screens/kit/Kit.h"
#include "tests/screens/editors/EditorsFixture.h"
#include "tests/support/engine/ui/LayoutAudit.h"

namespace wp::editors_test {
namespace {

struct WindowSize {
  int width, height;
};
constexpr WindowSize kSizes[] = {{800, 600}, {1024, 768}, {1280, 500}, {1280, 800}, {2560, 1440}};

engine::Button* FindButton(engine::GameObject* under, const std::string& name) {
  if (!under) return nullptr;
  if (under->name() == name && under->activeInHierarchy()) {
    if (auto* b = under->GetComponent<engine::Button>()) return b;
  }
  for (int i = 0; i < under->childCount(); ++i) {
    if (engine::Button* b = FindButton(under->GetChild(i), name)) return b;
  }
  return nullptr;
}

class WindowSizesScreenshots : public EditorsTest {
 protected:
  void SetUp() override {
    EditorsTest::SetUp();
    std::filesystem::create_directories(WP_SCREENSHOT_DIR);
    testdata::PackSpec spec = DefaultSpec();
    spec.pictureSize = 48;
    spec.words = 40;
    spec.categoriesPerWord = 2;
    spec.mediaItemsPerWord = 2;
    spec.rootPictures = {"home.png", "home2.png", "list.png"};
    LoadEditors(spec, "Pack");
  }

  // Lays the scene out at every size, pictures it and gathers what is broken there.
  void CheckAtEverySize(const std::string& state) {
    for (const WindowSize& size : kSizes) {
      engine::Screen::SetSize(size.width, size.height);
      h.Step(2);
      const std::string tag = state + "_" + std::to_string(size.width) + "x" + std::to_string(size.height);
      ASSERT_TRUE(engine::Offscreen::RenderScreenshot(size.width, size.height,
                                                      std::string(WP_SCREENSHOT_DIR) + "/" + tag + ".png"))
          << h.log.Dump();
      for (const std::string& fault : engine::FindLayoutFaults()) faults.push_back(tag + ": " + fault);
      // The page reaches out to the window's margins on the left, the right and at the foot, and
      // every text is drawn at a size a person reads.
      for (const std::string& band : engine::FindEmptyBands(kit::kMargin)) faults.push_back(tag + ": " + band);
      for (const std::string& small : engine::FindSmallText(12)) faults.push_back(tag + ": " + small);
    }
    engine::Screen::SetSize(1280, 800);
    h.Step();
  }
  void ShowPackTab(int tab) {
    packScreens.tabs[static_cast<std::size_t>(tab)]->SetIsOn(true);
    h.Step(2);
  }
  std::string Faults() const {
    std::string all;
    for (const std::string& f : faults) all += f + "\n";
    return all;
  }

  std::vector<std::string> faults;
};

TEST_F(WindowSizesScreenshots, EveryTabOfThePackScene) {
  ShowPackTab(PackScreens::kHomeTab);
  CheckAtEverySize("home");
  ShowPackTab(PackScreens::kLookupTab);
  h.Type("a");
  h.Step(3);
  CheckAtEverySize("lookup");
  ShowPackTab(PackScreens::kBrowseTab);
  CheckAtEverySize("browse");
  ShowPackTab(PackScreens::kGroupsTab);
  CheckAtEverySize("groups");
  ShowPackTab(PackScreens::kEditTab);
  for (int i = 0; i < 3; ++i) {
    ShowTab(i);
    CheckAtEverySize("edit" + std::to_string(i));
  }
  EXPECT_TRUE(faults.empty()) << Faults();
}

// The focus ring the keyboard moves, on the lookup's random button.
TEST_F(WindowSizesScreenshots, TheFocusRing) {
  ShowPackTab(PackScreens::kLookupTab);
  engine::KeyboardNavigation::Focus(packScreens.randomButton);
  ASSERT_TRUE(engine::KeyboardNavigation::focusVisible());
  CheckAtEverySize("focus_ring");
  EXPECT_TRUE(faults.empty()) << Faults();
}

TEST_F(WindowSizesScreenshots, EveryPopupOfTheLookup) {
  ShowPackTab(PackScreens::kLookupTab);
  h.Type("a");
  h.Step(3);
  packScreens.filterButton->Press();
  h.Step();
  CheckAtEverySize("filters");
  packScreens.filterCloseButton->Press();
  h.Step();
  if (engine::Button* related = FindButton(packScreens.canvas->gameObject(), "Related items")) {
    related->Press();
    h.Step(2);
    CheckAtEverySize("related");
    packScreens.pagerCloseButton->Press();
    h.Step();
  } else {
    ADD_FAILURE() << "the word has no related items to show";
  }
  packScreens.practiseButton->Press();
  h.Step(2);
  CheckAtEverySize("practise");
  EXPECT_TRUE(faults.empty()) << Faults();
}

TEST_F(WindowSizesScreenshots, EveryPopupOfTheEditorsAndTheFileDialog) {
  ShowPackTab(PackScreens::kEditTab);
  screens.newWordButton->Press();
  h.Step(2);
  CheckAtEverySize("new_word");
  NewWordPopup* popup = screens.wordEditor->openPopup.Get();
  ASSERT_NE(popup, nullptr);
  engine::Button* choose = FindButton(popup->gameObject(), "Choose picture");
  ASSERT_NE(choose, nullptr);
  choose->Press();
  h.Step(2);
  ASSERT_TRUE(engine::FileBrowser::IsOpen());
  CheckAtEverySize("file_dialog");
  CancelDialog();
  popup->Cancel();
  h.Step();

  ShowTab(1);
  screens.newCategoryButton->Press();
  h.Step(2);
  CheckAtEverySize("new_category");
  screens.categoryEditor->openPopup->Cancel();
  h.Step();
  ShowTab(2);
  screens.newMediaItemButton->Press();
  h.Step(2);
  CheckAtEverySize("new_media_item");
  screens.mediaItemEditor->openPopup->Cancel();
  h.Step();

  // The delete confirmation of each editor, over an editor with its entry chosen.
  RowAt<WordListItem>(screens.wordEditor->wordListContent.Get(), 0)->toggle->SetIsOn(true);
  RowAt<CategoryListItem>(screens.categoryEditor->categoryListContent.Get(), 0)->toggle->SetIsOn(true);
  const std::function<void()> opens[] = {[this] { screens.wordEditor->ShowDeleteConfirm(true); },
                                         [this] { screens.categoryEditor->ShowDeleteConfirm(true); },
                                         [this] { screens.mediaItemEditor->ShowDeleteConfirm(true); }};
  for (int i = 0; i < 3; ++i) {
    ShowTab(i);
    opens[i]();
    h.Step();
    CheckAtEverySize("delete_confirmation" + std::to_string(i));
    if (engine::Button* keep = FindButton(packScreens.canvas->gameObject(), "Keep")) keep->Press();
    h.Step();
  }
  EXPECT_TRUE(faults.empty()) << Faults();
}

}  // namespace
}  // namespace wp::editors_test
