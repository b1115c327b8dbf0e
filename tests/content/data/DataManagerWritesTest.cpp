/*
 * Runs the adding, updating, linking and deleting calls of DataManager on a small generated pack
 * and checks what they leave behind. A write can show in the cached lists, in the rows of the
 * working database, in the log and in the picture and video files on disk, and the tests compare
 * whichever of these the case touches. The fixture loads a fresh pack before a test starts, so the
 * expected numbers rest on 12 words, 3 categories and 2 media items. Calls go through data(),
 * while rows are read back over a separate connection, so a change made only in memory does not
 * pass for a stored one.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "content/records/PackSchema.h"
#include "engine/io/Files.h"
#include "tests/content/data/DataTestSupport.h"

using namespace engine;
using namespace wp;
using data_test::DataFixture;
using data_test::SmallSpec;
using data_test::Touch;
namespace fs = std::filesystem;

namespace {

// Keeps the list's order, so a comparison checks the sorting as well as the content. A null name
// comes out as "<null>" and so differs from an empty one.
std::vector<std::string> Names(const CategoryList& list) {
  std::vector<std::string> out;
  for (const auto& c : list) out.push_back(c->name.value_or("<null>"));
  return out;
}

// Compares pointers, not contents: a copy of a word with the same identifier and text does not
// count as held.
bool Holds(const WordList& list, const WordPtr& word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

// A loaded pack whose records name real picture files in the pack tree.
class DataManagerWritesTest : public DataFixture {
 protected:
  // A fatal failure here keeps the test body from running, so no test goes on with a pack that did
  // not load; the log dump then tells why.
  void SetUp() override {
    DataFixture::SetUp();
    auto spec = SmallSpec();
    // SmallSpec asks for file names only. The update tests copy pictures from the pack tree, so
    // the files have to exist, and the mode must be set before Make writes the pack.
    spec.pictures = testdata::FileMode::PerRecord;
    pack = Make(spec);
    Load(pack);
    ASSERT_TRUE(data().IsReady()) << h.log.Dump();
  }
  // The picture name is derived from the text, "gato" giving "gato.png", but no such file is
  // created. The identifier is left alone, since AddWord is what assigns it.
  WordPtr NewWord(const std::string& text) {
    auto word = std::make_shared<WordEntry>();
    word->text = text;
    word->pictureFile = text + ".png";
    word->createdAt = word->updatedAt = DateTime::Now();
    word->isCustom = 1;
    return word;
  }
  CategoryPtr NewCategory(const std::string& name) {
    auto category = std::make_shared<Category>();
    category->name = name;
    category->isCustom = 1;
    return category;
  }
  // Opens a new connection for each call and closes it once the rows are returned, so it sees what
  // has reached the database file, not the manager's own state.
  Rows Query(const std::string& sql) { return OpenWorking()->QueryRows(sql, Params{}); }
  // Needs a statement that yields at least one row. A count(*) does so even when nothing matches;
  // a plain column select by identifier relies on the row being there.
  std::int64_t Number(const std::string& sql) { return Query(sql).At(0)->Value(0)->ToInt64(); }

  testdata::GeneratedPack pack;
};

TEST_F(DataManagerWritesTest, AddWordFilesALowerCaseWordUnderItsUpperCaseInitialAndAnEmptyTextNowhere) {
  const auto word = NewWord("gato");
  data().AddWord(word);
  // The pack uses the identifiers up to 12, so a larger one shows that the database assigned it
  // and that AddWord wrote it back into the caller's record.
  EXPECT_GT(word->id, 12);
  EXPECT_EQ(word->searchKey, "gato");
  EXPECT_EQ(data().words.back(), word);
  // The initial is put in upper case, so "gato" goes under "G". The list holds this word alone
  // because no pack word starts with that letter.
  EXPECT_EQ(data().wordsByInitial.at("G"), WordList{word});
  EXPECT_EQ(data().SearchWords(std::string("GA")), WordList{word});
  EXPECT_EQ(Number("SELECT count(*) FROM Words WHERE text = 'gato' AND isCustom = 1 AND firstMergeFlag = 0"), 1);

  // An empty text has no initial. The word still joins the full list, but the number of initials
  // must stay the same, so no entry with an empty key appears.
  const auto sizes = data().wordsByInitial.size();
  const auto empty = NewWord("");
  data().AddWord(empty);
  EXPECT_EQ(data().words.back(), empty);
  EXPECT_EQ(data().wordsByInitial.size(), sizes);

  // A null record or text is refused before anything is written.
  const auto before = Number("SELECT count(*) FROM Words");
  auto nullText = NewWord("x");
  nullText->text.reset();
  data().AddWord(nullText);
  data().AddWord(nullptr);
  EXPECT_EQ(Number("SELECT count(*) FROM Words"), before);
  EXPECT_EQ(nullText->id, 0);
  // One error for the null text and one for the null record. The log is not cleared in this test,
  // so the count also shows that the two adds before them logged none.
  EXPECT_EQ(h.log.Count(LogLevel::Error), 2);
}

TEST_F(DataManagerWritesTest, CategoriesStayInCaseInsensitiveOrderAfterAnAddAndAnUpdate) {
  const auto added = data().AddCategory(NewCategory("category 15"));
  ASSERT_NE(added, nullptr);
  EXPECT_GT(added->id, 3);
  // Ignoring case, "category 15" follows its own beginning "Category 1" and comes before "Category
  // 2", as 1 is less than 2 at the first differing character. An order by character code would put
  // the lower-case name last.
  EXPECT_EQ(Names(data().categories),
            (std::vector<std::string>{"Category 1", "category 15", "Category 2", "Category 3"}));
  // A new category gets no entry in the filter, and a category without an entry counts as enabled.
  EXPECT_FALSE(data().categoryFilter.contains(added->id));
  EXPECT_TRUE(data().IsCategoryEnabled(added->id));

  // The editor passes a changed copy: it replaces the stored record in the cache.
  auto copy = std::make_shared<Category>(*data().categories.front());
  copy->name = "a first";
  copy->isCustom = 1;
  data().UpdateCategory(copy);
  EXPECT_EQ(Names(data().categories), (std::vector<std::string>{"a first", "category 15", "Category 2", "Category 3"}));
  // The cache must now hold the very object that was passed in. With the size still 4, this shows
  // a replacement in the sorted place, not a second entry.
  EXPECT_EQ(data().categories.front(), copy);
  EXPECT_EQ(data().categories.size(), 4u);
  EXPECT_EQ(data().AddCategory(nullptr), nullptr);
}

// Unlike categories, media items are not sorted on an add: a name that would come first
// alphabetically still ends up last. The unset extraText is stored as NULL, not as an empty text.
TEST_F(DataManagerWritesTest, AddMediaItemAppendsWhateverItsName) {
  auto item = std::make_shared<MediaItem>();
  item->name = "AAA first by name";
  const auto added = data().AddMediaItem(item);
  EXPECT_EQ(added, item);
  EXPECT_EQ(data().mediaItems.back(), item);
  EXPECT_EQ(Number("SELECT count(*) FROM MediaItems WHERE name = 'AAA first by name' AND extraText IS NULL"), 1);
}

TEST_F(DataManagerWritesTest, LinkingTwiceLeavesOneRowWithAMovedUpdateTimeAndTheCacheAsLoaded) {
  const WordPtr word = data().words.back();  // word 12 is in category 3 only
  const CategoryPtr category = data().categories.front();
  // Takes a copy of the cached links, to compare with the cache after both link calls.
  const auto linksBefore = data().wordCategoryLinks;
  EXPECT_TRUE(data().LinkWordToCategory(word, category));
  const std::string row = "SELECT * FROM WordCategoryLinks WHERE wordId = " + std::to_string(word->id) +
                          " AND categoryId = " + std::to_string(category->id);
  ASSERT_EQ(Query(row).size(), 1u);
  // Copies the row out of the temporary result, because its identifier and creation time are
  // needed again after the second link call.
  const auto link = *Query(row).At(0);
  // The user's link carries the constants that make the merge carry it over.
  EXPECT_EQ(link.Value("extraNumber")->ToInt64(), 1);
  EXPECT_EQ(link.Value("firstMergeFlag")->ToInt64(), 0);
  EXPECT_EQ(link.Value("secondMergeFlag")->ToInt64(), 0);

  // Moves the update time far back, so the second call's new time can be told apart without
  // waiting for the clock.
  Exec(Working(), {"UPDATE WordCategoryLinks SET updatedAt = '2020-01-01 00:00:00.000000' WHERE id = " +
                   std::to_string(link.Value("id")->ToInt64())});
  EXPECT_TRUE(data().LinkWordToCategory(word, category));
  const auto rows = Query(row);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_GT(DateTime::Parse(rows.At(0)->Value("updatedAt")->ToText()).value(), DateTime::FromParts(2020, 1, 2));
  // The same creation time shows that the existing row was updated, not deleted and inserted
  // again.
  EXPECT_EQ(rows.At(0)->Value("createdAt")->ToText(), link.Value("createdAt")->ToText());

  // Links change only the database: the cache and the category filter keep the last load's links.
  EXPECT_EQ(data().wordCategoryLinks, linksBefore);
  // With category 3 switched off, the word stays hidden although the database now also links it to
  // the enabled category 1. The filter still works from the cached links, which know category 3
  // only.
  data().SetCategoryFilterOn(true);
  data().SetCategoryFilter(3, false);
  EXPECT_FALSE(Holds(data().Search(word->text), word));
}

TEST_F(DataManagerWritesTest, MediaItemLinksCarryTheSameConstantsAndNullArgumentsWriteNothing) {
  const WordPtr word = data().words.front();
  const MediaItemPtr item = data().mediaItems.back();
  EXPECT_TRUE(data().LinkWordToMediaItem(word, item));
  // The repeated call also reports success, but it must find the existing row: the query below
  // expects exactly one.
  EXPECT_TRUE(data().LinkWordToMediaItem(word, item));
  const auto rows =
      Query("SELECT * FROM WordMediaItemLinks WHERE wordId = 1 AND mediaItemId = " + std::to_string(item->id));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows.At(0)->Value("extraNumber")->ToInt64(), 1);
  EXPECT_EQ(rows.At(0)->Value("firstMergeFlag")->ToInt64(), 0);
  EXPECT_EQ(rows.At(0)->Value("secondMergeFlag")->ToInt64(), 0);

  const auto categoryLinks = Number("SELECT count(*) FROM WordCategoryLinks");
  const auto itemLinks = Number("SELECT count(*) FROM WordMediaItemLinks");
  // Cleared here so that the three errors counted at the end belong to the three calls with a null
  // argument.
  h.log.Clear();
  EXPECT_FALSE(data().LinkWordToCategory(nullptr, data().categories.front()));
  EXPECT_FALSE(data().LinkWordToCategory(word, nullptr));
  EXPECT_FALSE(data().LinkWordToMediaItem(nullptr, item));
  EXPECT_EQ(Number("SELECT count(*) FROM WordCategoryLinks"), categoryLinks);
  EXPECT_EQ(Number("SELECT count(*) FROM WordMediaItemLinks"), itemLinks);
  EXPECT_EQ(h.log.Count(LogLevel::Error), 3);
}

// A record deleted while a screen still shows it cannot be linked: the link is refused (false,
// an error naming it) and no row is written, so no link ever names a record that is gone. The
// pop-up saves that would link it write nothing at all.
TEST_F(DataManagerWritesTest, ARecordDeletedMeanwhileIsNeverLinked) {
  // One refused link. Both functions run inside the loop, not when the table is built, so
  // expressions such as data().categories.front() see the cache as the earlier cases left it.
  struct Case {
    const char* label;
    std::function<void()> remove;  // deletes one end, as the editors do
    std::function<bool()> link;
    const char* named;  // in the error
  };
  // The records are fetched before the first delete, since a delete shifts the positions in the
  // lists. The shared pointers keep them alive afterwards, as a screen that still shows them
  // would.
  const WordPtr word = data().words.at(1);
  const CategoryPtr category = data().categories.at(1);
  const MediaItemPtr item = data().mediaItems.front();
  const WordPtr other = data().words.at(2);
  // The order matters: the second case removes nothing itself and relies on the first one having
  // deleted the word.
  const std::vector<Case> cases = {
      {"a deleted word into a category", [&] { data().DeleteWord(word); },
       [&] { return data().LinkWordToCategory(word, data().categories.front()); }, "word"},
      {"a deleted word to a media item", [] {}, [&] { return data().LinkWordToMediaItem(word, item); }, "word"},
      {"a word into a deleted category", [&] { data().DeleteCategory(category); },
       [&] { return data().LinkWordToCategory(other, category); }, "category"},
      {"a word to a deleted media item", [&] { data().DeleteMediaItem(item); },
       [&] { return data().LinkWordToMediaItem(other, item); }, "media item"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    c.remove();
    // Counted after the removal and before the link, so a difference can only come from the
    // refused link.
    const auto categoryLinks = Number("SELECT count(*) FROM WordCategoryLinks");
    const auto itemLinks = Number("SELECT count(*) FROM WordMediaItemLinks");
    h.log.Clear();
    EXPECT_FALSE(c.link());
    EXPECT_EQ(h.log.Count(LogLevel::Error, std::string(c.named) + " "), 1) << h.log.Dump();
    EXPECT_EQ(h.log.Count(LogLevel::Error, "no longer exists"), 1) << h.log.Dump();
    EXPECT_EQ(Number("SELECT count(*) FROM WordCategoryLinks"), categoryLinks);
    EXPECT_EQ(Number("SELECT count(*) FROM WordMediaItemLinks"), itemLinks);
  }

  auto added = std::make_shared<Category>();
  added->name = "With a gone word";
  // The word that still exists comes first in the list. A save that wrote as it went would leave
  // the category and that word's link behind before meeting the deleted word; neither row may
  // remain.
  EXPECT_EQ(data().SaveNewCategory(added, {other, word}), nullptr);
  EXPECT_EQ(Number("SELECT count(*) FROM Categories WHERE name = 'With a gone word'"), 0);
  EXPECT_EQ(Number("SELECT count(*) FROM WordCategoryLinks WHERE wordId = " + std::to_string(other->id) +
                   " AND categoryId NOT IN (SELECT id FROM Categories)"),
            0);
}

// The result is the number of rows deleted: 0 for a category the word was not in, 1 for a real
// link, 0 again when the same link is already gone, and 0 for a null argument.
TEST_F(DataManagerWritesTest, UnlinksReturnTheChangedRowCount) {
  const WordPtr word = data().words.front();  // word 1: category 1, media item 1
  EXPECT_EQ(data().UnlinkWordFromCategory(word, data().categories[1]), 0);
  EXPECT_EQ(data().UnlinkWordFromCategory(word, data().categories[0]), 1);
  EXPECT_EQ(data().UnlinkWordFromCategory(word, data().categories[0]), 0);
  EXPECT_EQ(data().UnlinkWordFromMediaItem(word, data().mediaItems[0]), 1);
  EXPECT_EQ(data().UnlinkWordFromMediaItem(nullptr, data().mediaItems[0]), 0);
  EXPECT_EQ(data().UnlinkWordFromCategory(word, nullptr), 0);
}

TEST_F(DataManagerWritesTest, ARenameFromGatoToPatoMovesTheWordFromGToPAndTheDeleteFindsIt) {
  const auto word = NewWord("gato");
  data().AddWord(word);
  // The cached record itself is changed, so its text already reads "pato" when UpdateWord runs.
  // The word must still leave the "G" list, which therefore cannot be found from the record's
  // current text.
  word->text = "pato";  // the editor changes the cached record, then updates
  data().UpdateWord(word);
  // Asks contains first so that the lookup with [] runs only for a key that is there. The test
  // accepts both an emptied "G" list and a removed one.
  EXPECT_FALSE(data().wordsByInitial.contains("G") && Holds(data().wordsByInitial["G"], word));
  EXPECT_TRUE(Holds(data().wordsByInitial.at("P"), word));
  EXPECT_EQ(word->searchKey, "pato");
  EXPECT_EQ(data().SearchWords(std::string("pa")), WordList{word});
  EXPECT_TRUE(data().SearchWords(std::string("ga")).empty());

  const auto id = std::to_string(word->id);
  data().DeleteWord(word);
  EXPECT_FALSE(Holds(data().wordsByInitial.at("P"), word));
  EXPECT_FALSE(Holds(data().words, word));
  EXPECT_TRUE(data().SearchWords(std::string("pa")).empty());
  EXPECT_EQ(Number("SELECT count(*) FROM Words WHERE id = " + id), 0);
}

TEST_F(DataManagerWritesTest, UpdatingAPackWordCopiesItsUnchangedFilesAndDesignatesTheRowForTheMerge) {
  const WordPtr word = data().words.front();
  ASSERT_EQ(word->isCustom, 0);
  const std::string pictureName = *word->pictureFile;
  const std::string userPicture = *paths().GetUserWordMediaPath(pictureName);
  // The user tree must not hold the picture beforehand, or its presence after the update would
  // prove nothing.
  ASSERT_FALSE(File::Exists(userPicture));
  word->text = "aaa renamed";
  data().UpdateWord(word);
  EXPECT_TRUE(File::Exists(userPicture));
  EXPECT_EQ(fs::file_size(userPicture), fs::file_size(*paths().GetWordMediaPath(pictureName)));
  EXPECT_EQ(word->isCustom, 1);
  // An edited pack word points at its own identifier, which is 1 for this word. The custom word
  // added in the first test has firstMergeFlag 0 instead, so the merge columns tell the two kinds
  // apart.
  EXPECT_EQ(word->secondMergeFlag, word->id);
  // The row as the merge will read it: custom, its own identifier as designation, a new time.
  const auto row = *Query("SELECT * FROM Words WHERE id = 1").At(0);
  EXPECT_EQ(row.Value("text")->ToText(), "aaa renamed");
  EXPECT_EQ(row.Value("isCustom")->ToInt64(), 1);
  EXPECT_EQ(row.Value("firstMergeFlag")->ToInt64(), 1);
  EXPECT_EQ(row.Value("secondMergeFlag")->ToInt64(), 1);
  EXPECT_GT(DateTime::Parse(row.Value("updatedAt")->ToText()).value(), DateTime::FromParts(2024, 1, 2));
  // The generated pack has no video files: their copies are skipped without a message.
  EXPECT_EQ(h.log.Count(LogLevel::Error), 0) << h.log.Dump();
}

TEST_F(DataManagerWritesTest, AnUpdateCopiesTheUnchangedPackPictureAndDeletesTheUserFileNoLongerNamed) {
  // One stored file name gives two paths: the pack's original and the user's copy. The update may
  // create or delete the second, while the first has to survive every step below.
  const CategoryPtr stored = data().categories.front();
  const std::string packPicture = *paths().GetCategoryPicturePath(stored->pictureFile);
  const std::string userCopy = *paths().GetUserCategoryPicturePath(stored->pictureFile);

  // A rename of a pack category: the unchanged pack picture is copied into the user-data tree.
  auto renamed = std::make_shared<Category>(*stored);
  renamed->name = "Renamed";
  renamed->isCustom = 1;
  data().UpdateCategory(renamed);
  ASSERT_TRUE(File::Exists(userCopy));
  EXPECT_TRUE(File::Exists(packPicture));
  EXPECT_EQ(Number("SELECT secondMergeFlag FROM Categories WHERE id = 1"), 1);

  // A second rename while the copy exists keeps it (the copy never overwrites).
  const auto again = std::make_shared<Category>(*renamed);
  again->name = "Renamed again";
  again->isCustom = 0;  // as stored before: the copy step runs again and finds the file there
  *std::find(data().categories.begin(), data().categories.end(), renamed) = again;
  // Has the same name as the cached record and differs in isCustom only, going from 0 to 1. That
  // change alone has to bring the update back to the copy step.
  auto third = std::make_shared<Category>(*again);
  third->isCustom = 1;
  data().UpdateCategory(third);
  EXPECT_TRUE(File::Exists(userCopy));

  // The custom category gets a new imported picture: the user file it no longer names goes.
  const std::string imported = *paths().GetUserCategoryPicturePath(std::string("imported.png"));
  // The new picture is put in place before the update, as an import would do; the update itself
  // only changes which file the record names.
  Touch(imported);
  auto repictured = std::make_shared<Category>(*third);
  repictured->pictureFile = "imported.png";
  data().UpdateCategory(repictured);
  EXPECT_FALSE(File::Exists(userCopy));
  EXPECT_TRUE(File::Exists(imported));
  EXPECT_TRUE(File::Exists(packPicture));

  // When the previous user picture is gone already: the warning, and the update still happens.
  h.log.Clear();
  // The name "next.png" has no file behind it. The update stores it all the same, so a missing
  // picture, old or new, does not stop the row from changing.
  auto last = std::make_shared<Category>(*repictured);
  last->pictureFile = "next.png";
  fs::remove(imported);
  data().UpdateCategory(last);
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "The category picture is missing: " + imported), 1) << h.log.Dump();
  EXPECT_EQ(Query("SELECT pictureFile FROM Categories WHERE id = 1").At(0)->Value(0)->ToText(), "next.png");
}

// A pack category that gets a new picture no longer needs the old one in the user tree, so nothing
// is copied. Its old picture belongs to the pack, so nothing is deleted either.
TEST_F(DataManagerWritesTest, ChangingThePictureOfAPackCategoryCopiesAndDeletesNothing) {
  const CategoryPtr stored = data().categories.front();
  const std::string userCopy = *paths().GetUserCategoryPicturePath(stored->pictureFile);
  auto changed = std::make_shared<Category>(*stored);
  changed->pictureFile = "imported.png";
  changed->isCustom = 1;
  data().UpdateCategory(changed);
  EXPECT_FALSE(File::Exists(userCopy));
  EXPECT_TRUE(File::Exists(*paths().GetCategoryPicturePath(stored->pictureFile)));
  EXPECT_EQ(Number("SELECT isCustom FROM Categories WHERE id = 1"), 1);
}

TEST_F(DataManagerWritesTest, AStoredFileNameOutsideTheUserTreeIsLeftInPlaceWithAWarning) {
  const std::string outside = folders.root() + "/elsewhere/keep.mp4";
  Touch(outside);
  // A custom media item whose stored file is a full path outside the tree, and one that climbs out.
  auto item = std::make_shared<MediaItem>();
  item->name = "custom";
  item->videoFile = outside;
  item->isCustom = 1;
  ASSERT_NE(data().AddMediaItem(item), nullptr);
  // Works on a copy, so the cached item still names the outside file when the update compares old
  // and new.
  auto changed = std::make_shared<MediaItem>(*item);
  changed->videoFile = "new.mp4";
  data().UpdateMediaItem(changed);
  EXPECT_TRUE(File::Exists(outside));
  EXPECT_EQ(h.log.Count(LogLevel::Warning, outside), 1) << h.log.Dump();
  EXPECT_EQ(data().mediaItems.back(), changed);
  EXPECT_EQ(Query("SELECT videoFile FROM MediaItems WHERE id = " + std::to_string(item->id)).At(0)->Value(0)->ToText(),
            "new.mp4");

  const std::string climbing = "../../../../../elsewhere/keep.mp4";
  // Five steps up from the media item folder lead through media, the pack's folder, userdata and
  // the data folder to the scratch root, where "elsewhere" lies. Without this check a wrong number
  // of steps would let the test pass without reaching the file. The word folder used below lies at
  // the same depth.
  ASSERT_TRUE(File::Exists(*paths().GetUserMediaItemPath(climbing)));
  auto word = NewWord("climber");
  word->pictureFile = climbing;
  data().AddWord(word);
  word->pictureFile = "other.png";
  data().UpdateWord(word);
  EXPECT_TRUE(File::Exists(outside));
  // The log is not cleared between the two halves, so this count covers the whole test and not the
  // climbing name alone.
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "does not stay inside its folder is left alone"), 2) << h.log.Dump();
}

TEST_F(DataManagerWritesTest, UpdatesOfRecordsWithoutAStoredRowChangeNothing) {
  auto ghost = std::make_shared<WordEntry>();
  ghost->id = 999;
  ghost->text = "ghost";
  data().UpdateWord(ghost);
  EXPECT_EQ(h.log.Count(LogLevel::Error, "999"), 1);
  // The flag is still 0, so the update is refused before it marks the record as custom.
  EXPECT_EQ(ghost->isCustom, 0);
  auto item = std::make_shared<MediaItem>();
  item->id = 999;
  data().UpdateMediaItem(item);
  auto category = std::make_shared<Category>();
  category->id = 999;
  data().UpdateCategory(category);
  data().UpdateCategory(nullptr);
  data().UpdateWord(nullptr);
  data().UpdateMediaItem(nullptr);
  // One error for each of the three unknown records. The calls with null add none that names 999,
  // and the unchanged sizes below show that an unknown record is not put into the cache.
  EXPECT_EQ(h.log.Count(LogLevel::Error, "999"), 3);
  EXPECT_EQ(data().mediaItems.size(), 2u);
  EXPECT_EQ(data().categories.size(), 3u);
}

TEST_F(DataManagerWritesTest, DeletesRemoveRowAndRecordButLeaveLinksAndFiles) {
  const WordPtr word = data().words.front();
  const CategoryPtr category = data().categories.front();
  const MediaItemPtr item = data().mediaItems.front();
  // Resolved while the word still exists, to check at the end that the delete left the pack's file
  // alone.
  const std::string picture = *paths().GetWordMediaPath(word->pictureFile);
  data().DeleteWord(word);
  data().DeleteCategory(category);
  data().DeleteMediaItem(item);
  EXPECT_FALSE(Holds(data().words, word));
  EXPECT_FALSE(Holds(data().wordsByInitial.at("A"), word));
  EXPECT_EQ(std::find(data().categories.begin(), data().categories.end(), category), data().categories.end());
  EXPECT_EQ(std::find(data().mediaItems.begin(), data().mediaItems.end(), item), data().mediaItems.end());
  EXPECT_EQ(Number("SELECT count(*) FROM Words WHERE id = 1"), 0);
  EXPECT_EQ(Number("SELECT count(*) FROM Categories WHERE id = 1"), 0);
  EXPECT_EQ(Number("SELECT count(*) FROM MediaItems WHERE id = 1"), 0);
  // The links of the deleted records stay in the database, so code that reads the link tables must
  // cope with identifiers that have no record.
  EXPECT_GT(Number("SELECT count(*) FROM WordCategoryLinks WHERE wordId = 1 OR categoryId = 1"), 0);
  EXPECT_GT(Number("SELECT count(*) FROM WordMediaItemLinks WHERE wordId = 1 OR mediaItemId = 1"), 0);
  EXPECT_TRUE(File::Exists(picture));

  // Another object with the same identifier is not "the record": the cache keeps its own.
  const CategoryPtr second = data().categories.front();
  data().DeleteCategory(std::make_shared<Category>(*second));
  EXPECT_EQ(data().categories.front(), second);
  h.log.Clear();
  data().DeleteCategory(nullptr);
  data().DeleteWord(nullptr);
  data().DeleteMediaItem(nullptr);
  EXPECT_EQ(h.log.Count(LogLevel::Error, "No category given"), 1);
  // Twelve words less the one deleted above; the call with null removed nothing.
  EXPECT_EQ(data().words.size(), 11u);
}

}  // namespace
