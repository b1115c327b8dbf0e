/*
 * Puts generated packs through the real database and loading code, so the generator and the loader
 * are checked against each other. The fixture loads a "Pack" scene that builds the persistent
 * root, which supplies the PackPaths and DataManager singletons the tests reach through
 * Instance(). Each test fills a PackSpec, generates the pack in a scratch folder, and then either
 * opens the database itself or calls Load. Expected counts come mainly from the spec and the
 * returned GeneratedPack.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "content/data/DataManager.h"
#include "content/data/PackPaths.h"
#include "content/media/MediaFiles.h"
#include "content/root/RootBuilder.h"
#include "engine/core/SceneManager.h"
#include "engine/dbkit/SqliteConnection.h"
#include "engine/io/Files.h"
#include "tests/support/content/PackGenerator.h"
#include "tests/support/content/ScratchFolders.h"
#include "tests/support/engine/core/Harness.h"

using namespace engine;
using namespace wp;
namespace fs = std::filesystem;

namespace {

// The table name is joined into the SQL because SQLite cannot bind a name as a parameter. count(*)
// gives one row even for an empty table, so At(0) always has a row once the query succeeds.
int CountRows(SqliteConnection& db, const std::string& table) {
  return static_cast<int>(db.QueryRows("SELECT count(*) FROM " + table, Params{}).At(0)->Value(0)->ToInt64());
}

class GeneratedPackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SceneManager::Register("Pack", [] { BuildPersistentRoot(); });
    h.LoadScene("Pack");
  }
  // Loads the pack as the pack manager does: folder first, then the database.
  void Load(const testdata::GeneratedPack& pack) {
    PackPaths::Instance()->activePackFolder = pack.folderName;
    DataManager::Instance()->InstallDatabase(pack.databasePath);
  }

  // Members are destroyed in reverse order, so the harness goes first, while the scratch folders
  // still stand.
  testdata::ScratchFolders folders;
  engine::testkit::Harness h;
};

TEST_F(GeneratedPackTest, TheFilesAndRowsFollowTheSpec) {
  testdata::PackSpec spec;
  spec.videoSource = WP_FIXTURES_DIR "/media/clip_h264.mp4";
  const auto pack = testdata::GeneratePack(folders.dataPath(), spec);

  SqliteConnection db;
  db.Open(pack.databasePath, OpenMode::MustExist);
  // Base letters and variants share the Letters table, so its row count is the sum of both lists.
  const int letters = static_cast<int>(spec.baseLetters.size() + spec.variants.size());
  struct Case {
    const char* table;
    int rows;
  };
  // Words doubles as the expected count of both link tables: one category link and one media item
  // link per word. Group members multiply, so 2 groups of 3 members would need 6 rows.
  for (const Case& c :
       {Case{"Words", spec.words}, Case{"Letters", letters}, Case{"Categories", spec.categories},
        Case{"MediaItems", spec.mediaItems}, Case{"ItemGroups", spec.itemGroups},
        Case{"GroupMembers", spec.itemGroups * spec.membersPerGroup}, Case{"WordCategoryLinks", spec.words},
        Case{"WordMediaItemLinks", spec.words}, Case{"Texts", static_cast<int>(spec.texts.size())}}) {
    EXPECT_EQ(CountRows(db, c.table), c.rows) << c.table;
  }
  const auto variant = db.QueryFirst<LetterInfo>("SELECT * FROM Letters WHERE name = ?1", std::string("ñ"));
  ASSERT_TRUE(variant.has_value());
  EXPECT_EQ((*variant)->baseLetter, "n");

  // Every picture a record names exists and decodes; every video is a copy of the source.
  PackPaths::Instance()->activePackFolder = pack.folderName;
  // Setting the folder name is enough to resolve paths here; the rows come from the test's own
  // connection, so no database is installed in the DataManager.
  PackPaths& paths = *PackPaths::Instance();
  for (const WordPtr& word : db.Query<WordEntry>("SELECT * FROM Words", Params{})) {
    const auto picture = paths.GetWordMediaPath(word->pictureFile);
    ASSERT_TRUE(picture && File::Exists(*picture)) << picture.value_or("null");
    // A file that exists may still not decode, so the loaded sprite must also differ from the
    // default one.
    EXPECT_NE(MediaFiles::LoadSprite(picture), MediaFiles::DefaultSprite());
    const auto video = paths.GetWordMediaPath(word->videoFile);
    ASSERT_TRUE(video && File::Exists(*video));
    EXPECT_EQ(fs::file_size(*video), fs::file_size(spec.videoSource));
  }
  for (const std::string& name : spec.rootPictures) {
    EXPECT_TRUE(File::Exists(*paths.GetPackFilePath(name))) << name;
  }
  EXPECT_EQ(h.log.Count(LogLevel::Warning), 0) << h.log.Dump();
}

TEST_F(GeneratedPackTest, AFullLoadFillsTheCachesAndFiresTheReadyEventAndSurvivesASceneReload) {
  testdata::PackSpec spec;
  spec.words = 60;
  const auto pack = testdata::GeneratePack(folders.dataPath(), spec);

  int ready = 0;
  // The listener has to be there before Load, or the ready event of this load would pass
  // uncounted.
  DataManager::Instance()->AddReadyListener(nullptr, [&] { ++ready; });
  Load(pack);
  DataManager& data = *DataManager::Instance();
  ASSERT_EQ(ready, 1) << h.log.Dump();
  ASSERT_TRUE(data.IsReady());
  EXPECT_EQ(data.words.size(), 60u);
  EXPECT_EQ(*data.words.front()->text, pack.wordTexts.front());
  EXPECT_EQ(data.letters.size(), pack.letterNames.size());
  EXPECT_EQ(data.categories.size(), 4u);
  EXPECT_EQ(data.mediaItems.size(), 6u);
  EXPECT_EQ(data.itemGroups.size(), 2u);
  EXPECT_EQ(data.GetText("title"), "Words");
  EXPECT_EQ(data.wordCategoryLinks.size(), 60u);
  // Variants fold to their base letters: the search for "a" also finds the words that begin with á.
  const auto found = data.SearchWords(std::string("a"));
  EXPECT_TRUE(std::any_of(found.begin(), found.end(), [](const WordPtr& w) { return w->text->rfind("á", 0) == 0; }));

  const WordPtr first = data.words.front();
  // The scene's builder runs again and makes a second root; the step gives that duplicate a frame
  // to go away. The same manager address, the same first word pointer and an unchanged event count
  // show that nothing was loaded afresh: a refill would give equal text in new entries.
  h.LoadScene("Pack");
  h.Step();
  EXPECT_EQ(DataManager::Instance(), &data);
  EXPECT_EQ(DataManager::Instance()->words.front(), first);
  EXPECT_EQ(ready, 1);
}

TEST_F(GeneratedPackTest, SharedAndNamesOnlyModesWriteFewFiles) {
  testdata::PackSpec spec;
  spec.folderName = "pack_Big_2";
  spec.words = 2000;
  spec.pictures = testdata::FileMode::Shared;
  spec.videos = testdata::FileMode::NamesOnly;
  spec.videoSource = WP_FIXTURES_DIR "/media/clip_h264.mp4";
  const auto pack = testdata::GeneratePack(folders.dataPath(), spec);
  // kSharedFiles pictures per kind (words, letters, categories, members) and the root pictures.
  EXPECT_EQ(pack.filesWritten, 4 * testdata::kSharedFiles + static_cast<int>(spec.rootPictures.size()));
  EXPECT_EQ(pack.wordTexts.size(), 2000u);
  // A set drops duplicates, so 2000 elements mean that no two words share a text.
  EXPECT_EQ(std::set<std::string>(pack.wordTexts.begin(), pack.wordTexts.end()).size(), 2000u);

  Load(pack);
  // The pack becomes ready even though the video files its rows name were not written.
  EXPECT_TRUE(DataManager::Instance()->IsReady()) << h.log.Dump();
}

TEST_F(GeneratedPackTest, AFolderNameThatIsNotOneComponentIsRefused) {
  testdata::PackSpec spec;
  // One name climbs out of the data folder, one has two components and one has none; each must
  // throw.
  for (const char* name : {"../outside", "a/b", ""}) {
    spec.folderName = name;
    EXPECT_THROW(testdata::GeneratePack(folders.dataPath(), spec), std::invalid_argument) << name;
  }
}

}  // namespace
