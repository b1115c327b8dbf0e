// The category editor on a generated pack: rows, the chosen category and its words, links and
// unlinks, renames, deletes, picture imports and the new-category pop-up's result.

#include <filesystem>

#include "content/media/MediaFiles.h"
#include "engine/core/EventSystem.h"
#include "tests/screens/editors/EditorsFixture.h"

namespace wp::editors_test {
namespace {

namespace fs = std::filesystem;
using engine::LogLevel;

class CategoryEditorTest : public EditorsTest {
 protected:
  void SetUp() override {
    EditorsTest::SetUp();
    LoadEditors(Spec());
    ShowTab(1);
    editor = screens.categoryEditor;
  }
  virtual testdata::PackSpec Spec() { return DefaultSpec(); }
  std::vector<std::string> CategoryRows() { return RowLabels(editor->categoryListContent.Get()); }
  std::vector<std::string> CategoryWords() { return RowLabels(editor->categoryWordListContent.Get()); }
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
  int Links(int wordId, int categoryId) {
    return CountRows("SELECT COUNT(*) FROM WordCategoryLinks WHERE wordId = " + std::to_string(wordId) +
                     " AND categoryId = " + std::to_string(categoryId));
  }

  CategoryEditorScreen* editor = nullptr;
};

TEST_F(CategoryEditorTest, ChoosingACategoryShowsItsNamePictureAndWordsBySearchKey) {
  EXPECT_EQ(CategoryRows(), (std::vector<std::string>{"Category 1", "Category 2", "Category 3", "Category 4"}));
  EXPECT_FALSE(editor->currentCategory) << "no row is switched on by the build";
  EXPECT_EQ(editor->categories, &data().categories) << "the data manager's list itself";
  h.Step();
  EXPECT_FALSE(Shown(editor->addWordButton));

  ChooseCategory("Category 1");
  ASSERT_TRUE(editor->currentCategory);
  EXPECT_EQ(editor->nameInput->text(), "Category 1");
  EXPECT_TRUE(Shown(editor->pictureImage.Get()->gameObject()));
  ASSERT_TRUE(editor->pictureImage->sprite);
  EXPECT_NE(editor->pictureImage->sprite, MediaFiles::DefaultSprite());
  // Words 0, 4, 8, ... of the pack, ordered by their folded keys: í sorts as i.
  EXPECT_EQ(CategoryWords(), (std::vector<std::string>{"aaa", "aba", "eaa", "eba", "íaa", "íba", "saa", "sba"}));
}

TEST_F(CategoryEditorTest, AddsAndRemovesWordsWithTheLinkCacheKeptUntilTheNextLoad) {
  editor->AddWordToCategory();
  EXPECT_EQ(h.log.Count(LogLevel::Warning, std::string(editor_messages::kChooseFirstWarning)), 1);

  ChooseCategory("Category 1");
  const int categoryId = editor->currentCategory->id;
  editor->letterDropdown->SetValue(1);  // B
  ChooseLetterWord("baa");
  h.Step();
  EXPECT_TRUE(Shown(editor->addWordButton));
  EXPECT_FALSE(Shown(editor->removeWordButton));
  const int wordId = editor->selectedLetterWord->id;
  ASSERT_EQ(Links(wordId, categoryId), 0);
  editor->AddWordToCategory();
  EXPECT_EQ(Links(wordId, categoryId), 1);
  EXPECT_EQ(CategoryWords().size(), 9u);
  EXPECT_EQ(CategoryWords()[2], "baa");

  editor->AddWordToCategory();  // already listed
  EXPECT_EQ(h.log.Count(LogLevel::Warning, std::string(editor_messages::kAlreadyLinkedWarning)), 1);
  EXPECT_EQ(Links(wordId, categoryId), 1);

  const std::size_t cachedLinks = data().wordCategoryLinks.size();
  h.Step();  // the new rows start
  ChooseCategoryWord("aaa");
  h.Step();
  EXPECT_TRUE(Shown(editor->removeWordButton));
  const int aaa = Word("aaa")->id;
  editor->RemoveWordFromCategory();
  EXPECT_EQ(Links(aaa, categoryId), 0);
  const std::vector<std::string> after = CategoryWords();
  EXPECT_EQ(std::count(after.begin(), after.end(), "aaa"), 0);
  EXPECT_FALSE(editor->selectedCategoryWord);
  EXPECT_EQ(data().wordCategoryLinks.size(), cachedLinks) << "the cache keeps the link until the next load";
  h.Step();
  EXPECT_FALSE(Shown(editor->removeWordButton));

  editor->RemoveWordFromCategory();
  EXPECT_EQ(h.log.Count(LogLevel::Warning, std::string(editor_messages::kChooseFirstRemoveWarning)), 1);
}

TEST_F(CategoryEditorTest, AChosenWordOfAnotherCategoryIsRefusedOnRemoval) {
  ChooseCategory("Category 1");
  h.Step();
  ChooseCategoryWord("aba");
  ChooseCategory("Category 2");
  ASSERT_TRUE(editor->selectedCategoryWord) << "the chosen word survives a change of category";
  editor->RemoveWordFromCategory();
  EXPECT_EQ(h.log.Count(LogLevel::Warning, std::string(editor_messages::kNotLinkedWarning)), 1);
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
      EXPECT_EQ(editor->nameInput->text(), "Category 2");
    }
  }
  // The pack picture was copied into the user-data tree when the category became custom.
  EXPECT_TRUE(fs::exists(*paths().GetUserCategoryPicturePath(before->pictureFile)));
  // The data manager's list is re-sorted: the blank name comes first there, not among the rows.
  EXPECT_EQ(data().categories.front()->name, "   ");
  EXPECT_EQ(CategoryRows()[0], "Category 1");
}

TEST_F(CategoryEditorTest, DeletingRunsOnlyTheCategoryDeleteAndMakesTheFirstRowCurrent) {
  editor->ShowDeleteConfirm(true);
  EXPECT_FALSE(Shown(editor->deleteConfirmPanel));
  ChooseCategory("Category 2");
  const CategoryPtr gone = editor->currentCategory;
  const int linksBefore =
      CountRows("SELECT COUNT(*) FROM WordCategoryLinks WHERE categoryId = " + std::to_string(gone->id));
  ASSERT_GT(linksBefore, 0);
  editor->ShowDeleteConfirm(true);
  EXPECT_TRUE(Shown(editor->deleteConfirmPanel));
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
  Pick(kJpeg);
  ASSERT_NE(editor->currentCategory, before) << h.log.Dump();
  const CategoryPtr now = editor->currentCategory;
  EXPECT_EQ(now->isCustom, 1);
  EXPECT_EQ(now->name, "Category 3");
  EXPECT_EQ(now->pictureFile->rfind("Category 3_", 0), 0u);
  EXPECT_TRUE(now->pictureFile->ends_with(MediaImport::PictureTag() + ".jpg"));
  EXPECT_TRUE(fs::exists(*paths().GetUserCategoryPicturePath(now->pictureFile)));
  EXPECT_EQ(editor->pictureImage->sprite->texture()->width(), 4);
  EXPECT_EQ(editor->toastText->text, DemoText("pictureChanged"));
  EXPECT_EQ(RowAt<CategoryListItem>(editor->categoryListContent.Get(), 2)->Item(), now) << "the row is bound again";
  EXPECT_EQ(CountRows("SELECT COUNT(*) FROM Categories WHERE pictureFile = '" + *now->pictureFile + "'"), 1);

  // An empty answer or a file gone since is ignored.
  editor->OnPictureChosen({});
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
  RowAt<WordListItem>(popup->resultContainer.Get(), 0)->toggle->SetIsOn(true);
  popup->AddChosenWord();
  popup->Save();

  EXPECT_EQ(editor->toastText->text, DemoText("categoryAdded"));
  EXPECT_EQ(CategoryRows(),
            (std::vector<std::string>{"Bosque", "Category 1", "Category 2", "Category 3", "Category 4"}));
  CategoryListItem* row = RowAt<CategoryListItem>(editor->categoryListContent.Get(), 0);
  EXPECT_TRUE(row->toggle->isOn());
  ASSERT_TRUE(editor->currentCategory);
  EXPECT_EQ(editor->currentCategory->name, "Bosque");
  EXPECT_EQ(CategoryWords(), (std::vector<std::string>{"aaa"}));
  h.Step();
  EXPECT_FALSE(editor->openPopup);
}

}  // namespace
}  // namespace wp::editors_test
