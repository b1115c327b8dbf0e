// Numbers beyond what a field can hold, in a real pack database and in a pack list, are refused
// values: the field keeps its default and a warning names the table and the column.

#include <gtest/gtest.h>

#include <string>

#include "content/packs/PackInfo.h"
#include "content/records/ContentRecords.h"
#include "content/records/PackSchema.h"
#include "engine/dbkit/SqliteConnection.h"
#include "engine/io/JsonUtility.h"
#include "tests/support/content/ScratchFolders.h"
#include "tests/support/engine/core/Harness.h"

using namespace engine;
using namespace wp;

namespace {

TEST(OutOfRangeValuesTest, DatabaseColumnsBeyondTheFieldAreRefused) {
  testdata::ScratchFolders folders;
  testkit::Harness h;
  SqliteConnection db;
  db.Open(folders.dataPath() + "/pack.db");
  CreatePackSchema(db);
  struct Case {
    const char* label;
    const char* assignment;  // SQL for the row's columns
    const char* column;      // refused, or nullptr when the value fits
    int isCustom;
    int secondMergeFlag;
  };
  const Case cases[] = {
      {"a REAL of 1e308", "isCustom = 1e308", "Words.isCustom", 0, 0},
      {"an infinity", "isCustom = 9e999", "Words.isCustom", 0, 0},
      {"minus an infinity", "isCustom = -9e999", "Words.isCustom", 0, 0},
      {"not a number", "isCustom = (9e999 - 9e999)", nullptr, 0, 0},  // SQLite stores NULL
      {"an integer past 32 bits", "secondMergeFlag = 4294967296", "Words.secondMergeFlag", 0, 0},
      {"a text past 64 bits", "isCustom = '99999999999999999999'", "Words.isCustom", 0, 0},
      {"the largest int", "isCustom = 2147483647", nullptr, 2147483647, 0},
      {"a REAL that fits", "isCustom = 7.9", nullptr, 7, 0},
      {"the smallest int as a REAL", "secondMergeFlag = -2147483648.0", nullptr, 0, -2147483647 - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    db.Execute("DELETE FROM Words", Params{});
    db.Execute("INSERT INTO Words (id, text) VALUES (1, 'gato')", Params{});
    db.Execute(std::string("UPDATE Words SET ") + c.assignment, Params{});
    h.log.Clear();
    const auto words = db.Query<WordEntry>(sql::kAllWords, Params{});
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0]->text, "gato");
    EXPECT_EQ(words[0]->isCustom, c.isCustom);
    EXPECT_EQ(words[0]->secondMergeFlag, c.secondMergeFlag);
    if (c.column != nullptr) {
      EXPECT_EQ(h.log.Count(LogLevel::Warning, std::string("Refused value: ") + c.column), 1) << h.log.Dump();
    } else {
      EXPECT_EQ(h.log.Count(LogLevel::Warning), 0) << h.log.Dump();
    }
  }
}

TEST(OutOfRangeValuesTest, PackListNumbersBeyondTheFieldAreRefused) {
  testkit::Harness h;
  const auto list = JsonUtility::FromJson<PackList>(
      R"({"packs":[{"idText":"a","wordCount":1e308,"formatVersion":3000000000,"sizeBytes":12,"publishedAt":1e300}]})");
  ASSERT_EQ(list.packs.size(), 1u);
  EXPECT_EQ(list.packs[0].wordCount, 0);
  EXPECT_EQ(list.packs[0].formatVersion, 0);
  EXPECT_EQ(list.packs[0].publishedAt, 0);
  EXPECT_EQ(list.packs[0].sizeBytes, 12);
  // A whole number past 32 bits for an int is refused by the field; a number that is no whole
  // number in 64 bits is not read as one at all.
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "Refused value: PackInfo.formatVersion"), 1) << h.log.Dump();
}

}  // namespace
