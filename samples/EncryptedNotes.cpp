#include "samples/EncryptedNotes.h"

#include "engine/dbkit/DbError.h"
#include "engine/io/DateTime.h"
#include "engine/io/Log.h"
#include "engine/io/Settings.h"
#include "samples/TextEncryption.h"

namespace wp::samples {

// ---- EncryptedNoteRow ----

std::string EncryptedNoteRow::PassPhrase() {
  std::optional<std::string> value = engine::Settings::GetSecret(kPassPhraseSetting);
  if (!value || value->empty()) {
    throw CipherError(std::string("the pass phrase setting ") + kPassPhraseSetting + " is not set (" +
                      engine::Settings::EnvironmentName(kPassPhraseSetting) + " or the settings file)");
  }
  return std::move(*value);
}

void EncryptedNoteRow::SetCipherText(std::string value) {
  plainText_ = TextCipher::Decrypt(value, PassPhrase());
  cipherText_ = std::move(value);
}

void EncryptedNoteRow::SetPlainText(std::string_view value) {
  const std::string passPhrase = PassPhrase();
  std::string encrypted = TextCipher::Encrypt(value, passPhrase);
  plainText_ = TextCipher::Decrypt(encrypted, passPhrase);
  cipherText_ = std::move(encrypted);
}

void EncryptedNoteRow::SetCipherTime(std::string value) {
  plainTime_ = TextCipher::Decrypt(value, PassPhrase());
  cipherTime_ = std::move(value);
}

void EncryptedNoteRow::SetPlainTime(std::string_view value) {
  const std::string passPhrase = PassPhrase();
  std::string encrypted = TextCipher::Encrypt(value, passPhrase);
  plainTime_ = TextCipher::Decrypt(encrypted, passPhrase);
  cipherTime_ = std::move(encrypted);
}

void EncryptedNoteRow::DecryptStoredColumns() {
  SetCipherText(std::string(cipherText_));
  SetCipherTime(std::string(cipherTime_));
}

const engine::Schema<EncryptedNoteRow>& EncryptedNoteRow::Describe() {
  static const auto schema = engine::Schema<EncryptedNoteRow>(kTable)
                                 .Field("id", &EncryptedNoteRow::id, engine::PrimaryKey | engine::AutoIncrement)
                                 .Field("cipherText", &EncryptedNoteRow::cipherText_, engine::NotNull)
                                 .Field("cipherTime", &EncryptedNoteRow::cipherTime_, engine::NotNull);
  return schema;
}

const engine::Schema<CountRow>& CountRow::Describe() {
  static const auto schema = engine::Schema<CountRow>().Field("count", &CountRow::count);
  return schema;
}

// ---- the table ----

namespace encrypted_notes {

std::vector<std::shared_ptr<EncryptedNoteRow>> ReadAll(engine::DbManager& db) {
  auto rows = db.Query<EncryptedNoteRow>(kSelectAllNotes, engine::Params{});
  for (const auto& row : rows) row->DecryptStoredColumns();
  return rows;
}

bool ResetIfNotEmpty(engine::DbManager& db) {
  const auto counted = db.QueryFirst<CountRow>(kCountNotes, engine::Params{});
  if (!counted || (*counted)->count <= 0) return false;
  engine::Debug::Log("Encrypted notes: emptying the notes table (" + std::to_string((*counted)->count) + " rows)");
  db.Execute(kDropNotes, engine::Params{});
  db.CreateTable<EncryptedNoteRow>();
  return true;
}

std::string FormatListLine(int id, const std::string& note, const std::string& time) {
  return std::to_string(id) + ". " + note + "  (" + time + ")\n";
}

}  // namespace encrypted_notes

// ---- DbEncryptedNotesPanel ----

engine::DbManager* DbEncryptedNotesPanel::Db(std::string_view operation) {
  engine::DbManager* db = dbManager.Get();
  if (db == nullptr) {
    engine::Debug::LogError("Encrypted notes: no database manager to " + std::string(operation));
  }
  return db;
}

void DbEncryptedNotesPanel::Start() {
  engine::DbManager* db = Db("start");
  if (db == nullptr) return;
  // A new database has no notes table yet; an existing one is left as it is.
  db->CreateTable<EncryptedNoteRow>();
  if (resetTableOnStart) encrypted_notes::ResetIfNotEmpty(*db);
  ListNotes();
}

void DbEncryptedNotesPanel::ShowOutput(std::string text, bool failed) {
  engine::Text* label = outputText.Get();
  if (label == nullptr) return;
  if (!normalColor_) normalColor_ = label->color;
  label->text = std::move(text);
  label->color = failed ? failureColor : *normalColor_;
}

void DbEncryptedNotesPanel::ShowFailure(std::string_view what, const std::exception& error) {
  // The messages name the setting, never the pass phrase.
  engine::Debug::LogError("Encrypted notes: " + std::string(what) + error.what());
  ShowOutput(std::string(what) + error.what(), true);
}

void DbEncryptedNotesPanel::SaveNote() {
  engine::DbManager* db = Db("save a note");
  if (db == nullptr) return;
  EncryptedNoteRow row;
  try {
    row.SetPlainText(noteInput ? noteInput->text() : std::string());
    row.SetPlainTime(engine::DateTime::Now().Format("yyyy-MM-dd HH:mm:ss"));
    db->Insert(row);
  } catch (const CipherError& error) {
    ShowFailure(kSaveFailed, error);
    return;
  } catch (const engine::DbError& error) {
    ShowFailure(kSaveFailed, error);
    return;
  }

  ClearOutput();
  ShowOutput(std::string(encrypted_notes::kQuote) + row.plainText() + std::string(encrypted_notes::kStoredAs) +
                 row.cipherText() + std::string(encrypted_notes::kQuote),
             false);
}

void DbEncryptedNotesPanel::ListNotes() {
  ClearOutput();
  engine::DbManager* db = Db("list the notes");
  if (db == nullptr) return;
  std::vector<std::shared_ptr<EncryptedNoteRow>> rows;
  try {
    rows = encrypted_notes::ReadAll(*db);
  } catch (const CipherError& error) {
    ShowFailure(kListFailed, error);
    return;
  } catch (const engine::DbError& error) {
    ShowFailure(kListFailed, error);
    return;
  }
  std::string text;
  for (const auto& row : rows) text += encrypted_notes::FormatListLine(row->id, row->plainText(), row->plainTime());
  ShowOutput(std::move(text), false);
}

void DbEncryptedNotesPanel::ClearOutput() {
  if (noteInput) noteInput->SetText("");
  if (outputText) outputText->text.clear();
}

// ---- DbNotesTableReset ----

void DbNotesTableReset::ResetIfNotEmpty(engine::DbManager* manager) {
  if (manager == nullptr) {
    engine::Debug::LogError("Encrypted notes: no database manager to reset");
    return;
  }
  encrypted_notes::ResetIfNotEmpty(*manager);
}

}  // namespace wp::samples
