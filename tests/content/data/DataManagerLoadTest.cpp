/*
 * Loads packs in place and checks what the data manager holds afterwards: its caches, its ready
 * flag, the ready event and the log. The first load of a pack copies its database to a working
 * database, and later loads read that copy again. A test therefore changes the pack database
 * before the first load to shape the content, and the working database after it to shape a reload
 * or make one fail. Other tests cover the getters before and after a load, a second data manager,
 * one without a database component, and two packs loaded in turn.
 */
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "content/records/PackSchema.h"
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

using DataManagerLoadTest = DataFixture;

// The texts in list order, with a null text shown as "<null>" so that it cannot be mistaken for an
// empty one.
std::vector<std::string> Texts(const WordList& words) {
  std::vector<std::string> out;
  for (const auto& w : words) out.push_back(w->text.value_or("<null>"));
  return out;
}

// The ready count goes to 1 and then 2, so a load that finds its working database already there
// raises the event as well.
TEST_F(DataManagerLoadTest, FirstLoadCopiesThePackDatabaseAndASecondLoadKeepsTheUsersChanges) {
  const auto pack = Make(SmallSpec());
  int ready = 0;
  data().AddReadyListener(nullptr, [&] { ++ready; });
  Load(pack);
  ASSERT_EQ(ready, 1) << h.log.Dump();
  EXPECT_EQ(data_test::PackRows(Working()), data_test::PackRows(pack.databasePath));
  // Counts the entries of the folder that holds the working database. One entry means the database
  // stands alone, with no partial copy left beside it.
  const auto folder = fs::directory_iterator(fs::path(Working()).parent_path());
  EXPECT_EQ(std::distance(fs::begin(folder), fs::end(folder)), 1) << "no temporary file beside the working database";
  EXPECT_EQ(data().dbManager->DatabasePath(), Working());
  EXPECT_EQ(data().words.size(), 12u);

  Exec(Working(), {"UPDATE Words SET text = 'changed' WHERE id = 1"});
  // Emptying the pack tells the two outcomes apart: a second copy would give no words at all,
  // while the kept working database still gives 12, the first of them changed.
  Exec(pack.databasePath, {"DELETE FROM Words"});
  Load(pack);
  EXPECT_EQ(ready, 2);
  ASSERT_EQ(data().words.size(), 12u);
  EXPECT_EQ(data().words.front()->text, "changed");
}

TEST_F(DataManagerLoadTest, AMissingPackDatabaseOnFirstInstallLogsAndLeavesNoWorkingDatabase) {
  const auto pack = Make(SmallSpec());
  Load(pack);
  ASSERT_TRUE(data().IsReady());
  // Holds the record itself, so the check after the failed installation compares identity: the
  // same object must still be first in the cache, not an equal one loaded again.
  const WordPtr first = data().words.front();

  // A second pack whose database is missing: caught, logged, nothing else changes.
  paths().activePackFolder = "pack_Gone_2";
  // This failure is caught inside the call and shows in the log alone, unlike the missing active
  // pack folder in the next test, which throws.
  data().InstallDatabase(folders.dataPath() + "/pack_Gone_2/database/pack_Gone_2.db");
  EXPECT_EQ(h.log.Count(LogLevel::Error, "Installing the pack database failed"), 1) << h.log.Dump();
  EXPECT_FALSE(File::Exists(Working()));
  EXPECT_FALSE(File::Exists(Working() + ".part"));
  EXPECT_TRUE(data().IsReady());
  EXPECT_EQ(data().words.front(), first);
  // The database component still names the first pack, so it goes with the caches that were kept.
  EXPECT_NE(data().dbManager->databaseName.find(pack.folderName), std::string::npos);
}

TEST_F(DataManagerLoadTest, WithoutAnActivePackFolderTheInstallationFailsBeforeTouchingAnything) {
  const auto pack = Make(SmallSpec());
  // Calls the installation directly, with no active pack folder set by this test. The throw has to
  // come before the database is named or the user data folder is made, as the next two checks
  // show.
  EXPECT_THROW(data().InstallDatabase(pack.databasePath), ContentLoadError);
  EXPECT_TRUE(data().dbManager->databaseName.empty());
  EXPECT_FALSE(fs::exists(folders.dataPath() + "/" + PackPaths::UserDataRootName()));
}

TEST_F(DataManagerLoadTest, LoadersRunInOrderAndFillTheCaches) {
  const auto pack = Make(SmallSpec());
  Load(pack);
  std::vector<std::string> order;
  for (const LogEntry& e : h.log.entries()) {
    // Keeps what follows the count. "Loaded " is 7 characters long, so in "Loaded 12 words" the
    // search from index 7 finds the space at index 9, and the text from index 10 is "words".
    if (e.message.rfind("Loaded ", 0) == 0) order.push_back(e.message.substr(e.message.find(' ', 7) + 1));
  }
  // The comparison is exact, so a loader that is added, moved or renamed in its log line must be
  // changed here too. Media items have no line in this list; their cache size is checked below
  // instead.
  EXPECT_EQ(order, (std::vector<std::string>{"words", "texts", "letters", "categories", "word-category links",
                                             "item groups"}));
  EXPECT_EQ(data().letters.size(), 16u);
  EXPECT_EQ(data().letterFilter.size(), 16u);
  EXPECT_EQ(data().categoryFilter.size(), 3u);
  ASSERT_EQ(data().itemGroups.size(), 1u);
  EXPECT_EQ(data().itemGroups.begin()->second.size(), 2u);
  EXPECT_EQ(data().mediaItems.size(), 2u);
  EXPECT_TRUE(h.log.Contains("Item group 1: Group 1"));
}

// Each loader's failure, shown by dropping its table from the working database before a reload.
TEST_F(DataManagerLoadTest, EachLoaderFailsByItsOwnPolicy) {
  struct Case {
    // The table dropped from the working database for this case.
    const char* table;
    bool logs;    // an error line of the loader's own
    bool goesOn;  // the load completes and raises the ready event
    // The word loader builds the fold map from the letters table: without words only the letters
    // loader reads it.
    const char* before = "SELECT 1";
  };
  // Three policies show here. Words and MediaItems log an error and raise; Texts, Letters,
  // ItemGroups and GroupMembers raise without an error line; Categories and WordCategoryLinks log,
  // and the load still completes.
  const Case cases[] = {
      {"Words", true, false},         {"Texts", false, false},           {"Letters", false, false, "DELETE FROM Words"},
      {"Categories", true, true},     {"WordCategoryLinks", true, true}, {"ItemGroups", false, false},
      {"GroupMembers", false, false}, {"MediaItems", true, false},
  };
  const auto pack = Make(SmallSpec());
  Load(pack);
  int ready = 0;
  data().AddReadyListener(nullptr, [&] { ++ready; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    // An existing working database is kept by a load, so without this the table dropped for one
    // case would still be missing in the next.
    fs::remove(Working());
    Load(pack);  // a fresh copy of the pack database
    ASSERT_TRUE(data().IsReady());
    Exec(Working(), {c.before, std::string("DROP TABLE ") + c.table});
    // Lets go of the connection used by the load above, so the next load opens the changed file
    // again.
    data().dbManager->Release();
    // Reset after the fresh load, which raised the ready event and wrote log lines of its own.
    ready = 0;
    h.log.Clear();
    bool raised = false;
    // Caught by hand because some cases must raise and others must not. The base class takes in
    // both ContentLoadError and DbError.
    try {
      Load(pack);
    } catch (const std::exception&) {
      raised = true;
    }
    EXPECT_EQ(raised, !c.goesOn);
    EXPECT_EQ(data().IsReady(), c.goesOn);
    EXPECT_EQ(ready, c.goesOn ? 1 : 0);
    EXPECT_EQ(h.log.Count(LogLevel::Error) > 0, c.logs) << h.log.Dump();
  }
  // Categories and links fail to empty lists and the loaders after them still run.
  fs::remove(Working());
  Load(pack);
  Exec(Working(), {"DROP TABLE Categories"});
  data().dbManager->Release();
  // No throw is expected here. The media items checked below prove that loading went on past the
  // failed categories.
  Load(pack);
  EXPECT_TRUE(data().categories.empty());
  EXPECT_TRUE(data().categoryFilter.empty());
  EXPECT_EQ(data().mediaItems.size(), 2u);
}

TEST_F(DataManagerLoadTest, AFailedLoadIsNotReadyKeepsWhatItGotAndAReloadRecovers) {
  const auto pack = Make(SmallSpec());
  Load(pack);
  ASSERT_TRUE(data().IsReady());
  int ready = 0;
  data().AddReadyListener(nullptr, [&] { ++ready; });

  // A null text in the middle: the rows before it stay, the load stops not ready.
  Exec(Working(), {"UPDATE Words SET text = NULL WHERE id = 5"});
  EXPECT_THROW(Load(pack), ContentLoadError);
  EXPECT_FALSE(data().IsReady());
  EXPECT_EQ(ready, 0);
  // The words before id 5 remain. The caches can thus hold part of the data while the ready flag
  // is false, so the flag, not a filled cache, tells whether a load succeeded.
  EXPECT_EQ(data().words.size(), 4u);
  EXPECT_EQ(h.log.Count(LogLevel::Error, "Loading the words failed"), 1);
  // The getters treat the failed load as not ready.
  EXPECT_EQ(data().GetCategories(), nullptr);

  // The repair goes into the working database, because that is what the reload reads.
  Exec(Working(), {"UPDATE Words SET text = 'fixed' WHERE id = 5"});
  Load(pack);
  EXPECT_TRUE(data().IsReady());
  EXPECT_EQ(ready, 1);
  EXPECT_EQ(data().words.size(), 12u);
}

TEST_F(DataManagerLoadTest, TheReadyFlagIsFalseWhileALoadRuns) {
  const auto pack = Make(SmallSpec());
  Load(pack);
  ASSERT_TRUE(data().IsReady());
  // The texts loader fails after the words loader has run: the flag was dropped at the start.
  Exec(Working(), {"DROP TABLE Texts"});
  // A missing table surfaces as DbError, while a null word text gives ContentLoadError.
  EXPECT_THROW(Load(pack), DbError);
  EXPECT_FALSE(data().IsReady());
  // All 12 words show that the words loader finished in this load. The flag is false all the same,
  // although the previous load had set it.
  EXPECT_EQ(data().words.size(), 12u);
  EXPECT_TRUE(data().texts.empty());
}

// Removes itself when it runs, as the screens' loaders do.
class OnceProbe : public Behaviour {
 public:
  int runs = 0;
  // Takes itself off the list while the event is being raised, so raising must cope with a list
  // that changes under it. The handler is identified by the object together with the method.
  void OnReady() {
    ++runs;
    DataManager::Instance()->RemoveReadyListener(this, &OnceProbe::OnReady);
  }
};

TEST_F(DataManagerLoadTest, ReadyHandlersRunInOrderUntilTheyRemoveThemselves) {
  const auto pack = Make(SmallSpec());
  auto* once = GameObject::Create("once")->AddComponent<OnceProbe>();
  std::vector<std::string> calls;
  data().AddReadyListener(nullptr, [&] { calls.push_back("stays"); });
  // Registered between two handlers that stay. If removal during the event made it skip a
  // neighbour, "last" would be missing from the first load's calls.
  data().AddReadyListener(once, &OnceProbe::OnReady);
  data().AddReadyListener(nullptr, [&] { calls.push_back("last"); });
  Load(pack);
  Load(pack);
  EXPECT_EQ(once->runs, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"stays", "last", "stays", "last"}));
  // Removing a handler that is not registered does nothing.
  data().RemoveReadyListener(once, &OnceProbe::OnReady);
  Load(pack);
  // Three loads with two remaining handlers make 6 calls.
  EXPECT_EQ(calls.size(), 6u);
}

TEST_F(DataManagerLoadTest, WordsAreGroupedByTheirUpperCaseInitialInLoadOrder) {
  const auto pack = Make(SmallSpec());
  // The mix covers both cases of one initial, an empty text, and an initial that takes more than
  // one byte in UTF-8, which must be upper-cased as a whole character.
  Exec(pack.databasePath,
       {"DELETE FROM Words", "INSERT INTO Words (id, text) VALUES (1, 'apple'), (2, 'Ant'), (3, ''), (4, 'ñandú')"});
  Load(pack);
  ASSERT_EQ(data().words.size(), 4u);
  // Checked before the lookups below, because operator[] on a map adds an empty entry for a
  // missing key and would disturb the size check.
  ASSERT_TRUE(data().wordsByInitial.contains("A"));
  EXPECT_EQ(Texts(data().wordsByInitial["A"]), (std::vector<std::string>{"apple", "Ant"}));
  EXPECT_EQ(Texts(data().wordsByInitial["Ñ"]), (std::vector<std::string>{"ñandú"}));
  EXPECT_EQ(data().wordsByInitial.size(), 2u);  // the empty text is in words only
  EXPECT_EQ(data().words[2]->text, "");
}

// The pack's rows are in no particular order; every screen lists the categories by name from the
// first load on, as it does after an add or an update.
TEST_F(DataManagerLoadTest, CategoriesAreListedByNameIgnoringCaseFromTheFirstLoad) {
  const auto pack = Make(SmallSpec());
  Exec(pack.databasePath,
       {"UPDATE Categories SET name = 'naturaleza' WHERE id = 1", "UPDATE Categories SET name = 'Comida' WHERE id = 2",
        "UPDATE Categories SET name = 'animales' WHERE id = 3"});
  Load(pack);
  std::vector<std::string> names;
  for (const auto& c : *data().GetCategories()) names.push_back(c->name.value_or("<null>"));
  // Neither row order nor byte order gives this result. By id it would be naturaleza, Comida,
  // animales; by bytes Comida would come first, since capitals sort before small letters.
  EXPECT_EQ(names, (std::vector<std::string>{"animales", "Comida", "naturaleza"}));
}

TEST_F(DataManagerLoadTest, LetterRowsAndTextsKeepTheLaterRowAndSkipEmptyOnes) {
  const auto pack = Make(SmallSpec());
  Exec(pack.databasePath,
       {"INSERT INTO Letters (id, name, pictureFile) VALUES (100, 'b', 'later.png'), (101, '', 'x.png')",
        "INSERT INTO Texts (key, text) VALUES ('title', 'Later title'), ('', 'no key'), ('blank', '')"});
  Load(pack);
  // Still 16: the second 'b' replaces the earlier one, and the row with the empty name is left
  // out.
  EXPECT_EQ(data().letters.size(), 16u);
  EXPECT_EQ(data().GetLetter("b")->pictureFile, "later.png");
  EXPECT_EQ(data().GetText("title"), "Later title");
  // For a row whose text is empty, GetText gives back the key itself.
  EXPECT_EQ(data().GetText("blank"), "blank");
  EXPECT_EQ(data().texts.size(), 4u);
}

TEST_F(DataManagerLoadTest, GettersBeforeTheFirstLoadWarnAndGiveEmptyResults) {
  EXPECT_EQ(data().GetCategories(), nullptr);
  EXPECT_TRUE(data().GetAllLetters().empty());
  EXPECT_TRUE(data().GetAllWords().empty());
  EXPECT_EQ(data().GetItemGroups(), nullptr);
  EXPECT_EQ(data().GetLetter("a"), nullptr);
  EXPECT_TRUE(data().GetLetters({"a"}).empty());
  EXPECT_TRUE(data().QueryMediaItems().empty());
  // Seven calls and seven warnings in total. The getters that return a pointer give null, and
  // those that return a container give an empty one.
  EXPECT_EQ(h.log.Count(LogLevel::Warning), 7) << h.log.Dump();
}

TEST_F(DataManagerLoadTest, GettersAnswerFromTheCachesOrFreshFromTheDatabase) {
  const auto pack = Make(SmallSpec());
  Load(pack);
  const auto some = data().GetLetters({"b", "a", "n", "a", "n", "a", "z"});
  std::vector<std::string> names;
  for (const auto& [name, letter] : some) names.push_back(name);
  // Letters come in the order of their first request. The repeated "a" and "n" add no further
  // entries, and "z" yields none.
  EXPECT_EQ(names, (std::vector<std::string>{"b", "a", "n"}));
  EXPECT_EQ(*some.Find("a"), data().GetLetter("a"));

  // This is the address of the cache itself, not of a copy, so the caller sees later changes to
  // the cache through it.
  EXPECT_EQ(data().GetCategories(), &data().categories);
  auto copy = data().GetAllWords();
  copy.clear();
  EXPECT_EQ(data().words.size(), 12u);

  const auto fresh = data().QueryMediaItems();
  ASSERT_EQ(fresh.size(), 2u);
  // Pointers are compared here: the query builds new records instead of handing out the cached
  // ones, though their contents agree.
  EXPECT_NE(fresh.front(), data().mediaItems.front());
  EXPECT_EQ(fresh.front()->name, data().mediaItems.front()->name);

  // Word 1 is in category 1 and media item 1; the fresh word records carry their search keys.
  const auto inCategory = data().GetWordsOfCategory(data().categories.front());
  ASSERT_FALSE(inCategory.empty());
  EXPECT_NE(inCategory.front(), data().words.front());
  EXPECT_EQ(inCategory.front()->searchKey, data().words.front()->searchKey);
  EXPECT_FALSE(data().GetWordsOfMediaItem(data().mediaItems.front()).empty());
  EXPECT_EQ(data().GetMediaItemsOfWord(data().words.front()).front()->id, 1);

  // Clears earlier lines so that the three errors counted below belong to the three null
  // arguments.
  h.log.Clear();
  EXPECT_TRUE(data().GetWordsOfCategory(nullptr).empty());
  EXPECT_TRUE(data().GetWordsOfMediaItem(nullptr).empty());
  EXPECT_TRUE(data().GetMediaItemsOfWord(nullptr).empty());
  EXPECT_EQ(h.log.Count(LogLevel::Error), 3);
}

TEST_F(DataManagerLoadTest, CloseDatabaseReleasesTheConnectionAndKeepsTheCaches) {
  const auto pack = Make(SmallSpec());
  Load(pack);
  data().CloseDatabase();
  EXPECT_FALSE(data().dbManager->IsOpen());
  EXPECT_FALSE(data().dbManager->IsClosed());  // released: the next operation opens it again
  EXPECT_TRUE(data().IsReady());
  EXPECT_EQ(data().words.size(), 12u);
  // This getter reads from the database, so its two items show that the released connection was
  // opened again on demand.
  EXPECT_EQ(data().QueryMediaItems().size(), 2u);
}

TEST_F(DataManagerLoadTest, ASecondDataManagerWarnsAndRemovesItsObjectWithoutTouchingTheFirst) {
  DataManager* first = DataManager::Instance();
  {
    BuildScope scope;
    GameObject* other = GameObject::Create("other");
    // The second object gets a database component of its own, so the error about a missing one
    // cannot arise and the final check for no errors stays meaningful.
    other->AddComponent<DbManager>();
    other->AddComponent<DataManager>();
  }
  // The checks for the warning and the removed object come after a frame has run.
  h.Step();
  EXPECT_EQ(DataManager::Instance(), first);
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "second data manager"), 1) << h.log.Dump();
  EXPECT_EQ(World::Get().Find("other"), nullptr);
  EXPECT_EQ(h.log.Count(LogLevel::Error), 0) << h.log.Dump();
}

TEST(DataManagerAloneTest, WithoutADatabaseComponentStartLogsAndTearDownIsQuiet) {
  testkit::Harness h;
  GameObject* object = GameObject::Create("lonely");
  auto* data = object->AddComponent<DataManager>();
  h.Step();
  EXPECT_EQ(h.log.Count(LogLevel::Error, "no database component"), 1) << h.log.Dump();
  // With no database component, a load throws instead of returning with empty caches.
  EXPECT_THROW(data->LoadAll(), DbError);
  Destroy(object);
  h.Step();
  // After the object is destroyed and a frame has run, the instance pointer must be null again,
  // not left pointing at the removed component.
  EXPECT_EQ(DataManager::Instance(), nullptr);
}

// Pack A folds by its letters; pack B, loaded after it, by its own.
TEST_F(DataManagerLoadTest, ASecondPackIsFoldedByItsOwnLetters) {
  auto specA = SmallSpec("pack_A_1");
  specA.baseLetters = {"a", "o"};
  specA.variants = {{"á", "a"}};
  auto specB = SmallSpec("pack_B_2");
  specB.baseLetters = {"a", "o"};
  specB.variants = {{"ó", "o"}};
  const auto a = Make(specA);
  const auto b = Make(specB);
  for (const auto* pack : {&a, &b}) {
    // Both packs get the same two words, so a difference in their search keys can come only from
    // the letters of each pack.
    Exec(pack->databasePath, {"INSERT INTO Words (id, text) VALUES (100, 'Ábaco'), (101, 'ósmosis')"});
  }
  Load(a);
  auto key = [&](int id) {
    for (const auto& w : data().words)
      if (w->id == id) return w->searchKey.value_or("<null>");
    return std::string("<none>");
  };
  // Pack A maps á to a, so "Ábaco" becomes "abaco". It has no variant for ó, which stays in the
  // key.
  EXPECT_EQ(key(100), "abaco");
  EXPECT_EQ(key(101), "ósmosis");
  Load(b);
  // The result is now the other way round. A fold map left over from pack A would still give
  // "abaco" here.
  EXPECT_EQ(key(100), "ábaco");
  EXPECT_EQ(key(101), "osmosis");
  // The plain "os" finds the word through its folded key "osmosis", while the text returned keeps
  // its accent.
  EXPECT_EQ(Texts(data().SearchWords(std::string("os"))), (std::vector<std::string>{"ósmosis"}));
}

}  // namespace
