// The category editor on a generated pack: rows, the chosen category and its words, links and
// unlinks, renames, deletes, picture imports and the new-category pop-up's result; and on a pack of
// 5,000 categories, a category list that makes only the rows its view needs, shows every category
// once while it scrolls, keeps the choice, and rebinds the right row after a rename, a delete or a
// new category far down the list.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "content/media/MediaFiles.h"
#include "engine/core/EventSystem.h"
#include "engine/ui/KeyboardNavigation.h"
#include "tests/screens/editors/EditorsFixture.h"

namespace wp::editors_test {
namespace {

namespace fs = std::filesystem;
using engine::LogLevel;

// Drives a real category editor screen over a generated content pack and checks each action in
// three places: the widgets, the data manager's memory and the database. SetUp builds the pack
// from Spec(), loads the editors and opens the tab; a derived fixture changes the pack by
// overriding Spec() alone. Tests choose rows by switching their toggles on, call the editor or
// press its buttons, then read labels back or count rows with SQL. Button visibility and enabled
// state are read after h.Step(), since the tests expect them to follow a frame and not the call
// itself. The large-pack fixture adds helpers that work by list position, because there a category
// has a row object only near the view.
class CategoryEditorTest : public EditorsTest {
 protected:
  // The base class is set up first and the editor pointer is taken last, after LoadEditors has
  // run. Spec() is called from here and not from a constructor, so an override in a derived
  // fixture takes effect.
  void SetUp() override {
    EditorsTest::SetUp();
    LoadEditors(Spec());
    ShowTab(1);
    editor = screens.categoryEditor;
  }
  virtual testdata::PackSpec Spec() { return DefaultSpec(); }
  std::vector<std::string> CategoryRows() { return RowLabels(editor->categoryListContent.Get()); }
  std::vector<std::string> CategoryWords() { return RowLabels(editor->categoryWordListContent.Get()); }
  // Finds a row by its label, so the category must have a row object at that moment; the
  // large-pack tests use ClickRowOf instead. The ASSERT leaves this helper only: the calling test
  // goes on after a failed lookup, which is why tests that need the choice assert currentCategory
  // themselves.
  void ChooseCategory(const std::string& name) {
    CategoryListItem* row = RowNamed<CategoryListItem>(editor->categoryListContent.Get(), name);
    ASSERT_NE(row, nullptr) << name;
    row->toggle->SetIsOn(true);
  }
  void ChooseLetterWord(const std::string& text) {
    WordListItem* row = RowNamed<WordListItem>(editor->letterWordListContent.Get(), text);
    ASSERT_NE(row, nullptr) << text;
    row->toggle->SetIsOn(true);
  }
  void ChooseCategoryWord(const std::string& text) {
    WordListItem* row = RowNamed<WordListItem>(editor->categoryWordListContent.Get(), text);
    ASSERT_NE(row, nullptr) << text;
    row->toggle->SetIsOn(true);
  }
  // Reads the database and not the cached wordCategoryLinks, so it shows what was really stored. A
  // result of 1 also proves that a link was not written twice.
  int Links(int wordId, int categoryId) {
    return CountRows("SELECT COUNT(*) FROM WordCategoryLinks WHERE wordId = " + std::to_string(wordId) +
                     " AND categoryId = " + std::to_string(categoryId));
  }

  CategoryEditorScreen* editor = nullptr;
};

TEST_F(CategoryEditorTest, ChoosingACategoryShowsItsNamePictureAndWordsBySearchKey) {
  EXPECT_EQ(CategoryRows(), (std::vector<std::string>{"Category 1", "Category 2", "Category 3", "Category 4"}));
  EXPECT_FALSE(editor->currentCategory) << "no row is switched on by the build";
  // Compares addresses, not contents: the editor must look at the same list object, so that
  // changes made by the data manager reach it without a copy.
  EXPECT_EQ(editor->categories, &data().categories) << "the data manager's list itself";
  // A frame has to pass before the button's visibility is read.
  h.Step();
  EXPECT_FALSE(Shown(editor->addWordButton));

  ChooseCategory("Category 1");
  ASSERT_TRUE(editor->currentCategory);
  EXPECT_EQ(editor->nameInput->text(), "Category 1");
  EXPECT_TRUE(Shown(editor->pictureImage.Get()->gameObject()));
  ASSERT_TRUE(editor->pictureImage->sprite);
  // Being different from the default sprite shows that the pack's own picture was loaded, not the
  // stand-by shown when there is none.
  EXPECT_NE(editor->pictureImage->sprite, MediaFiles::DefaultSprite());
  // Words 0, 4, 8, ... of the pack, ordered by their folded keys: í sorts as i.
  EXPECT_EQ(CategoryWords(), (std::vector<std::string>{"aaa", "aba", "eaa", "eba", "íaa", "íba", "saa", "sba"}));
}

TEST_F(CategoryEditorTest, AddsAndRemovesWordsWithTheLinkCacheKeptUntilTheNextLoad) {
  // Nothing is chosen yet, neither a category nor a word, so the call may only warn. Log counts
  // add up over the whole test, so each message is expected exactly once.
  editor->AddWordToCategory();
  EXPECT_EQ(h.log.Count(LogLevel::Warning, std::string(editor_messages::kChooseFirstWarning)), 1);

  ChooseCategory("Category 1");
  const int categoryId = editor->currentCategory->id;
  editor->letterDropdown->SetValue(1);  // B
  ChooseLetterWord("baa");
  h.Step();
  EXPECT_TRUE(Shown(editor->addWordButton));
  EXPECT_TRUE(editor->addWordButton->interactable());
  EXPECT_FALSE(Shown(editor->removeWordButton));
  const int wordId = editor->selectedLetterWord->id;
  // Proves that the link is absent beforehand; without it the count of 1 after the add would say
  // nothing.
  ASSERT_EQ(Links(wordId, categoryId), 0);
  editor->AddWordToCategory();
  EXPECT_EQ(Links(wordId, categoryId), 1);
  // The eight words of the category become nine. By search key "baa" falls after "aaa" and "aba"
  // and before "eaa", hence index 2.
  EXPECT_EQ(CategoryWords().size(), 9u);
  EXPECT_EQ(CategoryWords()[2], "baa");
  h.Step();
  EXPECT_FALSE(editor->addWordButton->interactable()) << "a word already in the category is greyed";

  editor->AddWordToCategory();  // already listed
  EXPECT_EQ(h.log.Count(LogLevel::Warning, std::string(editor_messages::kAlreadyLinkedWarning)), 1);
  EXPECT_EQ(Links(wordId, categoryId), 1);

  // Measured after the add and just before the removal, so the later comparison covers the removal
  // alone, whatever the add did to the cache.
  const std::size_t cachedLinks = data().wordCategoryLinks.size();
  h.Step();  // the new rows start
  ChooseCategoryWord("aaa");
  h.Step();
  EXPECT_TRUE(Shown(editor->removeWordButton));
  const int aaa = Word("aaa")->id;
  // Removal deletes the database link and takes the word off the list, yet leaves the cached link
  // in place. Code that reads wordCategoryLinks before the next load can therefore still meet a
  // link that the database no longer has.
  editor->RemoveWordFromCategory();
  EXPECT_EQ(Links(aaa, categoryId), 0);
  const std::vector<std::string> after = CategoryWords();
  EXPECT_EQ(std::count(after.begin(), after.end(), "aaa"), 0);
  EXPECT_FALSE(editor->selectedCategoryWord);
  EXPECT_EQ(data().wordCategoryLinks.size(), cachedLinks) << "the cache keeps the link until the next load";
  h.Step();
  EXPECT_FALSE(Shown(editor->removeWordButton));

  // The first removal cleared selectedCategoryWord, so this second call has no word to work on and
  // must stop at the warning.
  editor->RemoveWordFromCategory();
  EXPECT_EQ(h.log.Count(LogLevel::Warning, std::string(editor_messages::kChooseFirstRemoveWarning)), 1);
}

TEST_F(CategoryEditorTest, AChosenWordOfAnotherCategoryIsRefusedOnRemoval) {
  ChooseCategory("Category 1");
  h.Step();
  ChooseCategoryWord("aba");
  // The word list now belongs to Category 2, while selectedCategoryWord still holds "aba" from
  // Category 1. RemoveWordFromCategory must therefore check the link itself and cannot rely on the
  // chosen word being in the current list.
  ChooseCategory("Category 2");
  ASSERT_TRUE(editor->selectedCategoryWord) << "the chosen word survives a change of category";
  editor->RemoveWordFromCategory();
  EXPECT_EQ(h.log.Count(LogLevel::Warning, std::string(editor_messages::kNotLinkedWarning)), 1);
  // The refusal must not touch the link the word does have, the one with category id 1.
  EXPECT_EQ(Links(Word("aba")->id, 1), 1);
}

TEST_F(CategoryEditorTest, RenamesCompareLowerCasedWithoutLeadingBlanksAndStoreTheTextAsTyped) {
  ChooseCategory("Category 2");
  const CategoryPtr before = editor->currentCategory;
  struct Case {
    const char* typed;
    bool writes;
  } cases[] = {{"  CATEGORY 2", false}, {"  Fruta", true}, {"   ", true}};
  for (const Case& c : cases) {
    editor->BeginEdit();
    ASSERT_TRUE(editor->nameInput->interactable());
    editor->nameInput->SetText(c.typed);
    // A write puts a new record object in currentCategory, so comparing pointers before and after
    // tells whether SaveName wrote anything. The id stays the same, which is why the query can use
    // before->id in each case.
    const CategoryPtr was = editor->currentCategory;
    editor->SaveName();
    EXPECT_FALSE(editor->nameInput->interactable()) << c.typed << ": view mode again";
    EXPECT_EQ(editor->currentCategory != was, c.writes) << c.typed;
    if (c.writes) {
      EXPECT_EQ(editor->currentCategory->name, c.typed);
      EXPECT_EQ(CountRows(std::string("SELECT COUNT(*) FROM Categories WHERE isCustom = 1 AND name = '") + c.typed +
                          "' AND id = " + std::to_string(before->id)),
                1);
      EXPECT_EQ(CategoryRows()[1], c.typed) << "relabelled in its old place";
    } else {
      // A refused rename also has to put the stored name back into the input in place of the typed
      // text.
      EXPECT_EQ(editor->nameInput->text(), "Category 2");
    }
  }
  // The pack picture was copied into the user-data tree when the category became custom.
  EXPECT_TRUE(fs::exists(*paths().GetUserCategoryPicturePath(before->pictureFile)));
  // The data manager's list is re-sorted: the blank name comes first there, not among the rows.
  EXPECT_EQ(data().categories.front()->name, "   ");
  // After a rename the row order and the data manager's order differ: the blank name is at index 0
  // of the list but still in row 1. A row's index must not be used to look up a category in data()
  // from then on.
  EXPECT_EQ(CategoryRows()[0], "Category 1");
}

TEST_F(CategoryEditorTest, DeletingRunsOnlyTheCategoryDeleteAndMakesTheFirstRowCurrent) {
  // With no category chosen the request to confirm is ignored and the panel stays hidden.
  editor->ShowDeleteConfirm(true);
  EXPECT_FALSE(Shown(editor->deleteConfirmPanel));
  ChooseCategory("Category 2");
  // Kept because currentCategory moves to another record during the delete, while the checks below
  // still need the old id, picture name and pointer.
  const CategoryPtr gone = editor->currentCategory;
  const int linksBefore =
      CountRows("SELECT COUNT(*) FROM WordCategoryLinks WHERE categoryId = " + std::to_string(gone->id));
  // Without at least one link, the later check that the links stay would pass with 0 equal to 0.
  ASSERT_GT(linksBefore, 0);
  editor->ShowDeleteConfirm(true);
  EXPECT_TRUE(Shown(editor->deleteConfirmPanel));
  // Counts warnings of every kind, and only around the press, so that messages from earlier steps
  // do not matter.
  const int warningsBefore = h.log.Count(engine::LogLevel::Warning);
  screens.categoryDeleteYes->Press();
  EXPECT_EQ(h.log.Count(engine::LogLevel::Warning), warningsBefore) << "the default picture is no missing file";

  EXPECT_EQ(CountRows("SELECT COUNT(*) FROM Categories WHERE id = " + std::to_string(gone->id)), 0);
  EXPECT_EQ(CountRows("SELECT COUNT(*) FROM WordCategoryLinks WHERE categoryId = " + std::to_string(gone->id)),
            linksBefore)
      << "links stay";
  EXPECT_TRUE(fs::exists(*paths().GetCategoryPicturePath(gone->pictureFile))) << "the picture stays";
  EXPECT_EQ(std::count(data().categories.begin(), data().categories.end(), gone), 0);
  EXPECT_EQ(CategoryRows(), (std::vector<std::string>{"Category 1", "Category 3", "Category 4"}));
  ASSERT_TRUE(editor->currentCategory);
  EXPECT_EQ(editor->currentCategory->name, "Category 1") << "the first row switched on";
  EXPECT_EQ(editor->nameInput->text(), "Category 1");
  EXPECT_FALSE(Shown(editor->deleteConfirmPanel));
}

class OneCategoryEditorTest : public CategoryEditorTest {
 protected:
  testdata::PackSpec Spec() override {
    testdata::PackSpec spec = DefaultSpec();
    spec.categories = 1;
    return spec;
  }
};

// With no row left to fall back on, the delete has to empty the form itself: no current category,
// no name, the default picture and no words. The same path logs the no-category warning once.
TEST_F(OneCategoryEditorTest, DeletingTheOnlyCategoryLeavesAnEmptyForm) {
  ChooseCategory("Category 1");
  editor->ShowDeleteConfirm(true);
  screens.categoryDeleteYes->Press();
  EXPECT_TRUE(CategoryRows().empty());
  EXPECT_FALSE(editor->currentCategory);
  EXPECT_EQ(editor->nameInput->text(), "");
  EXPECT_EQ(editor->pictureImage->sprite, MediaFiles::DefaultSprite());
  EXPECT_TRUE(CategoryWords().empty());
  EXPECT_EQ(h.log.Count(LogLevel::Warning, std::string(CategoryEditorScreen::kNoCategoryWarning)), 1);
  h.Step();
  EXPECT_FALSE(Shown(editor->addWordButton));
}

TEST_F(CategoryEditorTest, APickedPictureIsCopiedAndTheUpdatedRecordBecomesCurrent) {
  editor->ChoosePicture();
  EXPECT_FALSE(engine::FileBrowser::IsOpen()) << "no category, no dialog";
  EXPECT_EQ(h.log.Count(LogLevel::Warning, std::string(CategoryEditorScreen::kNoCategoryPictureWarning)), 1);

  ChooseCategory("Category 3");
  const CategoryPtr before = editor->currentCategory;
  editor->ChoosePicture();
  // The result is checked straight after this call, without a frame in between, so the picked file
  // must be handled before Pick returns.
  Pick(kJpeg);
  ASSERT_NE(editor->currentCategory, before) << h.log.Dump();
  const CategoryPtr now = editor->currentCategory;
  EXPECT_EQ(now->isCustom, 1);
  EXPECT_EQ(now->name, "Category 3");
  // Searching backwards from position 0 can match only at the start, so 0 means "begins with". The
  // copied file is named after the category, followed by an underscore, and ends with the picture
  // tag and the extension.
  EXPECT_EQ(now->pictureFile->rfind("Category 3_", 0), 0u);
  EXPECT_TRUE(now->pictureFile->ends_with(MediaImport::PictureTag() + ".jpg"));
  EXPECT_TRUE(fs::exists(*paths().GetUserCategoryPicturePath(now->pictureFile)));
  EXPECT_EQ(editor->pictureImage->sprite->texture()->width(), 4);
  EXPECT_EQ(editor->toastText->text, DemoText("pictureChanged"));
  // Category 3 is the third row, index 2. The update made a new record, so a row still bound to
  // the old one would hand out stale data when clicked.
  EXPECT_EQ(RowAt<CategoryListItem>(editor->categoryListContent.Get(), 2)->Item(), now) << "the row is bound again";
  EXPECT_EQ(CountRows("SELECT COUNT(*) FROM Categories WHERE pictureFile = '" + *now->pictureFile + "'"), 1);

  // An empty answer or a file gone since is ignored.
  editor->OnPictureChosen({});
  // Any accepted picture would replace the record, so an unchanged pointer shows that neither call
  // did anything.
  editor->OnPictureChosen({Fixture("gone.png")});
  EXPECT_EQ(editor->currentCategory, now);
}

TEST_F(CategoryEditorTest, ANewCategoryFromThePopupGetsItsRowSwitchedOnAtItsSortedPlace) {
  ChooseCategory("Category 2");
  screens.newCategoryButton->Press();
  NewCategoryPopup* popup = editor->openPopup.Get();
  ASSERT_NE(popup, nullptr);
  h.Step(2);  // the pop-up's start, then its rows' start
  popup->nameInput->SetText("bosque");
  popup->OnPictureChosen({kPicture});
  // The first result row is "aaa", the one word expected in the new category below.
  RowAt<WordListItem>(popup->resultContainer.Get(), 0)->toggle->SetIsOn(true);
  popup->AddChosenWord();
  popup->Save();

  EXPECT_EQ(editor->toastText->text, DemoText("categoryAdded"));
  // The typed "bosque" is stored as "Bosque" and sorts before the "Category" names, so it takes
  // row 0 and moves the others down. The choice also moves there from Category 2.
  EXPECT_EQ(CategoryRows(),
            (std::vector<std::string>{"Bosque", "Category 1", "Category 2", "Category 3", "Category 4"}));
  CategoryListItem* row = RowAt<CategoryListItem>(editor->categoryListContent.Get(), 0);
  EXPECT_TRUE(row->toggle->isOn());
  ASSERT_TRUE(editor->currentCategory);
  EXPECT_EQ(editor->currentCategory->name, "Bosque");
  EXPECT_EQ(CategoryWords(), (std::vector<std::string>{"aaa"}));
  // The pop-up is expected to be gone after this frame, so the local popup pointer must not be
  // used beyond this point.
  h.Step();
  EXPECT_FALSE(editor->openPopup);
}

// ---- a pack of many categories ----

constexpr int kManyCategories = 5000;

class ManyCategoriesEditorTest : public CategoryEditorTest {
 protected:
  testdata::PackSpec Spec() override {
    testdata::PackSpec spec = DefaultSpec();
    spec.categories = kManyCategories;
    spec.pictures = testdata::FileMode::Shared;
    return spec;
  }
  engine::VirtualList& List() { return *editor->categoryList.Get(); }
  engine::ScreenRect View() { return List().scrollRect->viewport->worldRect(); }
  // At most the rows that fill the view, one more for a row cut at each edge, and the margin.
  std::size_t Allowed() {
    // Row height and spacing are in layout units while View() is in screen units, so the pitch is
    // scaled before dividing. For example, a view of 600, a pitch of 60 and a margin of 2 allow 10
    // + 1 + 4 = 15 rows.
    const float pitch = (List().rowHeight + List().spacing) * List().scrollRect->viewport->scaleFactor();
    return static_cast<std::size_t>(std::ceil(View().height / pitch)) + 1 + 2 * static_cast<std::size_t>(List().margin);
  }
  // The rows that show a category in view, top to bottom, with the position each shows.
  std::vector<std::pair<std::size_t, CategoryListItem*>> RowsInView() {
    // The order of the child objects need not be the order on screen, so rows are sorted by their
    // top edge, which grows downwards.
    std::map<float, std::pair<std::size_t, CategoryListItem*>> byTop;
    for (engine::GameObject* child : editor->categoryListContent->children()) {
      // Children that stand for no category, or that are switched off, are left out. Below, a row
      // that only touches the edge of the view has an intersection of height 0 and does not count
      // either.
      const auto record = List().RecordOf(child);
      if (!record || !child->activeSelf()) continue;
      const engine::ScreenRect r = child->GetComponent<engine::RectTransform>()->worldRect();
      if (r.Intersect(View()).height > 0) byTop[r.y] = {*record, child->GetComponent<CategoryListItem>()};
    }
    std::vector<std::pair<std::size_t, CategoryListItem*>> rows;
    for (const auto& [top, row] : byTop) rows.push_back(row);
    return rows;
  }
  // Drags the list as a person does, so that the row of that position comes to about the middle
  // of the view, and runs the frame.
  void ScrollNear(std::size_t record) {
    // Works in layout units, so the view height is divided by the scale. Position 1 is the top of
    // the list and 0 the bottom. With a pitch of 60, a view of 600 and a scrollable height of
    // 299400, record 4000 gives an offset of 240000 - 300 = 239700 and a position of about 0.2.
    // Record 0 gives an offset of -300, which the clamp turns into 1.
    const float pitch = List().rowHeight + List().spacing;
    const float scrollable = List().scrollRect->scrollableSize().y;
    const float view = View().height / List().scrollRect->viewport->scaleFactor();
    // Guards the division below: a list that fits its view has nothing to scroll.
    ASSERT_GT(scrollable, 0.0f);
    const float offset = static_cast<float>(record) * pitch - view / 2;
    List().scrollRect->SetVerticalNormalizedPosition(std::clamp(1.0f - offset / scrollable, 0.0f, 1.0f));
    h.Step();
  }
  // The row in view that shows that position, switched on as a click does.
  CategoryListItem* ClickRowOf(std::size_t record) {
    // Only rows in view are searched, so scroll near the position first. A miss is reported with
    // ADD_FAILURE because a gtest ASSERT cannot be used in a function that returns a value.
    for (const auto& [at, row] : RowsInView()) {
      if (at != record) continue;
      row->toggle->SetIsOn(true);
      return row;
    }
    ADD_FAILURE() << "no row in view shows position " << record;
    return nullptr;
  }
  // The category names as the database holds them.
  std::multiset<std::string> NamesInDatabase() {
    // A multiset keeps equal names apart, so a duplicated or lost category changes the result even
    // if its name occurs elsewhere.
    std::multiset<std::string> names;
    for (const engine::Row& row : data().dbManager->QueryRows("SELECT name FROM Categories")) {
      names.insert(row.Value(std::size_t{0})->ToText());
    }
    return names;
  }
  std::string NameInDatabase(int id) {
    // "(none)" marks a missing record, which an empty text could not do, as that might be a stored
    // name.
    const engine::Rows rows =
        data().dbManager->QueryRows("SELECT name FROM Categories WHERE id = " + std::to_string(id));
    return rows.empty() ? std::string("(none)") : rows.At(0)->Value(std::size_t{0})->ToText();
  }
};

TEST_F(ManyCategoriesEditorTest, RowsFollowTheViewAndScrollingShowsEachCategoryOnceKeepingTheChoice) {
  std::multiset<std::string> expected;
  for (int i = 0; i < kManyCategories; ++i) expected.insert(testdata::GeneratedCategoryName(i));
  ASSERT_EQ(NamesInDatabase(), expected);
  ASSERT_EQ(List().count(), expected.size());
  ASSERT_GT(View().height, 4 * List().rowHeight);
  EXPECT_LE(List().rowCount(), Allowed());
  EXPECT_FALSE(editor->currentCategory) << "no row is switched on by the build";

  // Position 1 is chosen and not 0, so that the final check of selected() cannot pass through a
  // fallback to the first row.
  CategoryListItem* second = ClickRowOf(1);
  ASSERT_NE(second, nullptr);
  const CategoryPtr chosen = editor->currentCategory;
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen, second->Item());
  EXPECT_EQ(editor->nameInput->text(), second->label->text);

  // Down the whole list, most of a view a step.
  std::map<std::size_t, std::string> seen;
  const float scale = List().scrollRect->viewport->scaleFactor();
  // The step is a fraction of the scrollable height. Moving 0.9 of a view leaves a tenth of
  // overlap, so no category is skipped between two stops. With a view of 600 and 299400 to scroll,
  // it is 540 / 299400, about 0.0018, or some 556 stops.
  const float step = 0.9f * View().height / scale / List().scrollRect->scrollableSize().y;
  // The loop ends only after a stop at or below 0, clamped to 0, so the very bottom is examined
  // even when the steps do not divide the height evenly.
  for (float v = 1.0f;; v -= step) {
    List().scrollRect->SetVerticalNormalizedPosition(std::max(v, 0.0f));
    h.Step();
    const auto rows = RowsInView();
    ASSERT_FALSE(rows.empty());
    // Counting on from the first position in view exposes both a gap and a category shown by two
    // rows.
    std::size_t next = rows.front().first;
    for (const auto& [record, row] : rows) {
      ASSERT_EQ(record, next++) << "consecutive categories, each once";
      ASSERT_TRUE(row->Item());
      EXPECT_EQ(row->label->text, row->Item()->name.value_or(""));
      EXPECT_EQ(row->Item()->name, data().categories[record]->name) << "the data manager's order";
      // Checked at every stop: a row object that showed the chosen category earlier must not stay
      // switched on when it shows another.
      EXPECT_EQ(row->toggle->isOn(), row->Item()->id == chosen->id) << row->label->text;
      // Keyed by position, so categories met twice in the overlap are stored once and the final
      // comparison counts each a single time.
      seen[record] = row->label->text;
    }
    EXPECT_LE(List().rowCount(), Allowed());
    if (v <= 0.0f) break;
  }
  std::multiset<std::string> shown;
  for (const auto& [record, name] : seen) shown.insert(name);
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(editor->currentCategory, chosen) << "scrolling chooses nothing";
  EXPECT_EQ(List().selected(), 1u);
}

TEST_F(ManyCategoriesEditorTest, DownWalksTheCategoriesFarBeyondTheRowsBuilt) {
  engine::KeyboardNavigation::Focus(ClickRowOf(0)->toggle.Get());
  h.Step();
  // Three times the number of rows built at the start, so the focus has to reach categories that
  // had no row then.
  const std::size_t presses = 3 * List().rowCount();
  for (std::size_t i = 1; i <= presses; ++i) {
    h.Press(engine::KeyCode::DownArrow);
    engine::GameObject* focused = engine::EventSystem::current().currentSelectedGameObject();
    // Focus begins at position 0 and each press moves it one category, so after i presses it must
    // be on position i. A skipped or repeated category fails at once.
    ASSERT_EQ(List().RecordOf(focused), i) << "after " << i << " presses";
    EXPECT_EQ(focused->GetComponent<CategoryListItem>()->label->text, data().categories[i]->name.value_or(""));
  }
  EXPECT_LE(List().rowCount(), Allowed());
}

TEST_F(ManyCategoriesEditorTest, ARenameFarDownRelabelsItsRowInItsPlaceAndTheRowKeepsItAfterScrolling) {
  constexpr std::size_t kAt = 4000;
  ScrollNear(kAt);
  ASSERT_NE(ClickRowOf(kAt), nullptr);
  const CategoryPtr before = editor->currentCategory;
  ASSERT_TRUE(before);
  // The neighbours' names are copied now, because the rename re-sorts the data manager's list and
  // kAt then no longer points at the same place in it.
  const std::string above = *data().categories[kAt - 1]->name;
  const std::string below = *data().categories[kAt + 1]->name;

  editor->BeginEdit();
  editor->nameInput->SetText("Zz renamed");
  editor->SaveName();
  ASSERT_NE(editor->currentCategory, before) << h.log.Dump();
  EXPECT_EQ(NameInDatabase(before->id), "Zz renamed");
  // "Zz renamed" sorts last, so the record is at the end of the data manager's list while its row
  // stays at position 4000.
  EXPECT_EQ(data().categories.back()->id, before->id) << "the data manager's list is re-sorted";

  // The row in view shows the new name in the old place, and so it does after a trip to the top.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "at once" : "scrolled away and back");
    std::map<std::size_t, CategoryListItem*> rows;
    // Rows are collected afresh in each pass, since scrolling can bind a row object to another
    // category.
    for (const auto& [record, row] : RowsInView()) rows[record] = row;
    // Tested before the lookups below, because operator[] would insert a null row for a position
    // that is not in view.
    ASSERT_TRUE(rows.count(kAt) && rows.count(kAt - 1) && rows.count(kAt + 1));
    EXPECT_EQ(rows[kAt]->label->text, "Zz renamed");
    EXPECT_EQ(rows[kAt]->Item(), editor->currentCategory);
    EXPECT_TRUE(rows[kAt]->toggle->isOn());
    EXPECT_EQ(rows[kAt - 1]->label->text, above);
    EXPECT_EQ(rows[kAt + 1]->label->text, below);
    ScrollNear(0);
    ScrollNear(kAt);
  }
  EXPECT_LE(List().rowCount(), Allowed());
}

TEST_F(ManyCategoriesEditorTest, ADeleteFarDownTakesItsRowOutAndMakesTheFirstCategoryCurrent) {
  constexpr std::size_t kAt = 3000;
  ScrollNear(kAt);
  ASSERT_NE(ClickRowOf(kAt), nullptr);
  const CategoryPtr gone = editor->currentCategory;
  ASSERT_TRUE(gone);
  const std::string goneName = *gone->name;
  const std::string above = *data().categories[kAt - 1]->name;
  const std::string below = *data().categories[kAt + 1]->name;
  h.Step();  // Delete is live from the frame after the choice
  // Goes through the button and not ShowDeleteConfirm, so the way a user reaches the question is
  // covered too.
  editor->viewModeButton->Press();
  ASSERT_TRUE(Shown(editor->deleteConfirmPanel));
  EXPECT_NE(editor->deleteQuestionLabel->text.find(goneName), std::string::npos)
      << "the question names the chosen category: " << editor->deleteQuestionLabel->text;
  screens.categoryDeleteYes->Press();
  h.Step();

  EXPECT_EQ(NameInDatabase(gone->id), "(none)");
  EXPECT_EQ(NamesInDatabase().size(), static_cast<std::size_t>(kManyCategories - 1));
  EXPECT_EQ(List().count(), static_cast<std::size_t>(kManyCategories - 1));
  std::map<std::size_t, CategoryListItem*> rows;
  for (const auto& [record, row] : RowsInView()) {
    rows[record] = row;
    EXPECT_NE(row->label->text, goneName);
    EXPECT_EQ(row->label->text, row->Item()->name.value_or(""));
  }
  // No scrolling is done after the delete: the first category becomes current far above, yet the
  // view must not jump there.
  ASSERT_TRUE(rows.count(kAt) && rows.count(kAt - 1)) << "the view stays where it was";
  EXPECT_EQ(rows[kAt - 1]->label->text, above);
  // With record 3000 gone, the category that was at 3001 is now at 3000, while 2999 is unchanged.
  EXPECT_EQ(rows[kAt]->label->text, below) << "the rows below move up one place";

  ASSERT_TRUE(editor->currentCategory);
  EXPECT_EQ(editor->currentCategory, data().categories.front());
  EXPECT_EQ(editor->nameInput->text(), *data().categories.front()->name);
  EXPECT_EQ(List().selected(), 0u);
  // The first category's row was out of view when it became current, so only a scroll to the top
  // shows whether its toggle is on, and no other with it.
  ScrollNear(0);
  const auto top = RowsInView();
  ASSERT_FALSE(top.empty());
  for (const auto& [record, row] : top) EXPECT_EQ(row->toggle->isOn(), record == 0) << row->label->text;
}

TEST_F(ManyCategoriesEditorTest, ANewCategoryIsSwitchedOnAtItsSortedPlaceInView) {
  screens.newCategoryButton->Press();
  NewCategoryPopup* popup = editor->openPopup.Get();
  ASSERT_NE(popup, nullptr);
  h.Step(2);  // the pop-up's start, then its rows' start
  popup->nameInput->SetText("Category 2500 b");
  popup->OnPictureChosen({kPicture});
  RowAt<WordListItem>(popup->resultContainer.Get(), 0)->toggle->SetIsOn(true);
  popup->AddChosenWord();
  popup->Save();
  h.Step();

  ASSERT_TRUE(editor->currentCategory);
  EXPECT_EQ(editor->currentCategory->name, "Category 2500 b");
  // The position is looked up and not written as a number, so the test does not depend on exactly
  // how "Category 2500 b" sorts among the generated names. It only needs to be beyond 1000, well
  // outside the rows built at the top.
  const auto place = std::find(data().categories.begin(), data().categories.end(), editor->currentCategory);
  ASSERT_NE(place, data().categories.end());
  const auto at = static_cast<std::size_t>(place - data().categories.begin());
  ASSERT_GT(at, 1000u) << "far down the list";
  EXPECT_EQ(List().count(), static_cast<std::size_t>(kManyCategories + 1));
  EXPECT_EQ(List().selected(), at);
  // Without this flag the loop would pass even if the new row were not in view, because the other
  // rows are rightly switched off.
  bool inView = false;
  for (const auto& [record, row] : RowsInView()) {
    EXPECT_EQ(row->toggle->isOn(), record == at) << row->label->text;
    if (record == at) {
      inView = true;
      EXPECT_EQ(row->label->text, "Category 2500 b");
    }
  }
  EXPECT_TRUE(inView) << "the new row is scrolled into view";
}

}  // namespace
}  // namespace wp::editors_test
