// Offscreen pictures of the editors in their main states, written under the build folder for a
// person to look at: each editor with a record chosen, and the three pop-ups.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/Run.h"
#include "tests/screens/editors/EditorsFixture.h"
#include "tests/support/engine/ui/LayoutAudit.h"

namespace wp::editors_test {
namespace {

class EditorScreenshots : public EditorsTest {
 protected:
  void SetUp() override {
    EditorsTest::SetUp();
    std::filesystem::create_directories(WP_SCREENSHOT_DIR);
    if (IsPackSceneCase()) return;  // loads the whole pack scene itself
    testdata::PackSpec spec = DefaultSpec();
    spec.pictureSize = 48;
    spec.words = 60;
    spec.categoriesPerWord = 2;
    spec.mediaItemsPerWord = 2;
    LoadEditors(spec);
  }
  void Shoot(const std::string& name) {
    h.Step();
    const std::string path = std::string(WP_SCREENSHOT_DIR) + "/" + name + ".png";
    ASSERT_TRUE(engine::Offscreen::RenderScreenshot(1280, 800, path)) << h.log.Dump();
    // What the picture shows is laid out soundly: nothing leaves the window, no controls overlap,
    // every label's text fits.
    const std::vector<std::string> faults = engine::FindLayoutFaults();
    std::string all;
    for (const std::string& fault : faults) all += fault + "\n";
    EXPECT_TRUE(faults.empty()) << name << ":\n" << all;
  }
  static bool IsPackSceneCase() {
    return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) == "PackSceneEditTab";
  }
  template <class Row>
  void SwitchOn(engine::GameObject* content, int index) {
    Row* row = RowAt<Row>(content, index);
    ASSERT_NE(row, nullptr);
    row->toggle->SetIsOn(true);
  }
};

TEST_F(EditorScreenshots, WordEditor) {
  WordEditor* editor = screens.wordEditor;
  SwitchOn<WordListItem>(editor->wordListContent.Get(), 1);
  h.StepUntil([&] { return editor->videoPanel->isShown(); });
  h.Step(10);
  Shoot("word_editor");
  editor->BeginEdit();
  editor->ShowDeleteConfirm(true);
  editor->RestartToast(data().GetText("pictureChanged"));
  Shoot("word_editor_editing");
}

TEST_F(EditorScreenshots, CategoryEditor) {
  ShowTab(1);
  CategoryEditorScreen* editor = screens.categoryEditor;
  SwitchOn<CategoryListItem>(editor->categoryListContent.Get(), 1);
  SwitchOn<WordListItem>(editor->categoryWordListContent.Get(), 0);
  SwitchOn<WordListItem>(editor->letterWordListContent.Get(), 2);
  Shoot("category_editor");
}

TEST_F(EditorScreenshots, MediaItemEditor) {
  ShowTab(2);
  MediaItemEditorScreen* editor = screens.mediaItemEditor;
  h.StepUntil([&] { return editor->videoPanel->isShown(); });
  h.Step(10);
  SwitchOn<WordListItem>(editor->linkedWordListContent.Get(), 0);
  Shoot("media_item_editor");
}

TEST_F(EditorScreenshots, NewWordPopup) {
  screens.newWordButton->Press();
  h.Step();
  NewWordPopup* popup = screens.wordEditor->openPopup.Get();
  ASSERT_NE(popup, nullptr);
  popup->wordInput->SetText("nube");
  // With the picture alone: the greyed save says what is still missing.
  popup->OnPictureChosen({kJpeg});
  Shoot("new_word_popup_missing");
  popup->OnVideoChosen({kVideo});
  h.StepUntil([&] { return popup->videoPreview->isShown(); });
  h.Step(10);
  Shoot("new_word_popup");
}

TEST_F(EditorScreenshots, NewCategoryPopup) {
  ShowTab(1);
  screens.newCategoryButton->Press();
  h.Step();
  NewCategoryPopup* popup = screens.categoryEditor->openPopup.Get();
  ASSERT_NE(popup, nullptr);
  popup->nameInput->SetText("Animales");
  popup->OnPictureChosen({kJpeg});
  for (int i : {0, 2}) {
    RowAt<WordListItem>(popup->resultContainer.Get(), i)->toggle->SetIsOn(true);
    popup->AddChosenWord();
  }
  Shoot("new_category_popup");
}

// The same pop-up after the database refused its links: open, with the save-failed message.
TEST_F(EditorScreenshots, NewCategoryPopupSaveFailed) {
  ShowTab(1);
  screens.newCategoryButton->Press();
  h.Step();
  NewCategoryPopup* popup = screens.categoryEditor->openPopup.Get();
  ASSERT_NE(popup, nullptr);
  popup->nameInput->SetText("Animales");
  popup->OnPictureChosen({kJpeg});
  RowAt<WordListItem>(popup->resultContainer.Get(), 0)->toggle->SetIsOn(true);
  popup->AddChosenWord();
  (void)data().dbManager->Execute(
      "CREATE TEMP TRIGGER refuse_link BEFORE INSERT ON WordCategoryLinks BEGIN SELECT RAISE(ABORT, 'refused'); END");
  popup->Save();
  ASSERT_TRUE(screens.categoryEditor->openPopup);
  Shoot("new_category_popup_save_failed");
}

TEST_F(EditorScreenshots, NewMediaItemPopup) {
  ShowTab(2);
  screens.newMediaItemButton->Press();
  h.Step();
  NewMediaItemPopup* popup = screens.mediaItemEditor->openPopup.Get();
  ASSERT_NE(popup, nullptr);
  popup->nameInput->SetText("Canción");
  popup->OnVideoChosen({kVideo});
  RowAt<WordListItem>(popup->resultContainer.Get(), 1)->toggle->SetIsOn(true);
  popup->AddChosenWord();
  h.StepUntil([&] { return popup->videoPreview->isShown(); });
  h.Step(10);
  Shoot("new_media_item_popup");
}

// The editors as they sit in the application's pack scene, below its tab bar.
TEST_F(EditorScreenshots, PackSceneEditTab) {
  testdata::PackSpec spec = DefaultSpec();
  spec.pictureSize = 48;
  spec.words = 60;
  LoadEditors(spec, "Pack");
  packScreens.tabs[PackScreens::kEditTab]->SetIsOn(true);
  h.Step(2);
  SwitchOn<WordListItem>(screens.wordEditor->wordListContent.Get(), 1);
  h.StepUntil([&] { return screens.wordEditor->videoPanel->isShown(); });
  h.Step(10);
  Shoot("pack_scene_edit_tab");
}

}  // namespace
}  // namespace wp::editors_test
