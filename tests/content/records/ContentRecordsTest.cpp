/*
 * Checks how pack tables are created, written and loaded into records, using a real SQLite file.
 * Each test opens a connection in the fixture, creates the tables through CreatePackSchema or by
 * hand, writes rows with plain SQL or the shared sql:: statements, and compares the loaded records
 * field by field. The tables must exist before a shared statement runs, because opening the
 * connection creates none. Nulls, defaults and merge flags get the closest attention, since a slip
 * there still loads without an error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "content/records/ContentRecords.h"
#include "content/records/PackSchema.h"
#include "engine/dbkit/SqliteConnection.h"
#include "tests/support/content/ScratchFolders.h"

using namespace engine;
using namespace wp;

namespace {

class ContentRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override { db.Open(folders.dataPath() + "/pack.db"); }
  // Declared before db on purpose of lifetime: members are destroyed in reverse order, so the
  // connection is gone before the folders object that supplied its path.
  testdata::ScratchFolders folders;
  SqliteConnection db;
};

TEST_F(ContentRecordsTest, EveryTableHasOneColumnPerFieldButTheSearchKey) {
  CreatePackSchema(db);
  // cid is the column's position in the table, so the comparison below pins the order of the
  // columns as well as their names. A new column has to be added to the expected list at its
  // place.
  const Rows words = db.QueryRows("SELECT name FROM pragma_table_info('Words') ORDER BY cid", Params{});
  std::vector<std::string> columns;
  for (const Row& row : words) columns.push_back(row.Value(0)->ToText());
  EXPECT_EQ(columns, (std::vector<std::string>{"id", "text", "pictureFile", "videoFile", "secondVideoFile",
                                               "firstMergeFlag", "extraText", "createdAt", "updatedAt", "isCustom",
                                               "secondMergeFlag", "extraNumber"}));
  // A table name cannot be bound as a parameter, so it is joined into the statement. A missing
  // table makes the statement fail, and a table that starts with rows gives a count other than 0.
  for (const char* table : {"Texts", "Letters", "Categories", "MediaItems", "ItemGroups", "GroupMembers",
                            "WordCategoryLinks", "WordMediaItemLinks"}) {
    EXPECT_EQ(db.QueryRows("SELECT count(*) FROM " + std::string(table), Params{}).At(0)->Value(0)->ToInt64(), 0)
        << table;
  }
  // Creating the schema again leaves the tables as they are.
  db.Execute("INSERT INTO Words (text) VALUES ('kept')", Params{});
  // The row inserted above is the probe: dropping and recreating Words here would bring the count
  // down from 1 to 0.
  CreatePackSchema(db);
  EXPECT_EQ(db.Query<WordEntry>(sql::kAllWords, Params{}).size(), 1u);
}

TEST_F(ContentRecordsTest, NullColumnsLoadAsNullTextsAndDefaults) {
  CreatePackSchema(db);
  // The explicit NULLs override any default of the column, so the loader really meets a null, also
  // for the integer isCustom, which has to come out as 0.
  db.Execute("INSERT INTO Words (id, text, secondVideoFile, isCustom) VALUES (1, 'gato', NULL, NULL)", Params{});
  db.Execute("INSERT INTO MediaItems (id, name, extraText) VALUES (1, 'item', NULL)", Params{});
  const auto words = db.Query<WordEntry>(sql::kAllWords, Params{});
  // The fatal form ends the test here when the count is wrong, before words[0] would index an
  // empty vector.
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0]->text, "gato");
  EXPECT_EQ(words[0]->secondVideoFile, std::nullopt);
  EXPECT_EQ(words[0]->isCustom, 0);
  EXPECT_EQ(words[0]->createdAt, DateTime());
  EXPECT_EQ(words[0]->searchKey, std::nullopt);  // never read from the database
  const auto items = db.Query<MediaItem>(sql::kAllMediaItems, Params{});
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->extraText, std::nullopt);
  // An empty text stays apart from a null one.
  db.Execute("UPDATE MediaItems SET extraText = ''", Params{});
  EXPECT_EQ(db.Query<MediaItem>(sql::kAllMediaItems, Params{})[0]->extraText, "");
}

TEST_F(ContentRecordsTest, AnExtraColumnIsIgnoredAndAMissingColumnLeavesItsFieldAtTheDefault) {
  db.Execute(
      "CREATE TABLE Words (id INTEGER PRIMARY KEY, text TEXT, pictureFile TEXT, somethingNew TEXT, "
      "secondMergeFlag INTEGER)",
      Params{});
  // The values tell matching by name from matching by position: by position, 'ignored' would land
  // in videoFile, the fourth field of the full table, and 2 would miss secondMergeFlag.
  db.Execute("INSERT INTO Words VALUES (4, 'perro', 'perro.png', 'ignored', 2)", Params{});
  const auto words = db.Query<WordEntry>(sql::kAllWords, Params{});
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0]->id, 4);
  EXPECT_EQ(words[0]->pictureFile, "perro.png");
  EXPECT_EQ(words[0]->secondMergeFlag, 2);
  EXPECT_EQ(words[0]->extraText, std::nullopt);
  EXPECT_EQ(words[0]->extraNumber, 0);
  EXPECT_EQ(words[0]->videoFile, std::nullopt);
}

TEST_F(ContentRecordsTest, DateTimesWrittenByTheKitReadBackEqual) {
  CreatePackSchema(db);
  // The fraction gives 23:59:58.123456, so a stored form cut to whole seconds would not compare
  // equal.
  const DateTime created = DateTime::FromParts(2025, 2, 28, 23, 59, 58).AddSeconds(0.123456);
  const DateTime updated = DateTime::Now();
  EXPECT_EQ(db.Execute(sql::kInsertWord, std::string("gato"), std::string("g.png"), std::string("g.mp4"), nullptr, 0,
                       created, updated, 1),
            1);
  const auto id = db.QueryFirst<InsertedRow>(sql::kLastInsertId, Params{});
  ASSERT_TRUE(id.has_value());
  // The query gives an optional around a pointer-like row, hence the dereference followed by the
  // arrow.
  const auto word = db.QueryFirst<WordEntry>(sql::kWordById, (*id)->id);
  ASSERT_TRUE(word.has_value());
  EXPECT_EQ((*word)->createdAt, created);
  EXPECT_EQ((*word)->updatedAt, updated);
  EXPECT_EQ((*word)->secondVideoFile, std::nullopt);
  EXPECT_EQ((*word)->isCustom, 1);
}

TEST_F(ContentRecordsTest, LettersAndCategoriesShareOneFormAndAVariantNamesItsBase) {
  CreatePackSchema(db);
  db.Execute("INSERT INTO Letters (name, baseLetter) VALUES ('a', ''), ('á', 'a'), ('b', NULL)", Params{});
  db.Execute("INSERT INTO Categories (name, baseLetter) VALUES ('Animals', NULL)", Params{});
  const auto letters = db.Query<LetterInfo>(sql::kAllLetters, Params{});
  ASSERT_EQ(letters.size(), 3u);
  EXPECT_EQ(letters[0]->baseLetter, "");
  EXPECT_EQ(letters[1]->baseLetter, "a");
  EXPECT_EQ(letters[2]->baseLetter, std::nullopt);
  const auto folding = db.Query<LetterInfo>(sql::kFoldingLetters, Params{});
  EXPECT_EQ(folding[1]->name, "á");
  const auto categories = db.Query<Category>(sql::kAllCategories, Params{});
  ASSERT_EQ(categories.size(), 1u);
  // Binding to the base type compiles only while a Category can be used as a PictureEntry.
  const PictureEntry& entry = *categories[0];
  EXPECT_EQ(entry.name, "Animals");
}

TEST_F(ContentRecordsTest, TheLinkStatementsWriteTheirConstantsAndTheUpdatesDesignatePackRows) {
  CreatePackSchema(db);
  const DateTime now = DateTime::Now();
  db.Execute(sql::kInsertWordCategoryLink, 1, 2, now, now, 1, 0);
  db.Execute(sql::kInsertWordMediaItemLink, 1, 3, now, now, 1, 0);
  const auto link = db.QueryFirst<WordCategoryLink>(sql::kWordCategoryLink, 1, 2);
  ASSERT_TRUE(link.has_value());
  EXPECT_EQ((*link)->extraNumber, 1);
  EXPECT_EQ((*link)->firstMergeFlag, 0);
  EXPECT_EQ((*link)->secondMergeFlag, 0);
  const auto itemLink = db.QueryFirst<WordMediaItemLink>(sql::kWordMediaItemLink, 1, 3);
  ASSERT_TRUE(itemLink.has_value());
  EXPECT_EQ((*itemLink)->extraNumber, 1);
  EXPECT_EQ((*itemLink)->firstMergeFlag, 0);

  // Pack rows (1, 0) designate themselves; user rows and rows designated already keep their flag.
  db.Execute(
      "INSERT INTO Words (id, text, firstMergeFlag, secondMergeFlag) VALUES (7, 'p', 1, 0), (8, 'u', 0, 0), "
      "(9, 'd', 1, 3)",
      Params{});
  // The same update runs on all three rows, with the id bound last. Row 7 goes from flags (1, 0)
  // to (1, 7), row 8 stays at (0, 0) and row 9 at (1, 3). Writing 9 over the 3 would lose which
  // pack row that row stands for.
  for (int id : {7, 8, 9}) db.Execute(sql::kUpdateWord, std::string("x"), nullptr, nullptr, nullptr, 1, now, id);
  const auto words = db.Query<WordEntry>(sql::kAllWords, Params{});
  EXPECT_EQ(words[0]->secondMergeFlag, 7);
  EXPECT_EQ(words[1]->secondMergeFlag, 0);
  EXPECT_EQ(words[2]->secondMergeFlag, 3);
}

}  // namespace
