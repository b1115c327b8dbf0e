// The editors inside the pack scene, as the application builds it: what a person authors under
// the edit tab is what the lookup finds after switching tabs.

#include <string>

#include "content/media/MediaFiles.h"
#include "screens/learning/WordFilterPanel.h"
#include "screens/learning/WordLookupScreen.h"
#include "tests/screens/editors/EditorsFixture.h"

namespace wp::editors_test {
namespace {

// Runs the editors and the lookup in one pack scene over the same data, so a change made in one
// can be looked for in the other. ShowPage switches the pack scene's tabs, while the fixture's
// ShowTab switches between the word, category and media-item editors inside the edit tab. Setup
// ends on the edit tab, and a test must go to the lookup tab before it calls LookUp, as a person
// would.
class PackSceneEditorsTest : public EditorsTest {
 protected:
  void SetUp() override {
    EditorsTest::SetUp();
    LoadEditors(DefaultSpec(), "Pack");
    ASSERT_NE(packScreens.lookup, nullptr);
    ASSERT_EQ(page, packScreens.editorsPage);
    ShowPage(PackScreens::kEditTab);
  }
  void ShowPage(int tab) {
    packScreens.tabs[static_cast<std::size_t>(tab)]->SetIsOn(true);
    h.Step(2);
  }
  // Types the text into the lookup's field and submits it, as a person pressing Enter.
  void LookUp(const std::string& text) {
    WordLookupScreen& lookup = *packScreens.lookup;
    lookup.inputField->SetText(text);
    lookup.SubmitTypedWord();
    h.Step();
  }
};

TEST_F(PackSceneEditorsTest, TheEditorsVideosPlayAgainWhenTheEditTabIsShownAgain) {
  const auto shown = [](const std::vector<VideoPanel*>& panels) {
    // all_of is true for an empty list, so a case without panels would pass without testing
    // anything.
    return std::all_of(panels.begin(), panels.end(), [](VideoPanel* p) { return p->isShown(); });
  };
  const auto urls = [](const std::vector<VideoPanel*>& panels) {
    // The addresses are copied as strings, so the list taken before the tab switch does not change
    // when the players load again.
    std::vector<std::string> out;
    for (VideoPanel* p : panels) out.push_back(p->videoPlayer->url);
    return out;
  };
  const auto awayAndBack = [&] {
    ShowPage(PackScreens::kLookupTab);
    ShowPage(PackScreens::kEditTab);
  };

  // The word editor with no word chosen comes back with empty previews and no complaint.
  h.log.Clear();
  // The log was cleared just before, so the count of 0 covers this round trip alone and not the
  // loading of the scene.
  awayAndBack();
  EXPECT_EQ(h.log.Count(engine::LogLevel::Warning), 0) << h.log.Dump();
  EXPECT_FALSE(screens.wordEditor->videoPanel->isShown());

  struct Case {
    const char* name;
    int segment;
    std::vector<VideoPanel*> panels;
  };
  const Case cases[] = {
      {"word editor, both previews",
       0,
       {screens.wordEditor->videoPanel.Get(), screens.wordEditor->secondVideoPanel.Get()}},
      {"media-item editor", 2, {screens.mediaItemEditor->videoPanel.Get()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowTab(c.segment);
    if (c.segment == 0) {  // word 1 has both videos; the media-item editor shows its first item itself
      WordListItem* row = RowNamed<WordListItem>(screens.wordEditor->wordListContent.Get(), "aaa");
      ASSERT_NE(row, nullptr);
      row->toggle->SetIsOn(true);
    }
    // Videos need some steps before they show. The result of the wait is not used here; the
    // assertion after it reports a timeout together with the log.
    h.StepUntil([&] { return shown(c.panels); });
    ASSERT_TRUE(shown(c.panels)) << h.log.Dump();
    const std::vector<std::string> before = urls(c.panels);

    ShowPage(PackScreens::kLookupTab);
    // Checked while the lookup tab is up: hiding the page has to stop the players, not just their
    // pictures.
    for (VideoPanel* p : c.panels) EXPECT_FALSE(p->videoPlayer->isPlaying()) << "a hidden video is not heard";
    ShowPage(PackScreens::kEditTab);
    h.StepUntil([&] { return shown(c.panels); });
    EXPECT_TRUE(shown(c.panels));
    EXPECT_EQ(urls(c.panels), before);
  }
}

TEST_F(PackSceneEditorsTest, AMediaItemWithoutAVideoStopsThePreviousItemsVideo) {
  ShowTab(2);
  MediaItemEditorScreen& editor = *screens.mediaItemEditor;
  VideoPanel* panel = editor.videoPanel.Get();
  // The first item's video must really be showing first, or the checks at the end would hold even
  // if nothing had been stopped.
  ASSERT_TRUE(h.StepUntil([&] { return panel->isShown(); })) << h.log.Dump();
  ASSERT_GE(editor.mediaItems.size(), 2u);
  // Changes only the entry in memory, before it is chosen; the database row stays as it was.
  editor.mediaItems[1]->videoFile = std::nullopt;  // a pack row without a video

  // The drop-down's value is an index into mediaItems, so 1 chooses the entry changed above.
  editor.itemDropdown->SetValue(1);
  h.Step();
  EXPECT_EQ(editor.currentItem, editor.mediaItems[1]);
  EXPECT_FALSE(panel->videoPlayer->isPlaying());
  EXPECT_FALSE(panel->isShown());
}

TEST_F(PackSceneEditorsTest, AWordAddedUnderTheEditTabIsFoundByTheLookupWithItsPicture) {
  ASSERT_TRUE(Shown(screens.root));
  // Only letters of the pack are accepted; a word of its own twice is new and unique.
  const std::string first = *data().words.front()->text;
  // If the first word is "aaa", this gives "aaa aaa": it passes the letter check because white
  // space is skipped, and it differs from the word it is made of.
  const std::string text = first + " " + first;

  screens.newWordButton->Press();
  NewWordPopup* popup = screens.wordEditor->openPopup.Get();
  ASSERT_NE(popup, nullptr);
  h.Step();
  popup->wordInput->SetText(text);
  popup->ChoosePicture();
  Pick(kPicture);
  popup->ChooseVideo();
  Pick(kVideo);
  popup->Save();
  h.Step();
  // Makes sure the word reached the data, so that a failure further down points to the lookup and
  // not to the save.
  ASSERT_TRUE(Word(text)) << h.log.Dump();

  ShowPage(PackScreens::kLookupTab);
  EXPECT_FALSE(Shown(packScreens.editorsPage)) << "the edit page is hidden";
  LookUp(text);
  WordLookupScreen& lookup = *packScreens.lookup;
  ASSERT_NE(lookup.currentEntry, nullptr) << h.log.Dump();
  EXPECT_EQ(lookup.currentEntry->text, text);
  EXPECT_EQ(lookup.wordLabel->text, text);
  ASSERT_NE(lookup.pictureImage->sprite, nullptr);
  // A sprite alone proves little, because the default one stands in for a picture that is absent.
  // Only a different sprite shows that the copied file was loaded.
  EXPECT_NE(lookup.pictureImage->sprite, MediaFiles::DefaultSprite()) << "the copied picture is read back";
  EXPECT_EQ(h.log.Count(engine::LogLevel::Error), 0) << h.log.Dump();
}

TEST_F(PackSceneEditorsTest, AWordDeletedUnderTheEditTabIsNoLongerFound) {
  WordEditor* editor = screens.wordEditor;
  WordListItem* row = RowAt<WordListItem>(editor->wordListContent.Get(), 0);
  ASSERT_NE(row, nullptr);
  // Copied before the delete, because deleting rebuilds the list and the row's label goes with it.
  const std::string text = row->label->text;
  // The row must be switched on first: without a chosen word, ShowDeleteConfirm only logs a
  // warning and the panel stays closed.
  row->toggle->SetIsOn(true);
  h.Step();
  editor->ShowDeleteConfirm(true);
  screens.wordDeleteYes->Press();
  h.Step();
  ASSERT_FALSE(Word(text));

  ShowPage(PackScreens::kLookupTab);
  h.log.Clear();
  LookUp(text);
  const WordEntry* shown = packScreens.lookup->currentEntry.get();
  // Both outcomes are accepted, no entry or an entry for some other word; only the deleted text
  // itself is a failure.
  EXPECT_TRUE(shown == nullptr || shown->text != text) << "the deleted word is never shown";
}

TEST_F(PackSceneEditorsTest, TheWordFilterOffersACategoryMadeUnderTheEditTab) {
  // The filter was opened and closed before the category exists.
  ShowPage(PackScreens::kLookupTab);
  packScreens.filterButton->Press();
  h.Step();
  packScreens.filterCloseButton->Press();
  h.Step();
  // The number of toggles from the first opening. The filter must not keep this list when it is
  // opened again.
  const std::size_t before = packScreens.filter->categoryToggles.size();

  ShowPage(PackScreens::kEditTab);
  ShowTab(1);
  screens.newCategoryButton->Press();
  NewCategoryPopup* popup = screens.categoryEditor->openPopup.Get();
  ASSERT_NE(popup, nullptr);
  h.Step();
  popup->nameInput->SetText("ábaco");
  popup->ChoosePicture();
  Pick(kPicture);
  WordListItem* candidate = RowAt<WordListItem>(popup->resultContainer.Get(), 0);
  ASSERT_NE(candidate, nullptr);
  // The chosen candidate is what AddChosenWord takes, so the row has to be on before that call.
  candidate->toggle->SetIsOn(true);
  popup->AddChosenWord();
  h.Step();
  popup->Save();
  h.Step();

  ShowPage(PackScreens::kLookupTab);
  // Switched on before the filter opens, since the loop below expects the category toggles to be
  // usable.
  packScreens.categoryFilterSwitch->SetIsOn(true);
  packScreens.filterButton->Press();
  h.Step();
  const WordFilterPanel& filter = *packScreens.filter;
  std::vector<std::string> names;
  for (const CategoryPtr& c : *data().GetCategories()) names.push_back(c->name.value_or(""));
  // Without this check, a category that was never saved would go unnoticed: the old labels would
  // still equal the old names.
  ASSERT_EQ(names.size(), before + 1) << h.log.Dump();
  std::vector<std::string> labels;
  for (const auto& toggle : filter.categoryToggles) {
    labels.push_back(toggle->GetComponentInChildren<engine::TextLabel>(true)->text);
    EXPECT_TRUE(toggle->interactable()) << "the category filter is switched on";
  }
  // Compares order as well as content, so the new category must stand at the same place in the
  // filter as in the data.
  EXPECT_EQ(labels, names);
  EXPECT_EQ(h.log.Count(engine::LogLevel::Error), 0) << h.log.Dump();
}

}  // namespace
}  // namespace wp::editors_test
