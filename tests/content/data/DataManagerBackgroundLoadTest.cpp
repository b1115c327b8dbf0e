// Loads begun with BeginInstallDatabase / BeginLoadAll: the work runs on a worker while frames go
// on, and the data manager's contract holds as for a load in place.
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/World.h"
#include "engine/dbkit/DbManager.h"
#include "engine/io/Files.h"
#include "tests/content/data/DataTestSupport.h"

using namespace engine;
using namespace wp;
using data_test::DataFixture;
using data_test::SmallSpec;
namespace fs = std::filesystem;

namespace {

class DataManagerBackgroundLoadTest : public DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    data().AddReadyListener(nullptr, [this] {
      ++ready;
      readyOnThread = std::this_thread::get_id();
      wordsWhenReady = data().words.size();
      readyFlagWhenReady = data().IsReady();
    });
    data().loadFailed.AddListener([this](const std::string& why) { failures.push_back(why); });
  }

  // Runs frames until the begun load has been handed over; every frame until then must see the
  // data not ready and no ready event.
  void StepUntilHandedOver() {
    float progress = 0;
    const bool ended = h.StepUntil([&] {
      if (data().IsLoading()) {
        EXPECT_FALSE(data().IsReady());
        EXPECT_EQ(ready, 0);
        EXPECT_GE(data().LoadProgress(), progress);
        progress = data().LoadProgress();
      }
      return !data().IsLoading();
    });
    ASSERT_TRUE(ended) << h.log.Dump();
  }

  static long long Rows(const std::string& database, const std::string& table) {
    SqliteConnection db;
    db.Open(database, OpenMode::MustExist);
    return db.QueryRows("SELECT COUNT(*) FROM " + table, Params{}).At(0)->Value(0)->ToInt64();
  }
  std::vector<std::string> LoadLines() const {
    std::vector<std::string> lines;
    for (const LogEntry& e : h.log.entries()) {
      if (e.message.rfind("Loaded ", 0) == 0) lines.push_back(e.message);
    }
    return lines;
  }

  int ready = 0;
  std::thread::id readyOnThread;
  std::size_t wordsWhenReady = 0;
  bool readyFlagWhenReady = false;
  std::vector<std::string> failures;
};

TEST_F(DataManagerBackgroundLoadTest, AnInstallationLoadsOnAWorkerAndHandsTheCachesOverAtOnce) {
  // Enough words to be read in several row ranges side by side, with gaps in their identifiers.
  auto spec = SmallSpec();
  spec.words = 10000;
  const auto pack = Make(spec);
  Exec(pack.databasePath, {"DELETE FROM Words WHERE id % 7 = 3 OR id BETWEEN 4000 AND 4100",
                           "UPDATE Words SET extraText = 'note ' || id WHERE id % 5 = 0",
                           "UPDATE MediaItems SET extraText = 'item note' WHERE id % 2 = 0"});
  paths().activePackFolder = pack.folderName;
  ASSERT_TRUE(data().BeginInstallDatabase(pack.databasePath));
  EXPECT_TRUE(data().IsLoading());
  EXPECT_FALSE(data().IsReady());
  StepUntilHandedOver();

  ASSERT_EQ(ready, 1) << h.log.Dump();
  EXPECT_TRUE(failures.empty());
  EXPECT_EQ(readyOnThread, std::this_thread::get_id());
  EXPECT_TRUE(readyFlagWhenReady);
  EXPECT_FLOAT_EQ(data().LoadProgress(), 1.0f);
  // Everything the pack database holds, read back from the file.
  EXPECT_EQ(static_cast<long long>(wordsWhenReady), Rows(pack.databasePath, "Words"));
  EXPECT_EQ(static_cast<long long>(data().letters.size()), Rows(pack.databasePath, "Letters"));
  EXPECT_EQ(static_cast<long long>(data().categories.size()), Rows(pack.databasePath, "Categories"));
  EXPECT_EQ(static_cast<long long>(data().mediaItems.size()), Rows(pack.databasePath, "MediaItems"));
  // A whole copy: every pack row is in the working database.
  EXPECT_EQ(Rows(Working(), "Words"), Rows(pack.databasePath, "Words"));
  EXPECT_EQ(data().dbManager->DatabasePath(), Working());
  // The search answers at once, from the index made beside the other tables.
  const std::string first = pack.wordTexts.front();
  const WordList found = data().SearchWords(first);
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found.front()->text, first);

  // A load in place of the same working database fills the caches the same way, in the same order
  // of loaders, logged the same.
  const std::vector<std::string> lines = LoadLines();
  std::vector<std::string> texts;
  for (const auto& word : data().words) texts.push_back(*word->text);
  // Every field of every word and media item, as the worker's runs of records hold them.
  auto wordRows = [this] {
    std::vector<std::string> rows;
    for (const auto& w : data().words) {
      rows.push_back(std::to_string(w->id) + "|" + w->text.value_or("<null>") + "|" + w->searchKey.value_or("<null>") +
                     "|" + w->pictureFile.value_or("<null>") + "|" + w->videoFile.value_or("<null>") + "|" +
                     w->secondVideoFile.value_or("<null>") + "|" + w->extraText.value_or("<null>") + "|" +
                     std::to_string(w->firstMergeFlag) + std::to_string(w->isCustom) +
                     std::to_string(w->secondMergeFlag) + "|" + w->createdAt.ToString());
    }
    return rows;
  };
  auto itemRows = [this] {
    std::vector<std::string> rows;
    for (const auto& m : data().mediaItems) {
      rows.push_back(std::to_string(m->id) + "|" + m->name.value_or("<null>") + "|" + m->videoFile.value_or("<null>") +
                     "|" + m->extraText.value_or("<null>") + "|" + m->updatedAt.ToString());
    }
    return rows;
  };
  const auto wordsBefore = wordRows();
  const auto itemsBefore = itemRows();
  const auto links = data().wordCategoryLinks;
  ASSERT_FALSE(links.empty());
  const auto categories = data().categories;
  const auto initials = data().wordsByInitial.size();
  const auto strings = data().texts;
  h.log.Clear();
  data().LoadAll();
  EXPECT_EQ(LoadLines(), lines);
  ASSERT_EQ(data().words.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(*data().words[i]->text, texts[i]);
  ASSERT_EQ(data().categories.size(), categories.size());
  for (std::size_t i = 0; i < categories.size(); ++i) EXPECT_EQ(data().categories[i]->name, categories[i]->name);
  EXPECT_EQ(data().wordsByInitial.size(), initials);
  EXPECT_EQ(data().texts, strings);
  EXPECT_EQ(wordRows(), wordsBefore);
  EXPECT_EQ(itemRows(), itemsBefore);
  EXPECT_EQ(data().wordCategoryLinks, links);

  // A word without a text late in the table: the load fails there, and hands over the words
  // before it, in order, as a load in place does.
  Exec(Working(), {"UPDATE Words SET text = NULL WHERE id = 9001"});
  ready = 0;
  ASSERT_TRUE(data().BeginLoadAll());
  StepUntilHandedOver();
  EXPECT_EQ(ready, 0);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures.front().find("9001"), std::string::npos) << failures.front();
  EXPECT_FALSE(data().IsReady());
  SqliteConnection db;
  db.Open(Working(), OpenMode::MustExist);
  const auto before = db.QueryRows("SELECT COUNT(*) FROM Words WHERE id < 9001", Params{}).At(0)->Value(0)->ToInt64();
  ASSERT_EQ(static_cast<long long>(data().words.size()), before);
  for (std::size_t i = 0; i < data().words.size(); ++i) ASSERT_EQ(*data().words[i]->text, texts[i]);
}

TEST_F(DataManagerBackgroundLoadTest, AFailedLoadIsReportedAndKeepsOnlyWhatHoldsTheUsersData) {
  const auto pack = Make(SmallSpec());
  struct Case {
    const char* name;
    bool firstInstallation;  // no working database yet: the copy is made by this load
    bool packDatabaseMissing;
    const char* breakWorking;  // a statement run on the working database before the load
    bool workingStays;
  };
  const Case cases[] = {
      {"missing pack database", true, true, nullptr, false},
      {"damaged working database", false, false, "DROP TABLE Words", true},
      {"media items unreadable", false, false, "DROP TABLE MediaItems", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    fs::remove_all(folders.dataPath() + "/" + PackPaths::UserDataRootName(), ignored);
    paths().activePackFolder = pack.folderName;
    if (!c.firstInstallation) {
      data().InstallDatabase(pack.databasePath);
      ASSERT_TRUE(data().IsReady());
      Exec(Working(), {c.breakWorking});
    }
    ready = 0;
    failures.clear();
    h.log.Clear();
    const std::string source = c.packDatabaseMissing ? pack.databasePath + ".gone" : pack.databasePath;
    ASSERT_TRUE(data().BeginInstallDatabase(source));
    StepUntilHandedOver();
    EXPECT_EQ(ready, 0);
    ASSERT_EQ(failures.size(), 1u) << h.log.Dump();
    EXPECT_FALSE(failures.front().empty());
    EXPECT_FALSE(data().IsReady());
    EXPECT_GE(h.log.Count(LogLevel::Error), 1);
    EXPECT_EQ(File::Exists(Working()), c.workingStays);
  }
}

TEST_F(DataManagerBackgroundLoadTest, ALoadInPlaceOrATearDownStopsABegunLoadCleanly) {
  const auto pack = Make(SmallSpec());
  paths().activePackFolder = pack.folderName;

  // A load in place while a begun one runs: the begun one is dropped, one ready event in all.
  ASSERT_TRUE(data().BeginInstallDatabase(pack.databasePath));
  data().InstallDatabase(pack.databasePath);
  EXPECT_FALSE(data().IsLoading());
  EXPECT_EQ(ready, 1);
  h.Step(3);
  EXPECT_EQ(ready, 1);
  EXPECT_TRUE(failures.empty());
  EXPECT_EQ(static_cast<long long>(data().words.size()), Rows(pack.databasePath, "Words"));

  // A reload begun and then the world torn down (a quit): the worker is waited for, and the
  // working database is the user's, whole.
  const std::string working = Working();
  ASSERT_TRUE(data().BeginLoadAll());
  EXPECT_FALSE(data().IsReady());
  EXPECT_TRUE(data().words.empty());
  EXPECT_TRUE(data().texts.empty());
  World::Get().Reset();
  EXPECT_EQ(ready, 1);
  EXPECT_EQ(Rows(working, "Words"), Rows(pack.databasePath, "Words"));
}

}  // namespace
