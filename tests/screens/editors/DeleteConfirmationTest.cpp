// The delete confirmations of the three editors, on a generated pack with the demo's texts: each
// is modal, names the entry it was opened for, deletes that entry whatever is chosen when its
// delete is pressed, and covers none of the controls about that entry. A word deleted in the word
// editor leaves the other editors' lists.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "tests/screens/editors/EditorsFixture.h"

namespace wp::editors_test {
namespace {

// The first object named name at or below root (depth first), or null.
engine::GameObject* Find(engine::GameObject* root, const std::string& name) {
  // A null root gives null, so a missing panel or editor object ends in a failed find.
  if (root == nullptr) return nullptr;
  // An object is tested before its children, and whether it is active plays no part. With a
  // repeated name the first one met wins, even if it lies deeper: a match inside the first child
  // is returned before the second child itself is looked at.
  if (root->name() == name) return root;
  for (engine::GameObject* child : root->children()) {
    if (engine::GameObject* found = Find(child, name)) return found;
  }
  return nullptr;
}

// The rectangle is in world coordinates, so objects under different parents can be compared and a
// centre can be fed to the mouse as it is.
engine::ScreenRect RectOf(const engine::GameObject* object) { return engine::RectTransform::WorldRectOf(object); }

// Fills only the first placeholder and returns a text without one unchanged. "Delete {name}?" with
// the name "ana" becomes "Delete ana?".
std::string Named(std::string text, const std::string& name) {
  const std::string placeholder = "{name}";
  const auto at = text.find(placeholder);
  if (at != std::string::npos) text.replace(at, placeholder.size(), name);
  return text;
}

// One editor: how an entry is chosen, which is current, and where its entries are stored.
struct EditorCase {
  const char* title;
  int tab;
  const char* table;                                       // the working database's table of the entries
  // Every function takes the screens as an argument and looks its object up at the call, since the
  // table of cases outlives the scene of a single test.
  std::function<void(EditorScreens&, int)> choose;         // makes the entry at this index current
  std::function<std::string(EditorScreens&)> currentName;  // "" for none
  // 0 when nothing is chosen.
  std::function<int(EditorScreens&)> currentId;
  std::function<engine::GameObject*(EditorScreens&)> panel;
  std::function<engine::GameObject*(EditorScreens&)> editor;  // the object holding the editor's controls
  std::function<engine::TextLabel*(EditorScreens&)> question;
  std::function<void(EditorScreens&)> open;
  // Tests press this button directly, without the mouse.
  std::function<engine::Button*(EditorScreens&)> yes;
  const char* filePicker;                 // a button that opens the file dialog
  // Each name is looked up with Find below the editor's object, and a name that is not found fails
  // the test.
  std::vector<const char*> coveredNever;  // the controls about the entry
};

const std::vector<EditorCase>& Cases() {
  // Built once and shared by the tests of this file, so no function here may hold on to a screen
  // object.
  static const std::vector<EditorCase> cases = {
      {"word editor",
       0,
       "Words",
       [](EditorScreens& s, int i) {
         // Switching the row's toggle on is what chooses the word. RowAt counts only active rows
         // that are not about to be destroyed and gives null past the last, so the index has to
         // exist.
         RowAt<WordListItem>(s.wordEditor->wordListContent.Get(), i)->toggle->SetIsOn(true);
       },
       [](EditorScreens& s) { return s.wordEditor->currentWord ? s.wordEditor->currentWord->text.value_or("") : ""; },
       [](EditorScreens& s) { return s.wordEditor->currentWord ? s.wordEditor->currentWord->id : 0; },
       [](EditorScreens& s) { return s.wordEditor->deleteConfirmPanel.Get(); },
       [](EditorScreens& s) { return s.wordEditor->gameObject(); },
       [](EditorScreens& s) { return s.wordEditor->deleteQuestionLabel.Get(); },
       [](EditorScreens& s) { s.wordEditor->ShowDeleteConfirm(true); },
       [](EditorScreens& s) { return s.wordDeleteYes; },
       "Change picture",
       {"Name", "Picture frame", "Change picture", "Video frame", "Change video", "Second video frame",
        "Change second video"}},
      {"category editor",
       1,
       "Categories",
       [](EditorScreens& s, int i) {
         RowAt<CategoryListItem>(s.categoryEditor->categoryListContent.Get(), i)->toggle->SetIsOn(true);
       },
       [](EditorScreens& s) {
         // A category without a name reads as "", the same as no category; the test that needs a
         // name asserts that it is not empty.
         return s.categoryEditor->currentCategory ? s.categoryEditor->currentCategory->name.value_or("") : "";
       },
       [](EditorScreens& s) { return s.categoryEditor->currentCategory ? s.categoryEditor->currentCategory->id : 0; },
       [](EditorScreens& s) { return s.categoryEditor->deleteConfirmPanel.Get(); },
       [](EditorScreens& s) { return s.categoryEditor->gameObject(); },
       [](EditorScreens& s) { return s.categoryEditor->deleteQuestionLabel.Get(); },
       [](EditorScreens& s) { s.categoryEditor->ShowDeleteConfirm(true); },
       [](EditorScreens& s) { return s.categoryDeleteYes; },
       "Change picture",
       {"Name", "Picture frame", "Change picture", "Category list"}},
      {"media-item editor",
       2,
       "MediaItems",
       [](EditorScreens& s, int i) { s.mediaItemEditor->itemDropdown->SetValue(i); },
       [](EditorScreens& s) {
         return s.mediaItemEditor->currentItem ? s.mediaItemEditor->currentItem->name.value_or("") : "";
       },
       [](EditorScreens& s) { return s.mediaItemEditor->currentItem ? s.mediaItemEditor->currentItem->id : 0; },
       [](EditorScreens& s) { return s.mediaItemEditor->deleteConfirmPanel.Get(); },
       [](EditorScreens& s) { return s.mediaItemEditor->gameObject(); },
       [](EditorScreens& s) { return s.mediaItemEditor->deleteQuestionLabel.Get(); },
       [](EditorScreens& s) { s.mediaItemEditor->ShowDeleteConfirm(true); },
       [](EditorScreens& s) { return s.mediaItemDeleteYes; },
       "Change video",
       {"Name", "Item", "Video frame", "Change video"}},
  };
  return cases;
}

class DeleteConfirmationTest : public EditorsTest {
 protected:
  void SetUp() override {
    // The base class registers the scenes that LoadEditors then loads by name, so it has to run
    // first.
    EditorsTest::SetUp();
    LoadEditors();
  }
  void Click(engine::Vector2 p) {
    // The click goes through the input queue, so it reaches whatever the interface finds at that
    // point, unlike a direct Press on a button. Press and release are both fed before the one
    // frame that handles them.
    engine::Input::FeedMouseMove(p);
    engine::Input::FeedMouseButton(0, true);
    engine::Input::FeedMouseButton(0, false);
    h.Step();
  }
  // 1 while the entry is stored, 0 once it is deleted. CountRows answers -1 when the query yields
  // no value, so a failed query matches neither expectation.
  int Rows(const char* table, int id) {
    return CountRows(std::string("SELECT COUNT(*) FROM ") + table + " WHERE id = " + std::to_string(id));
  }
};

TEST_F(DeleteConfirmationTest, TheConfirmationIsModalNamesItsEntryAndDeletesThatOneAfterAnotherWasChosen) {
  // The three cases run one after another in the same scene and on the same database.
  for (const EditorCase& c : Cases()) {
    SCOPED_TRACE(c.title);
    ShowTab(c.tab);
    c.choose(screens, 1);
    h.Step();
    // Name and id are kept as copies, because the current entry changes before the delete is
    // pressed.
    const std::string first = c.currentName(screens);
    const int firstId = c.currentId(screens);
    ASSERT_FALSE(first.empty());
    c.open(screens);
    h.Step();
    engine::GameObject* panel = c.panel(screens);
    ASSERT_TRUE(panel->activeInHierarchy());
    EXPECT_EQ(c.question(screens)->text, Named(DemoText("deleteNamedQuestion"), first));

    // Nothing behind the confirmation reacts: neither a click on a control under it nor a letter.
    engine::GameObject* picker = Find(c.editor(screens), c.filePicker);
    ASSERT_NE(picker, nullptr);
    // This button opens the file dialog when a click reaches it, so a dialog that stays closed
    // shows the click was held back. The card does not lie over the button, as the next test
    // checks, so it is not the card alone that stops the click.
    Click(RectOf(picker).center());
    EXPECT_FALSE(engine::FileBrowser::IsOpen());
    h.Type("b");
    h.Step();
    EXPECT_EQ(c.currentId(screens), firstId) << "a typed letter changed the entry under the confirmation";

    // Another entry chosen in the meantime (as code can) is not what the delete acts on.
    c.choose(screens, 2);
    h.Step();
    const int otherId = c.currentId(screens);
    // Without a real change of entry the checks below could not tell the entry the question named
    // from the current one.
    ASSERT_NE(otherId, firstId);
    // The question was opened for row 1 and row 2 is current now: row 1 has to go from the table
    // and row 2 has to stay.
    c.yes(screens)->Press();
    h.Step();
    EXPECT_EQ(Rows(c.table, firstId), 0) << first;
    EXPECT_EQ(Rows(c.table, otherId), 1);
    EXPECT_EQ(c.currentId(screens), otherId) << "the other entry stays chosen";
    EXPECT_FALSE(panel->activeSelf());
  }
}

TEST_F(DeleteConfirmationTest, TheConfirmationCoversNoControlAboutItsEntry) {
  for (const EditorCase& c : Cases()) {
    SCOPED_TRACE(c.title);
    ShowTab(c.tab);
    c.choose(screens, 0);
    c.open(screens);
    h.Step();
    engine::GameObject* panel = c.panel(screens);
    // Only the object named "Card" inside the panel is measured, after the frame above has laid it
    // out.
    const engine::ScreenRect card = RectOf(Find(panel, "Card"));
    // A card without width would overlap nothing, and the loop below would pass without showing
    // anything.
    ASSERT_GT(card.width, 0);
    for (const char* name : c.coveredNever) {
      engine::GameObject* control = Find(c.editor(screens), name);
      ASSERT_NE(control, nullptr) << name;
      const engine::ScreenRect overlap = card.Intersect(RectOf(control));
      // Two rectangles overlap only if the shared part has both width and height. A control ending
      // at x = 400 beside a card starting at x = 400 shares just an edge: the width is 0 and the
      // check passes.
      EXPECT_TRUE(overlap.width <= 0 || overlap.height <= 0) << name << " lies under the confirmation";
    }
    // Deleting the entry also closes the confirmation, so it is not left open when the next case
    // switches tabs.
    c.yes(screens)->Press();
    h.Step();
  }
}

TEST_F(DeleteConfirmationTest, KeepClosesTheConfirmationAndDeletesNothing) {
  ShowTab(1);
  // Index 1 is the category editor, which matches the tab shown above.
  const EditorCase& c = Cases()[1];
  c.choose(screens, 0);
  const int id = c.currentId(screens);
  c.open(screens);
  h.Step();
  engine::Button* keep = Find(c.panel(screens), "Keep")->GetComponent<engine::Button>();
  // A real mouse click, which shows that the card's own buttons still react while the controls
  // behind are blocked. Click runs the frame itself, so the result can be read at once.
  Click(RectOf(keep->gameObject()).center());
  EXPECT_FALSE(c.panel(screens)->activeSelf());
  EXPECT_EQ(Rows(c.table, id), 1);
  // A delete pressed after the confirmation closed has no entry to act on.
  c.yes(screens)->Press();
  EXPECT_EQ(Rows(c.table, id), 1);
}

class PackSceneDeleteConfirmationTest : public DeleteConfirmationTest {
 protected:
  void SetUp() override {
    // Goes past DeleteConfirmationTest::SetUp, which would load the "Edit" scene; here the pack is
    // loaded once, into the "Pack" scene with its tab bar.
    EditorsTest::SetUp();
    LoadEditors(DefaultSpec(), "Pack");
  }
};

TEST_F(PackSceneDeleteConfirmationTest, TheTabBarTakesNoClickWhileTheConfirmationIsOpen) {
  // The editors sit under this tab, so it has to be on before a word can be chosen and the
  // confirmation shown.
  packScreens.tabs[PackScreens::kEditTab]->SetIsOn(true);
  h.Step(2);
  RowAt<WordListItem>(screens.wordEditor->wordListContent.Get(), 0)->toggle->SetIsOn(true);
  screens.wordEditor->ShowDeleteConfirm(true);
  h.Step();
  Click(RectOf(packScreens.tabs[PackScreens::kHomeTab]->gameObject()).center());
  // A click that got through would switch pages, so the test looks at both pages as well as at the
  // confirmation.
  EXPECT_TRUE(packScreens.editorsPage->activeSelf());
  EXPECT_FALSE(packScreens.pages[PackScreens::kHomeTab]->activeSelf());
  EXPECT_TRUE(screens.wordEditor->IsDeleteConfirmOpen());
}

TEST_F(DeleteConfirmationTest, AWordDeletedInTheWordEditorLeavesTheOtherEditorsLists) {
  // The category editor shows the letter A's words and its first category's words.
  ShowTab(1);
  CategoryEditorScreen* categories = screens.categoryEditor;
  RowAt<CategoryListItem>(categories->categoryListContent.Get(), 0)->toggle->SetIsOn(true);
  h.Step();
  const std::vector<std::string> linked = RowLabels(categories->categoryWordListContent.Get());
  ASSERT_FALSE(linked.empty());
  const std::string doomed = linked.front();
  // The word has to stand in both lists beforehand; otherwise its absence at the end would prove
  // nothing.
  ASSERT_NE(RowNamed<WordListItem>(categories->letterWordListContent.Get(), doomed), nullptr)
      << "the word is in the letter list too";
  // Leaves the category editor holding the word as its selection while another editor deletes it.
  RowNamed<WordListItem>(categories->letterWordListContent.Get(), doomed)->toggle->SetIsOn(true);
  ASSERT_TRUE(categories->selectedLetterWord);

  ShowTab(0);
  RowNamed<WordListItem>(screens.wordEditor->wordListContent.Get(), doomed)->toggle->SetIsOn(true);
  screens.wordEditor->ShowDeleteConfirm(true);
  screens.wordDeleteYes->Press();
  h.Step();
  // The word has to be gone from the cache before the lists of the other editor are worth
  // checking.
  ASSERT_EQ(Word(doomed), nullptr);

  ShowTab(1);
  EXPECT_EQ(RowNamed<WordListItem>(categories->letterWordListContent.Get(), doomed), nullptr);
  EXPECT_EQ(RowNamed<WordListItem>(categories->categoryWordListContent.Get(), doomed), nullptr);
  EXPECT_FALSE(categories->selectedLetterWord) << "the deleted word cannot be added";
  h.Step();
  // The button's state is read one frame after the selection was found empty.
  EXPECT_FALSE(Shown(categories->addWordButton));
}

}  // namespace
}  // namespace wp::editors_test
