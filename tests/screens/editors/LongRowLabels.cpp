// List rows whose record's text is longer than the row, as the application's pack scene shows them
// (real fonts, offscreen): the category and word rows of the editors and the word browser's rows
// read on one line and end in "…". Pictures are written for a person to look at.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/dbkit/SqliteConnection.h"
#include "engine/render/Run.h"
#include "screens/learning/ChoiceTile.h"
#include "screens/learning/WordBrowserRow.h"
#include "screens/learning/WordBrowserScreen.h"
#include "tests/screens/editors/EditorsFixture.h"

namespace wp::editors_test {
namespace {

const std::string kLongCategory = "Animales de la granja, del bosque y de la selva tropical";
const std::string kLongWord = "abracadabrantemente maravillosa palabra";
const std::string kEllipsis = "\u2026";

class LongRowLabels : public EditorsTest {
 protected:
  void SetUp() override {
    EditorsTest::SetUp();
    std::filesystem::create_directories(WP_SCREENSHOT_DIR);
    testdata::PackSpec spec = DefaultSpec();
    spec.pictureSize = 48;
    h.LoadScene("Boot");
    pack = testdata::GeneratePack(folders.dataPath(), spec);
    {
      engine::SqliteConnection db;
      db.Open(pack.databasePath, engine::OpenMode::MustExist);
      db.Execute("UPDATE Categories SET name = ?1 WHERE id = 2", kLongCategory);
      db.Execute("UPDATE Words SET text = ?1 WHERE id = 1", kLongWord);
    }
    PackPaths::Instance()->activePackFolder = pack.folderName;
    DataManager::Instance()->InstallDatabase(pack.databasePath);
    ASSERT_TRUE(DataManager::Instance()->IsReady()) << h.log.Dump();
    h.LoadScene("Pack");
    h.Step();
  }

  // Renders the window (which also measures every label with the fonts it is drawn with).
  void Shoot(const std::string& name) {
    h.Step();
    const std::string path = std::string(WP_SCREENSHOT_DIR) + "/" + name + ".png";
    ASSERT_TRUE(engine::Offscreen::RenderScreenshot(1280, 800, path)) << h.log.Dump();
  }

  // What a person reads in the row's label: one line inside the label's rectangle, and for a text
  // longer than the row, a start of it that ends in "…".
  static void ExpectOneLine(const engine::TextBase& label, const std::string& full) {
    SCOPED_TRACE(full);
    const engine::TextLayout layout = label.Layout();
    ASSERT_FALSE(layout.pieces.empty());
    std::string shown;
    for (const engine::PlacedRun& piece : layout.pieces) {
      EXPECT_EQ(piece.y, layout.pieces.front().y) << "\"" << piece.run.text << "\" on a line of its own";
      shown += piece.run.text;
    }
    const engine::ScreenRect box = engine::RectTransform::WorldRectOf(label.gameObject());
    EXPECT_LE(layout.width, box.width + 0.5f);
    EXPECT_LE(layout.height, box.height + 0.5f);
    ASSERT_TRUE(shown.ends_with(kEllipsis)) << shown;
    const std::string kept = shown.substr(0, shown.size() - kEllipsis.size());
    EXPECT_FALSE(kept.empty());
    EXPECT_TRUE(full.starts_with(kept)) << shown;
  }
};

TEST_F(LongRowLabels, EditorRowsEndInAnEllipsisOnOneLine) {
  packScreens.tabs[PackScreens::kEditTab]->SetIsOn(true);
  h.Step(2);
  ShowTab(1);
  CategoryEditorScreen* editor = screens.categoryEditor;
  CategoryListItem* category = RowNamed<CategoryListItem>(editor->categoryListContent.Get(), kLongCategory);
  ASSERT_NE(category, nullptr) << "the long name is listed as stored";
  category->toggle->SetIsOn(true);
  h.Step(2);
  Shoot("long_row_labels_category_editor");
  ExpectOneLine(*category->label, kLongCategory);

  ShowTab(0);
  WordListItem* word = RowNamed<WordListItem>(screens.wordEditor->wordListContent.Get(), kLongWord);
  ASSERT_NE(word, nullptr);
  Shoot("long_row_labels_word_editor");
  ExpectOneLine(*word->label, kLongWord);
}

TEST_F(LongRowLabels, WordBrowserRowsEndInAnEllipsisOnOneLine) {
  packScreens.tabs[PackScreens::kBrowseTab]->SetIsOn(true);
  h.Step(2);
  WordBrowserScreen* browser = packScreens.words.browser;
  packScreens.words.categoryModeToggle->SetIsOn(true);
  h.Step();
  ASSERT_EQ(browser->mode, WordBrowserScreen::kCategoryMode);
  WordPtr longWord = Word(kLongWord);
  ASSERT_NE(longWord, nullptr);
  browser->ShowWords(WordList{longWord});
  h.Step(2);
  Shoot("long_row_labels_word_browser");
  learning::WordListItem* row = nullptr;
  for (auto* item : packScreens.words.page->GetComponentsInChildren<learning::WordListItem>()) {
    if (item->item == longWord) row = item;
  }
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->label->text, kLongWord);
  ExpectOneLine(*row->label, kLongWord);

  // The category's tile above: its caption ends in "…" inside the tile's outline.
  ChoiceTile* tile = nullptr;
  for (auto* candidate : packScreens.words.page->GetComponentsInChildren<ChoiceTile>()) {
    if (candidate->caption && candidate->caption.Get()->text == kLongCategory) tile = candidate;
  }
  ASSERT_NE(tile, nullptr) << "the long category has a tile";
  ExpectOneLine(*tile->caption.Get(), kLongCategory);
  const engine::ScreenRect outline = engine::RectTransform::WorldRectOf(tile->gameObject());
  const engine::ScreenRect caption = engine::RectTransform::WorldRectOf(tile->caption->gameObject());
  EXPECT_GE(caption.x, outline.x + 2);
  EXPECT_LE(caption.x + caption.width, outline.x + outline.width - 2);
}

}  // namespace
}  // namespace wp::editors_test
