#include "samples/DbStatementPanels.h"

#include <array>

#include "engine/core/SceneManager.h"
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

void DbCommandsPanel::SetStatus(std::string_view text) {
  if (statusText) statusText->text = std::string(text);
}

void DbCommandsPanel::CreateTable() {
  engine::DbManager* db = dbsamples::ManagerOf(dbManager, "Statement sample");
  if (db == nullptr) return;
  db->CreateTable<CreatedTableRow>();
  SetStatus(kTableCreated);
}

void DbCommandsPanel::RunPairInTransaction() {
  engine::DbManager* db = dbsamples::ManagerOf(dbManager, "Statement sample");
  if (db == nullptr) return;
  dbsamples::RunInTransaction(*db, [&] { RunAll(*db, kPairStatements); });
  SetStatus(kPairCommitted);
}

void DbCommandsPanel::RunSingleStatement() {
  engine::DbManager* db = dbsamples::ManagerOf(dbManager, "Statement sample");
  if (db == nullptr) return;
  (void)db->Execute(kSingleStatement, engine::Params{});
  SetStatus(kSingleDone);
}

void DbCommandsPanel::RunBatchInTransaction() {
  engine::DbManager* db = dbsamples::ManagerOf(dbManager, "Statement sample");
  if (db == nullptr) return;
  dbsamples::RunInTransaction(*db, [&] { RunAll(*db, kBatchStatements); });
  SetStatus(kBatchCommitted);
}

void DbCommandsPanel::RunLastStatement() {
  engine::DbManager* db = dbsamples::ManagerOf(dbManager, "Statement sample");
  if (db == nullptr) return;
  (void)db->Execute(kLastStatement, engine::Params{});
  SetStatus(kLastDone);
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
