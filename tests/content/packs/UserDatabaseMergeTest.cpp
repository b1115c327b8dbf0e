#include "content/packs/UserDatabaseMerge.h"

#include "content/packs/PackInstall.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

#include "content/data/PackPaths.h"
#include "engine/core/GameObject.h"
#include "engine/dbkit/SqliteConnection.h"
#include "tests/content/data/DataTestSupport.h"
#include "tests/support/content/PackGenerator.h"
#include "tests/support/content/ScratchFolders.h"
#include "tests/support/engine/core/Harness.h"
#include "tests/tools/TestServers.h"

using namespace engine;
using namespace wp;
namespace fs = std::filesystem;
using testing_servers::ReadFile;

namespace {

constexpr const char* kFolder = "pack_Merge_m1";

void Exec(const std::string& path, std::initializer_list<std::string_view> statements) {
  SqliteConnection db;
  db.Open(path, OpenMode::MustExist);
  for (std::string_view sql : statements) db.Execute(sql, Params{});
}

// The first column of every row, as text ("<null>" for null), joined with "|".
std::string Column(const std::string& path, std::string_view sql) {
  SqliteConnection db;
  db.Open(path, OpenMode::MustExist);
  const Rows rows = db.QueryRows(sql, Params{});
  std::string out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto value = rows.At(i)->Value(0);
    if (!out.empty()) out += "|";
    out += value && !value->IsNull() ? value->ToText() : "<null>";
  }
  return out;
}

class UserDatabaseMergeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pack.name = "Merge";
    pack.idText = "m1";
    const std::string data = folders.dataPath();
    packDb = data + "/" + kFolder + "/database/" + kFolder + ".db";
    workingDb = data + "/userdata/" + kFolder + "/database/" + kFolder + "_user.db";
  }

  static testdata::PackSpec Spec(int words) {
    testdata::PackSpec spec;
    spec.folderName = kFolder;
    spec.words = words;
    spec.categories = 3;
    spec.mediaItems = 2;
    spec.pictures = testdata::FileMode::NamesOnly;
    spec.videos = testdata::FileMode::NamesOnly;
    spec.rootPictures = {};
    return spec;
  }
  // The installed revision with words words, and the working database made from it, as the
  // first load would.
  void InstallFirst(int words = 12) {
    testdata::GeneratePack(folders.dataPath(), Spec(words));
    fs::create_directories(fs::path(workingDb).parent_path());
    fs::copy_file(packDb, workingDb);
  }
  // The new archive's pack database replaces the old one.
  void InstallSecond(int words) {
    fs::remove(packDb);
    testdata::GeneratePack(folders.dataPath(), Spec(words));
  }
  bool Merge() { return MergeUserDatabase(pack); }

  testdata::ScratchFolders folders;
  testkit::Harness h;
  PackInfo pack;
  std::string packDb;
  std::string workingDb;
};

TEST_F(UserDatabaseMergeTest, NeverLoadedPackMergesNothing) {
  testdata::GeneratePack(folders.dataPath(), Spec(12));
  const auto before = ReadFile(packDb);
  EXPECT_TRUE(Merge());
  EXPECT_FALSE(fs::exists(fs::path(folders.dataPath()) / "userdata"));
  EXPECT_FALSE(fs::exists(fs::path(packDb).parent_path() / (std::string(kFolder) + "_user.db")));
  EXPECT_EQ(ReadFile(packDb), before);
  EXPECT_TRUE(h.log.entries().empty()) << h.log.Dump();
}

TEST_F(UserDatabaseMergeTest, OnlyPackContentGivesTheFreshPackDatabase) {
  InstallFirst(12);
  InstallSecond(15);
  EXPECT_TRUE(Merge()) << h.log.Dump();
  EXPECT_EQ(data_test::PackRows(workingDb), data_test::PackRows(packDb));
  EXPECT_EQ(h.log.Count(LogLevel::Info, "Pack ready: Merge"), 1);
  // The merge keeps no connection or lock behind: the working database takes a write at once.
  EXPECT_NO_THROW(Exec(workingDb, {"UPDATE Words SET text = text"}));
}

// The author's word, category and media item get new identifiers in the fresh pack; their links
// follow them, also when a new identifier is the old identifier of a row merged later (word 13
// becomes 14, word 14 becomes 15: renumbering in place would move both links to 15).
TEST_F(UserDatabaseMergeTest, AuthorsRowsAndLinksFollowTheirNewIdentifiers) {
  InstallFirst(12);
  Exec(workingDb,
       {
           "INSERT INTO Words (id, text, firstMergeFlag, secondMergeFlag, isCustom) "
           "VALUES (13, 'gato', 0, 0, 1), (14, 'pato', 0, 0, 1)",
           "INSERT INTO Categories (id, name, firstMergeFlag, secondMergeFlag, isCustom) "
           "VALUES (4, 'Mine', 0, 0, 1)",
           "INSERT INTO MediaItems (id, name, videoFile, firstMergeFlag, secondMergeFlag, isCustom) "
           "VALUES (3, 'My clip', 'clip.mp4', 0, 0, 1)",
           // gato -> pack category 1, pato -> pack category 2 and to the author's category
           "INSERT INTO WordCategoryLinks (wordId, categoryId, extraNumber, firstMergeFlag, secondMergeFlag) "
           "VALUES (13, 1, 1, 0, 0), (14, 2, 1, 0, 0), (14, 4, 1, 0, 0)",
           // a pack word linked to the author's media item, and gato to it as well
           "INSERT INTO WordMediaItemLinks (wordId, mediaItemId, extraNumber, firstMergeFlag, secondMergeFlag) "
           "VALUES (5, 3, 1, 0, 0), (13, 3, 1, 0, 0)",
           // the user's change of pack word 3 (second flag designates the row)
           "UPDATE Words SET text = 'changed', isCustom = 1, secondMergeFlag = 3 WHERE id = 3",
       });
  const std::string linksOf =
      "SELECT w.text || '>' || c.name FROM WordCategoryLinks l JOIN Words w ON w.id = l.wordId "
      "JOIN Categories c ON c.id = l.categoryId WHERE l.firstMergeFlag = 0 ORDER BY w.text, c.name";
  const std::string mediaLinksOf =
      "SELECT w.text || '>' || m.name FROM WordMediaItemLinks l JOIN Words w ON w.id = l.wordId "
      "JOIN MediaItems m ON m.id = l.mediaItemId WHERE l.firstMergeFlag = 0 ORDER BY w.text, m.name";
  const std::string word5 = Column(workingDb, "SELECT text FROM Words WHERE id = 5");
  InstallSecond(13);

  ASSERT_TRUE(Merge()) << h.log.Dump();
  EXPECT_EQ(
      Column(workingDb, "SELECT id || ':' || text FROM Words WHERE isCustom = 1 AND firstMergeFlag = 0 ORDER BY id"),
      "14:gato|15:pato");
  EXPECT_EQ(Column(workingDb, "SELECT id || ':' || name FROM Categories WHERE firstMergeFlag = 0"), "4:Mine");
  EXPECT_EQ(Column(workingDb, "SELECT id || ':' || name || ':' || videoFile FROM MediaItems WHERE firstMergeFlag = 0"),
            "3:My clip:clip.mp4");
  EXPECT_EQ(Column(workingDb, linksOf), "gato>Category 1|pato>Category 2|pato>Mine");
  EXPECT_EQ(Column(workingDb, mediaLinksOf),
            word5 < "gato" ? word5 + ">My clip|gato>My clip" : "gato>My clip|" + word5 + ">My clip");
  EXPECT_EQ(Column(workingDb, "SELECT text || ':' || secondMergeFlag || ':' || isCustom FROM Words WHERE id = 3"),
            "changed:3:1");
  EXPECT_EQ(Column(workingDb, "SELECT count(*) FROM Words"), "15");
  EXPECT_EQ(h.log.Count(LogLevel::Warning), 0) << h.log.Dump();
}

// A working database from before the removal log merges as it always did: a pack word deleted
// there comes back with the new revision. The merged database then has the log, and the next
// deletion of a pack word is recorded in it.
TEST_F(UserDatabaseMergeTest, AWorkingDatabaseWithoutTheRemovalLogMergesAsBeforeAndGetsIt) {
  InstallFirst(12);
  const std::string word3 = Column(workingDb, "SELECT text FROM Words WHERE id = 3");
  Exec(workingDb, {"DELETE FROM Words WHERE id = 3"});
  InstallSecond(13);
  ASSERT_TRUE(Merge()) << h.log.Dump();
  EXPECT_EQ(Column(workingDb, "SELECT text FROM Words WHERE id = 3"), word3);
  EXPECT_EQ(Column(workingDb, "SELECT count(*) FROM UserRemovals"), "0");

  Exec(workingDb, {"DELETE FROM Words WHERE id = 4", "UPDATE Words SET text = 'mine', secondMergeFlag = 5 WHERE id = 5",
                   "DELETE FROM Words WHERE id = 5"});
  EXPECT_EQ(Column(workingDb, "SELECT tableName || ':' || packId FROM UserRemovals ORDER BY packId"),
            "Words:4|Words:5");
  InstallSecond(13);
  ASSERT_TRUE(Merge()) << h.log.Dump();
  EXPECT_EQ(Column(workingDb, "SELECT count(*) FROM Words WHERE id IN (4, 5)"), "0");
  EXPECT_EQ(Column(workingDb, "SELECT count(*) FROM Words"), "11");
  EXPECT_EQ(Column(workingDb, "SELECT count(*) FROM WordCategoryLinks WHERE wordId IN (4, 5)"), "0");
}

TEST_F(UserDatabaseMergeTest, LinksThatCannotBeResolvedAreLeftOutWithAWarning) {
  InstallFirst(12);
  Exec(workingDb,
       {
           // pack word 12 changed by the user; the new revision has no word 12
           "UPDATE Words SET text = 'gone', isCustom = 1, secondMergeFlag = 12 WHERE id = 12",
           "INSERT INTO WordCategoryLinks (id, wordId, categoryId, extraNumber, firstMergeFlag, secondMergeFlag) "
           "VALUES (900, 12, 1, 1, 0, 0), (901, 999, 1, 1, 0, 0), (902, 2, 3, 1, 0, 0)",
       });
  InstallSecond(10);
  ASSERT_TRUE(Merge()) << h.log.Dump();
  EXPECT_EQ(Column(workingDb, "SELECT count(*) FROM Words WHERE text = 'gone'"), "0");
  EXPECT_EQ(Column(workingDb, "SELECT wordId || '>' || categoryId FROM WordCategoryLinks WHERE firstMergeFlag = 0"),
            "2>3");
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "link 900"), 1) << h.log.Dump();
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "word 12"), 1) << h.log.Dump();
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "link 901"), 1) << h.log.Dump();
  EXPECT_EQ(h.log.Count(LogLevel::Warning), 2) << h.log.Dump();
}

TEST_F(UserDatabaseMergeTest, StatementErrorMidwayLeavesTheWorkingDatabaseAsItWas) {
  InstallFirst(12);
  Exec(workingDb,
       {
           "INSERT INTO Words (id, text, firstMergeFlag, secondMergeFlag, isCustom) VALUES (13, 'gato', 0, 0, 1)",
           "INSERT INTO WordCategoryLinks (wordId, categoryId, extraNumber, firstMergeFlag, secondMergeFlag) "
           "VALUES (13, 1, 1, 0, 0)",
           "INSERT INTO WordMediaItemLinks (wordId, mediaItemId, extraNumber, firstMergeFlag, secondMergeFlag) "
           "VALUES (13, 1, 1, 0, 0)",
       });
  const auto before = ReadFile(workingDb);
  InstallSecond(13);
  Exec(packDb, {"DROP TABLE WordMediaItemLinks"});  // the word and category links go in, then this fails

  EXPECT_FALSE(Merge());
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "Merging the user's data failed: "), 1) << h.log.Dump();
  EXPECT_EQ(h.log.Count(LogLevel::Info, "Pack ready"), 0);
  EXPECT_EQ(ReadFile(workingDb), before);
}

TEST_F(UserDatabaseMergeTest, MissingPackDatabaseFailsAndChangesNothing) {
  InstallFirst(12);
  const auto before = ReadFile(workingDb);
  fs::remove(packDb);
  EXPECT_FALSE(Merge());
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "Merging the user's data failed: "), 1) << h.log.Dump();
  EXPECT_EQ(ReadFile(workingDb), before);
}

// From its first read to the rename, the merge holds the working database's write lock: another
// connection's write is refused (instead of going into the file the rename replaces), and is
// accepted again afterwards, on the new file.
TEST_F(UserDatabaseMergeTest, OtherWritersWaitUntilTheMergedDatabaseIsInPlace) {
  InstallFirst(12);
  Exec(workingDb,
       {"INSERT INTO Words (id, text, firstMergeFlag, secondMergeFlag, isCustom) VALUES (13, 'gato', 0, 0, 1)"});
  InstallSecond(13);
  std::map<PackInstallStep, std::string> refused;  // during the statements, and once they are committed
  SetPackInstallObserverForTests([&](PackInstallStep step) {
    try {
      Exec(workingDb, {"INSERT INTO Words (text, firstMergeFlag, secondMergeFlag, isCustom) VALUES ('lost', 0, 0, 1)"});
      refused[step] = "accepted";
    } catch (const std::exception& e) {
      refused[step] = e.what();
    }
  });
  const bool merged = Merge();
  SetPackInstallObserverForTests({});
  ASSERT_TRUE(merged) << h.log.Dump();
  ASSERT_EQ(refused.size(), 2u);
  for (const auto& [step, answer] : refused) EXPECT_NE(answer.find("locked"), std::string::npos) << answer;
  EXPECT_EQ(Column(workingDb, "SELECT count(*) FROM Words WHERE text = 'lost'"), "0");
  EXPECT_EQ(Column(workingDb, "SELECT count(*) FROM Words WHERE text = 'gato'"), "1");
  Exec(workingDb, {"INSERT INTO Words (text, firstMergeFlag, secondMergeFlag, isCustom) VALUES ('later', 0, 0, 1)"});
  EXPECT_EQ(Column(workingDb, "SELECT count(*) FROM Words WHERE text = 'later'"), "1");
}

}  // namespace
