#include "samples/DbStatementPanels.h"

#include <array>

#include "engine/core/SceneManager.h"
#include "engine/dbkit/DbError.h"
#include "engine/io/Application.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "samples/DbSampleRecords.h"
#include "samples/DbSampleSupport.h"

namespace wp {

namespace {

constexpr std::array<std::string_view, 2> kPairStatements = {
    "INSERT INTO CreatedRows (label, extra, value1, value2, value3) VALUES ('pair', 'first', 1, 2, 3)",
    "INSERT INTO CreatedRows (label, extra, value1, value2, value3) VALUES ('pair', 'second', 4, 5, 6)",
};
constexpr std::string_view kSingleStatement = "UPDATE CreatedRows SET value1 = value1 + 1";
constexpr std::array<std::string_view, 4> kBatchStatements = {
    "INSERT INTO CreatedRows (label, value1, value2, value3) VALUES ('batch', 1, 1, 1)",
    "INSERT INTO CreatedRows (label, value1, value2, value3) VALUES ('batch', 2, 2, 2)",
    "UPDATE CreatedRows SET extra = 'batched' WHERE label = 'batch'",
    "UPDATE CreatedRows SET value3 = value1 + value2 WHERE label = 'batch'",
};
constexpr std::string_view kLastStatement = "DELETE FROM CreatedRows";
// One row while the buttons' table exists.
constexpr std::string_view kTableExists =
    "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'CreatedRows'";

// The attached file's path is bound as the parameter between the two pieces.
constexpr std::string_view kAttachPrefix = "ATTACH DATABASE ";
constexpr std::string_view kAttachSuffix = " AS attached";
constexpr std::string_view kMainList = "SELECT * FROM main.SampleRows ORDER BY id";
constexpr std::string_view kAttachedList = "SELECT * FROM attached.Readings ORDER BY firstInt";

template <std::size_t N>
void RunAll(engine::DbManager& db, const std::array<std::string_view, N>& statements) {
  for (std::string_view statement : statements) (void)db.Execute(statement, engine::Params{});
}

}  // namespace

// ---- DbCommandsPanel ----

void DbCommandsPanel::Start() { SetStatus(""); }

void DbCommandsPanel::SetStatus(std::string_view text) { ShowStatus(text, false); }

void DbCommandsPanel::ShowStatus(std::string_view text, bool failed) {
  engine::Text* label = statusText.Get();
  if (label == nullptr) return;
  if (!normalColor_) normalColor_ = label->color;
  label->text = std::string(text);
  label->color = failed ? failureColor : *normalColor_;
}

void DbCommandsPanel::Report(std::string_view done, const std::function<void(engine::DbManager&)>& steps) {
  engine::DbManager* db = dbsamples::ManagerOf(dbManager, "Statement sample");
  if (db == nullptr) {
    ShowStatus(std::string(kFailed) + "no database is set.", true);
    return;
  }
  try {
    steps(*db);
  } catch (const engine::DbError& error) {
    engine::Debug::LogError(std::string("Statement sample: ") + error.what());
    std::string text = std::string(kFailed) + error.what();
    if (!text.ends_with('.')) text += '.';
    bool tableThere = true;
    try {
      tableThere = !db->QueryRows(kTableExists).empty();
    } catch (const engine::DbError&) {
      // The question cannot be answered either: the message above says enough.
    }
    if (!tableThere) text += kCreateFirst;
    ShowStatus(text, true);
    return;
  }
  SetStatus(done);
}

void DbCommandsPanel::CreateTable() {
  Report(kTableCreated, [](engine::DbManager& db) { db.CreateTable<CreatedTableRow>(); });
}

void DbCommandsPanel::RunPairInTransaction() {
  Report(kPairCommitted,
         [](engine::DbManager& db) { dbsamples::RunInTransaction(db, [&] { RunAll(db, kPairStatements); }); });
}

void DbCommandsPanel::RunSingleStatement() {
  Report(kSingleDone, [](engine::DbManager& db) { (void)db.Execute(kSingleStatement, engine::Params{}); });
}

void DbCommandsPanel::RunBatchInTransaction() {
  Report(kBatchCommitted,
         [](engine::DbManager& db) { dbsamples::RunInTransaction(db, [&] { RunAll(db, kBatchStatements); }); });
}

void DbCommandsPanel::RunLastStatement() {
  Report(kLastDone, [](engine::DbManager& db) { (void)db.Execute(kLastStatement, engine::Params{}); });
}

// ---- DbAttachPanel ----

bool DbAttachPanel::EnsureDatabaseCopied(const std::string& path) {
  const bool exists = engine::File::Exists(path);
  if (exists && !overwrite) return true;
  const bool written = databaseAsset != nullptr && (!exists || engine::File::Delete(path)) &&
                       engine::File::WriteAllBytes(path, *databaseAsset);
  if (!written) {
    engine::Debug::LogError(std::string(kCopyError) + path);
    return false;
  }
  return true;
}

void DbAttachPanel::Start() {
  if (outputText) outputText->text.clear();
  const std::string path = engine::Path::Combine(engine::Application::persistentDataPath(), databaseFileName);
  if (!EnsureDatabaseCopied(path)) return;
  engine::DbManager* db = dbsamples::ManagerOf(dbManager, "Attach sample");
  if (db == nullptr) return;

  (void)db->Execute(std::string(kAttachPrefix) + "?1" + std::string(kAttachSuffix), path);
  static_assert(kAttachSuffix.ends_with(kSchemaName));

  // Written straight into the label, so that a failing list leaves what came before it.
  std::string unused;
  std::string& text = outputText ? outputText->text : unused;
  text = kMainHeader;
  for (const auto& row : db->Query<SampleRow>(kMainList)) {
    text += row->name;
    text += dbsamples::kLineEnd;
  }
  text += kBetweenLists;
  text += kAttachedHeader;
  for (const auto& row : db->Query<AttachedDbRow>(kAttachedList)) {
    text += row->name;
    text += dbsamples::kLineEnd;
  }
}

// ---- DbCloseAndExit ----

void DbCloseAndExit::CloseAndExit() {
  if (engine::DbManager* db = dbsamples::ManagerOf(dbManager, "Close sample")) {
    db->Close();
    db->Release();
  }
  engine::SceneManager::LoadScene(0);
}

}  // namespace wp
