#pragma once
// The statement, transaction, attach and close samples.
//
// DbCommandsPanel: five buttons that run fixed statements (alone or inside a transaction) or create
// a table from a record type; each reports in the status text: its own text when every step
// succeeded, else what failed (and, while the table is missing, that it must be created first).
// DbAttachPanel: at start, writes the database shipped with the build into the persistent data
// folder (once, or at every start with overwrite), attaches it to the main database and lists a table
// of each.
// DbCloseAndExit: closes the screen's database and loads the scene of build index 0.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/dbkit/DbManager.h"
#include "engine/io/Fields.h"
#include "engine/ui/Color.h"
#include "engine/ui/Text.h"

namespace wp {

class DbCommandsPanel : public engine::Behaviour {
 public:
  static constexpr std::string_view kTableCreated = "Table created (or already there).";
  static constexpr std::string_view kPairCommitted = "Two rows inserted in one transaction.";
  static constexpr std::string_view kSingleDone = "Every first value raised by one.";
  static constexpr std::string_view kBatchCommitted = "Four statements committed together.";
  static constexpr std::string_view kLastDone = "Every row deleted.";
  // Before the database's own message when a button's statements failed.
  static constexpr std::string_view kFailed = "Failed: ";
  // After it, when the failure found no table to work on.
  static constexpr std::string_view kCreateFirst = " Press \"Create table\" first.";

  engine::Ref<engine::DbManager> dbManager;
  engine::Ref<engine::Text> statusText;
  // The status text's colour while it reports a failure; its own colour otherwise.
  engine::Color failureColor = engine::Color::Rgb(0xb3261e);

  // Empties the status text.
  void Start() override;

  void CreateTable();
  // A failing statement stops the handler: the transaction it began is rolled back, the failure is
  // logged as an error and shown in the status text (kFailed, the database's message and, without
  // the table, kCreateFirst).
  void RunPairInTransaction();
  void RunSingleStatement();
  void RunBatchInTransaction();
  void RunLastStatement();
  void SetStatus(std::string_view text);

 private:
  // Runs the steps; their success shows done, their DbError the failure.
  void Report(std::string_view done, const std::function<void(engine::DbManager&)>& steps);
  void ShowStatus(std::string_view text, bool failed);

  std::optional<engine::Color> normalColor_;
};

class DbAttachPanel : public engine::Behaviour {
 public:
  // The schema name under which the copy is attached.
  static constexpr std::string_view kSchemaName = "attached";
  static constexpr std::string_view kMainHeader = "Sample rows of the main database:\n";
  static constexpr std::string_view kBetweenLists = "\n";
  static constexpr std::string_view kAttachedHeader = "Readings of the attached database:\n";
  static constexpr std::string_view kCopyError = "Could not write the sample database to ";

  engine::Ref<engine::DbManager> dbManager;
  // The bytes of the database file to attach (shipped with the build).
  std::shared_ptr<const engine::Blob> databaseAsset;
  // Where the copy goes, relative to the persistent data folder.
  std::string databaseFileName = "DbAttachedSample.db";
  // Rewrite the copy at every start, even when it exists.
  bool overwrite = false;
  engine::Ref<engine::Text> outputText;

  void Start() override;

  // True when the file at path may be used: it exists and overwrite is off, or the shipped bytes
  // were written there. A failure is logged with the path.
  bool EnsureDatabaseCopied(const std::string& path);
};

class DbCloseAndExit : public engine::Behaviour {
 public:
  engine::Ref<engine::DbManager> dbManager;

  // Closes the database (the manager then holds none), then requests the scene of build index 0.
  void CloseAndExit();
};

}  // namespace wp
