/*
 * Checks how a DbManager finds, creates, opens, closes and reopens its database file. Each fixture
 * test starts with a built-in database holding one row, "shipped", and a manager that points at a
 * work file not yet there. The first operation or ForceInitialise opens the work file, copying the
 * built-in one if none exists. After Release the next operation reopens, whereas after Close
 * operations do nothing until Release or ForceInitialise. The last test runs a second connection
 * on another thread to compete for the write lock.
 */
#include "engine/dbkit/DbManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "engine/io/Log.h"
#include "engine/io/Settings.h"
#include "tests/engine/dbkit/TestSupport.h"

#include "engine/core/World.h"
#include "engine/io/Application.h"

namespace {

using dbkit_test::ScratchFolder;
using dbkit_test::Tag;
using engine::DbError;
using engine::DbManager;
using engine::SqliteConnection;

// Makes a database file holding Tags rows with the given names.
void MakeTagDatabase(const std::string& path, std::initializer_list<const char*> names) {
  // The connection is local, so it is gone before a manager copies or opens the file.
  SqliteConnection db;
  db.Open(path);
  db.CreateTable<Tag>();
  for (const char* name : names) db.Execute("INSERT INTO Tags (name) VALUES (?)", name);
}

// Reads through the manager, so a call also opens the database if it is not open. Sorting by id
// gives insertion order, which the comparisons rely on.
std::vector<std::string> TagNames(DbManager& manager) {
  std::vector<std::string> names;
  for (const auto& tag : manager.Table<Tag>().OrderBy("id").ToList()) names.push_back(tag->name);
  return names;
}

class DbManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    builtIn = folder.File("shipped.sqlite");
    MakeTagDatabase(builtIn, {"shipped"});
    // The name has no extension and its folders do not exist yet; the manager adds ".db" and
    // creates them.
    manager.databaseName = folder.File("data/sub/work");
    manager.builtInDatabase = builtIn;
  }

  std::string WorkFile() const { return folder.File("data/sub/work.db"); }

  // Declared before manager and so destroyed after it: the connection is gone before the folder
  // object goes.
  ScratchFolder folder;
  std::string builtIn;
  DbManager manager;
};

TEST_F(DbManagerTest, ForceInitialiseCopiesTheBuiltInDatabaseWhenMissing) {
  EXPECT_EQ(manager.DatabasePath(), WorkFile());
  manager.ForceInitialise();
  EXPECT_TRUE(manager.IsOpen());
  EXPECT_EQ(TagNames(manager), std::vector<std::string>{"shipped"});
  EXPECT_FALSE(std::filesystem::exists(WorkFile() + ".part"));
}

TEST_F(DbManagerTest, ForceInitialiseNeverReplacesAnExistingFile) {
  // SQLite creates a missing file but not missing folders, so these must exist before the file can
  // be made by hand.
  std::filesystem::create_directories(folder.File("data/sub"));
  MakeTagDatabase(WorkFile(), {"mine"});
  manager.ForceInitialise();
  Tag added{0, "added"};
  EXPECT_EQ(manager.Insert(added), 1);
  manager.ForceInitialise();  // drops the connection and reopens the same file
  EXPECT_EQ(TagNames(manager), (std::vector<std::string>{"mine", "added"}));
}

TEST_F(DbManagerTest, WithoutBuiltInDatabaseAMissingFileStartsEmpty) {
  manager.builtInDatabase.clear();
  manager.ForceInitialise();
  EXPECT_TRUE(std::filesystem::exists(WorkFile()));
  // Without a built-in file to copy, the new database has no tables at all.
  EXPECT_TRUE(manager.QueryRows("SELECT name FROM sqlite_master").empty());
}

TEST_F(DbManagerTest, MissingBuiltInDatabaseOrNameIsAnError) {
  manager.builtInDatabase = folder.File("nowhere.sqlite");
  EXPECT_THROW(manager.ForceInitialise(), DbError);
  // A failed copy must leave nothing at the work path: the next initialise would take it for an
  // existing file and keep it.
  EXPECT_FALSE(std::filesystem::exists(WorkFile()));
  manager.databaseName.clear();
  EXPECT_THROW(manager.ForceInitialise(), DbError);
}

TEST_F(DbManagerTest, FirstOperationOpensAndReleaseReopens) {
  EXPECT_FALSE(manager.IsOpen());
  EXPECT_EQ(manager.Execute("INSERT INTO Tags (name) VALUES (?)", "late"), 1);
  EXPECT_TRUE(manager.IsOpen());
  manager.Release();
  EXPECT_FALSE(manager.IsOpen());
  // The work file exists by now, so reopening does not copy the built-in database again and the
  // "late" row is still there.
  EXPECT_EQ(TagNames(manager), (std::vector<std::string>{"shipped", "late"}));
  EXPECT_TRUE(manager.IsOpen());
}

TEST_F(DbManagerTest, ClosedManagerDoesNothingUntilReleasedOrInitialised) {
  manager.ForceInitialise();
  manager.Close();
  EXPECT_TRUE(manager.IsClosed());
  EXPECT_FALSE(manager.IsOpen());
  {
    engine::LogCapture log;
    EXPECT_EQ(manager.Execute("INSERT INTO Tags (name) VALUES ('lost')"), 0);
    Tag lost{0, "lost"};
    EXPECT_EQ(manager.Insert(lost), 0);
    EXPECT_TRUE(manager.Query<Tag>("SELECT * FROM Tags").empty());
    EXPECT_FALSE(manager.QueryFirst<Tag>("SELECT * FROM Tags").has_value());
    EXPECT_TRUE(manager.Table<Tag>().ToList().empty());
    EXPECT_FALSE(manager.IsOpen());
    // One warning for each of the five refused operations above: Execute, Insert, Query,
    // QueryFirst and Table. Each returned zero or an empty result instead of throwing or
    // reopening.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "closed"), 5);
  }
  manager.Release();
  EXPECT_EQ(TagNames(manager), std::vector<std::string>{"shipped"});
  manager.Close();
  manager.ForceInitialise();
  EXPECT_EQ(TagNames(manager), std::vector<std::string>{"shipped"});
}

TEST_F(DbManagerTest, CloseAfterReleaseFindsNoConnectionAndDoesNothing) {
  manager.ForceInitialise();
  manager.Release();
  manager.Close();
  // Close sets the closed state only when there is a connection to close. Here Release has already
  // dropped it, so the manager stays usable and the next read reopens the file.
  EXPECT_FALSE(manager.IsClosed());
  EXPECT_EQ(TagNames(manager), std::vector<std::string>{"shipped"});
}

TEST_F(DbManagerTest, TransactionEndsWithoutConnectionDoNothing) {
  DbManager unnamed;  // no name: opening would fail
  // Ending a transaction must not open the database: this manager has no name, so an attempt would
  // throw.
  EXPECT_NO_THROW(unnamed.Commit());
  EXPECT_NO_THROW(unnamed.Rollback());
  EXPECT_FALSE(unnamed.IsOpen());

  // Beginning one does open it, as the manager has not been used before this line.
  manager.BeginTransaction();
  EXPECT_EQ(manager.Execute("DELETE FROM Tags"), 1);
  manager.Release();  // an open transaction is rolled back with the connection
  EXPECT_EQ(TagNames(manager), std::vector<std::string>{"shipped"});
}

TEST_F(DbManagerTest, AttachesAFileByPath) {
  // The apostrophe would end a quoted SQL string early if the path were pasted into the statement.
  const std::string other = folder.File("o'ther.db");
  MakeTagDatabase(other, {"attached"});
  manager.Attach(other, "side");
  auto rows = manager.QueryRows("SELECT name FROM side.Tags");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows.At(0)->Value("name")->ToText(), "attached");
}

TEST_F(DbManagerTest, RelativeNamesLieInTheApplicationFolders) {
  engine::ApplicationPaths paths;
  paths.dataDir = folder.File("persistent");
  paths.assetsDir = folder.path().string();
  engine::Application::SetPaths(paths);
  // The paths are global to the process, so this guard restores them however the test ends, even
  // if ForceInitialise throws. The manager below is declared later and is therefore destroyed
  // before the reset.
  struct ResetPaths {
    ~ResetPaths() { engine::Application::ResetPaths(); }
  } reset;
  DbManager relative;
  relative.databaseName = "packs/sample";
  relative.builtInDatabase = "shipped.sqlite";
  relative.ForceInitialise();
  EXPECT_TRUE(std::filesystem::exists(folder.File("persistent/packs/sample.db")));
  EXPECT_EQ(TagNames(relative), std::vector<std::string>{"shipped"});
}

TEST(DbManagerComponentTest, LivesOnAGameObject) {
  auto* object = engine::GameObject::Create("database");
  auto* db = object->AddComponent<DbManager>();
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(object->GetComponent<DbManager>(), db);
  // There is no harness in this test, so it empties the global world itself and leaves no object
  // behind for later tests.
  engine::World::Get().Reset();
}

// Another connection (as another process would) holds the write lock of the manager's file for
// holdMs; the manager's insert waits for it within its busy timeout, or fails at once without one.
TEST(DbManagerBusyTest, AWriteWaitsForAnotherWritersLockWithinTheBusyTimeout) {
  // The lock is held for 200 ms in both cases. A limit of 3000 ms outlasts it and the insert
  // succeeds; a limit of 0 gives up at once.
  struct Case {
    const char* timeoutMs;
    int holdMs;
    bool written;
  };
  for (const Case& c : {Case{"3000", 200, true}, Case{"0", 200, false}}) {
    SCOPED_TRACE(c.timeoutMs);
    ScratchFolder folder;
    MakeTagDatabase(folder.File("work.db"), {"first"});
    // Set before the manager exists, so the value is in force whenever the manager reads it.
    engine::Settings::SetForTests("Database.busyTimeoutMs", c.timeoutMs);
    DbManager manager;
    manager.databaseName = folder.File("work");
    // Opens the file before the other thread takes the lock, so that only the insert competes for
    // it.
    manager.ForceInitialise();

    std::promise<void> locked;
    std::thread holder([&] {
      SqliteConnection other;
      other.Open(folder.File("work.db"), engine::OpenMode::MustExist);
      other.BeginTransaction();
      other.Execute("INSERT INTO Tags (name) VALUES ('other')");
      // Signalled after the insert, not after BeginTransaction: SQLite may put off taking the
      // write lock until the first write.
      locked.set_value();
      std::this_thread::sleep_for(std::chrono::milliseconds(c.holdMs));
      other.Commit();
    });
    locked.get_future().wait();
    // Stays false when Execute throws, which is how the timed-out case reports its result.
    bool written = false;
    try {
      written = manager.Execute("INSERT INTO Tags (name) VALUES ('mine')") == 1;
    } catch (const DbError& e) {
      EXPECT_NE(std::string(e.what()).find("locked"), std::string::npos) << e.what();
    }
    // Waits for the other thread's commit, so the counts below see its row. A std::thread
    // destroyed while still joinable would also end the program.
    holder.join();
    // The override is global, so it must be dropped before the next case and before other tests.
    engine::Settings::ClearOverrides();
    EXPECT_EQ(written, c.written);
    SqliteConnection check;
    check.Open(folder.File("work.db"), engine::OpenMode::MustExist);
    EXPECT_EQ(check.QueryRows("SELECT COUNT(*) FROM Tags WHERE name = 'mine'").At(0)->Value(0)->ToInt64(),
              c.written ? 1 : 0);
    EXPECT_EQ(check.QueryRows("SELECT COUNT(*) FROM Tags WHERE name = 'other'").At(0)->Value(0)->ToInt64(), 1);
  }
}

}  // namespace
