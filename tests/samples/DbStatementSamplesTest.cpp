/*
 * Tests the screens that run plain SQL statements, attach a copy of a shipped database, and close
 * the database on the way to another scene. The command tests call the buttons' methods and
 * compare the status with the table's contents, and check that no transaction stays open. The
 * attach tests start the screen several times over the same files, each time on a new connection.
 * The last test has no fixture and sets up its own paths, harness and scenes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "SampleTestSupport.h"
#include "engine/core/SceneManager.h"
#include "engine/dbkit/DbError.h"
#include "engine/io/Application.h"
#include "engine/io/Files.h"
#include "samples/DbSampleRecords.h"
#include "samples/DbSampleSupport.h"
#include "samples/DbStatementPanels.h"

using namespace wp;
using samples_test::SampleTest;

namespace {

// A comma follows each value and a semicolon each row, so two rows read "1,a,;2,b,;" and an empty
// result is "". NULL is spelled out to keep it apart from empty text.
std::string Dump(engine::DbManager& db, const std::string& sql) {
  std::string out;
  for (const engine::Row& row : db.QueryRows(sql)) {
    for (const auto& value : row.values()) out += (value.IsNull() ? "NULL" : value.ToText()) + ",";
    out += ";";
  }
  return out;
}

class DbCommandsPanelTest : public SampleTest {
 protected:
  // No sample tables are prepared: CreatedRows must not exist until CreateTable runs. The old
  // status text lets the first test see that start clears it.
  void SetUp() override {
    db = MakeManager();
    engine::GameObject* root = Root();
    panel = Add<DbCommandsPanel>(root);
    panel->dbManager = db;
    panel->statusText = status = Label(root, "Status");
    status->text = "old";
    h.Step();
  }
  engine::DbManager* db = nullptr;
  DbCommandsPanel* panel = nullptr;
  engine::Text* status = nullptr;
};

TEST_F(DbCommandsPanelTest, EachButtonRunsItsStatementsAndThenReports) {
  EXPECT_EQ(status->text, "");
  const std::string rows = "SELECT id, label, extra, value1, value2, value3 FROM CreatedRows ORDER BY id";
  // The steps share one database and their order matters, as each expected table builds on the one
  // before. The single statement raises value1 by one in both rows (1 to 2, 4 to 5), the batch
  // appends rows 3 and 4, and the last one leaves no rows.
  const struct {
    std::function<void()> run;
    std::string_view status;
    std::string table;
  } steps[] = {
      {[this] { panel->CreateTable(); }, DbCommandsPanel::kTableCreated, ""},
      {[this] { panel->RunPairInTransaction(); }, DbCommandsPanel::kPairCommitted,
       "1,pair,first,1,2,3,;2,pair,second,4,5,6,;"},
      {[this] { panel->RunSingleStatement(); }, DbCommandsPanel::kSingleDone,
       "1,pair,first,2,2,3,;2,pair,second,5,5,6,;"},
      {[this] { panel->RunBatchInTransaction(); }, DbCommandsPanel::kBatchCommitted,
       "1,pair,first,2,2,3,;2,pair,second,5,5,6,;3,batch,batched,1,1,2,;4,batch,batched,2,2,4,;"},
      {[this] { panel->RunLastStatement(); }, DbCommandsPanel::kLastDone, ""},
  };
  for (const auto& step : steps) {
    step.run();
    EXPECT_EQ(status->text, step.status);
    EXPECT_EQ(Dump(*db, rows), step.table) << step.status;
    EXPECT_FALSE(db->IsInTransaction());
  }
}

TEST_F(DbCommandsPanelTest, AFailingStepShowsWhatFailedAndRollsItsTransactionBack) {
  // Kept from before the first failure, because a later success has to bring this colour back.
  const engine::Color normal = status->color;
  // Without the table every statement fails, and the status says to create it.
  for (const auto& run : {std::function<void()>([this] { panel->RunPairInTransaction(); }),
                          std::function<void()>([this] { panel->RunSingleStatement(); })}) {
    // Emptied for each run so that exactly one error can be expected from it.
    h.log.Clear();
    run();
    EXPECT_TRUE(status->text.starts_with(DbCommandsPanel::kFailed)) << status->text;
    EXPECT_NE(status->text.find("CreatedRows"), std::string::npos) << status->text;
    EXPECT_TRUE(status->text.ends_with(DbCommandsPanel::kCreateFirst)) << status->text;
    EXPECT_EQ(status->color, panel->failureColor);
    EXPECT_EQ(h.log.Count(engine::LogLevel::Error, "CreatedRows"), 1) << h.log.Dump();
    EXPECT_FALSE(db->IsInTransaction());
  }

  panel->CreateTable();
  EXPECT_EQ(status->text, DbCommandsPanel::kTableCreated);
  EXPECT_EQ(status->color, normal);

  // The second pair statement fails after the first succeeded: neither row stays, and the table
  // is there, so the status does not send the user to create it.
  db->Execute(
      "CREATE TRIGGER NoSecond BEFORE INSERT ON CreatedRows WHEN NEW.extra = 'second' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  // The row 'first' goes in, then 'second' is refused. ABORT keeps the earlier insert and the
  // transaction, so a count of 0 is reached only if the panel rolls back.
  panel->RunPairInTransaction();
  EXPECT_TRUE(status->text.starts_with(DbCommandsPanel::kFailed)) << status->text;
  EXPECT_NE(status->text.find("refused"), std::string::npos) << status->text;
  EXPECT_FALSE(status->text.ends_with(DbCommandsPanel::kCreateFirst)) << status->text;
  EXPECT_EQ(Dump(*db, "SELECT COUNT(*) FROM CreatedRows"), "0,;");
  EXPECT_FALSE(db->IsInTransaction());
}

class DbAttachPanelTest : public SampleTest {
 protected:
  void SetUp() override {
    db = MakeManager();
    dbsamples::PrepareSampleDatabase(*db);
    db->Execute(
        "INSERT INTO SampleRows (name, firstNumber, secondNumber) VALUES ('main one', 1, 1), ('main two', 2, 2)");
    // Ends the connection that wrote the rows, so the screen reads them back from the file.
    db->Release();
    // One constant blob is shared by the panels of a test, and also serves as the reference for
    // the bytes of the copy.
    shipped = std::make_shared<const engine::Blob>(dbsamples::AttachedDatabaseBytes());
  }
  // A fresh screen (and connection) over the same files, started.
  DbAttachPanel* Start(bool overwrite, const std::string& fileName = "attached_copy.db") {
    engine::GameObject* root = Root();
    auto* panel = Add<DbAttachPanel>(root);
    panel->dbManager = db;
    panel->databaseAsset = shipped;
    panel->databaseFileName = fileName;
    panel->overwrite = overwrite;
    panel->outputText = output = Label(root, "Output");
    output->text = "old";
    // An attachment belongs to its connection, and SQLite refuses a second one under the same
    // name. Releasing here, before the step that runs start, gives each screen a connection with
    // nothing attached.
    db->Release();
    h.Step();
    return panel;
  }
  // Fits only the default file name of Start.
  std::string CopyPath() const { return dir / "data/attached_copy.db"; }
  // Reads the copy through a connection of its own, so the answer comes from the file and not from
  // what the manager has attached. Ordering by firstInt keeps the places stable when a name
  // changes.
  std::string AttachedNames() {
    engine::SqliteConnection copy;
    copy.Open(CopyPath(), engine::OpenMode::MustExist);
    std::string names;
    for (const auto& row : copy.Query<AttachedDbRow>("SELECT name FROM Readings ORDER BY firstInt"))
      names += row->name + ";";
    return names;
  }

  engine::DbManager* db = nullptr;
  std::shared_ptr<const engine::Blob> shipped;
  engine::Text* output = nullptr;
};

TEST_F(DbAttachPanelTest, StartCopiesAttachesAndListsBothDatabases) {
  Start(false);
  EXPECT_EQ(output->text, std::string(DbAttachPanel::kMainHeader) + "main one\nmain two\n" +
                              std::string(DbAttachPanel::kBetweenLists) + std::string(DbAttachPanel::kAttachedHeader) +
                              "Attached north\nAttached south\n");
  EXPECT_EQ(engine::File::ReadAllBytes(CopyPath()), *shipped);
}

TEST_F(DbAttachPanelTest, OverwriteDecidesWhetherAChangedCopySurvivesTheNextStart) {
  Start(false);
  // Goes through the attached name, so it changes the copy on disk; the shipped blob stays as it
  // was.
  db->Execute("UPDATE attached.Readings SET name = 'changed' WHERE firstInt = 1");
  db->Release();  // detaches and closes the copy

  Start(false);
  EXPECT_EQ(AttachedNames(), "changed;Attached south;") << "without overwrite the copy is left as it is";
  EXPECT_NE(output->text.find("changed\n"), std::string::npos);

  db->Release();
  Start(true);
  EXPECT_EQ(AttachedNames(), "Attached north;Attached south;") << "with overwrite the shipped bytes return";
}

TEST_F(DbAttachPanelTest, ACopyThatCannotBeWrittenIsLoggedAndNothingIsListed) {
  // The folder in this path is not created, so neither the copy nor a new database file can be
  // made there.
  const std::string unwritable = "no-such-folder/attached_copy.db";
  Start(true, unwritable);
  EXPECT_EQ(h.log.Count(engine::LogLevel::Error,
                        std::string(DbAttachPanel::kCopyError) + engine::Path::Combine(dir / "data", unwritable)),
            1)
      << h.log.Dump();
  EXPECT_EQ(output->text, "");
  EXPECT_EQ(Dump(*db, "SELECT COUNT(*) FROM pragma_database_list WHERE name = 'attached'"), "0,;");
}

TEST_F(DbAttachPanelTest, AQuoteInThePathIsPartOfTheFileName) {
  // The path is bound as a value, never spliced into the statement.
  Start(false, "it's attached.db");
  EXPECT_TRUE(engine::File::Exists(dir / "data/it's attached.db"));
  EXPECT_NE(output->text.find("Attached north\n"), std::string::npos) << h.log.Dump();
}

TEST(DbCloseAndExitTest, ClosesTheDatabaseBeforeTheFirstSceneIsBuilt) {
  samples_test::ScratchFolder dir;
  engine::Application::SetPaths({dir.path(), dir.path(), dir.path(), WP_ASSETS_DIR});
  engine::testkit::Harness h;
  // The registry and the application paths are global, so both are reset again at the end. First
  // is registered before Sample and so has build index 0, which is checked after the scene change.
  engine::SceneManager::ClearRegistry();
  engine::DbManager* db = nullptr;
  DbCloseAndExit* exit = nullptr;
  // Starts as true so that only running First's builder can make it false.
  bool openWhenBuilt = true;
  engine::SceneManager::Register("First", [&] { openWhenBuilt = db != nullptr && db->IsOpen(); });
  engine::SceneManager::Register("Sample", [&] {
    auto* object = engine::GameObject::Create("Sample");
    db = object->AddComponent<engine::DbManager>();
    db->databaseName = "close_sample";
    exit = object->AddComponent<DbCloseAndExit>();
    exit->dbManager = db;
  });
  h.LoadScene("Sample");
  ASSERT_NE(db, nullptr);
  db->Execute("CREATE TABLE T (x)");
  ASSERT_TRUE(db->IsOpen());
  exit->CloseAndExit();
  EXPECT_FALSE(db->IsOpen()) << "closed at once";
  EXPECT_FALSE(db->IsClosed()) << "and released: the manager holds no database";
  // First's builder holds this variable by reference and tests it for null, so it is cleared
  // before the step in which the scene and its manager go away.
  db = nullptr;  // destroyed with the scene
  h.Step();
  EXPECT_EQ(engine::SceneManager::activeSceneBuildIndex(), 0);
  EXPECT_FALSE(openWhenBuilt);
  engine::SceneManager::ClearRegistry();
  engine::Application::ResetPaths();
}

}  // namespace
