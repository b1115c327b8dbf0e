#pragma once
// The encrypted notes sample: short notes kept in a table of their own database, each stored as
// two encrypted texts (TextEncryption.h): the note and its save time.
//
// The pass phrase is the setting EncryptedNoteRow.passPhrase (environment
// WORDPACKS_ENCRYPTEDNOTEROW_PASSPHRASE, or the settings file). It has no built-in value: without
// it nothing is encrypted or decrypted and a CipherError says which setting is missing. It is
// never logged or shown. Changing it makes the stored notes unreadable.
//
// Main thread only.

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/dbkit/DbManager.h"
#include "engine/io/Fields.h"
#include "engine/ui/Color.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace wp::samples {

// One row of the notes table. The table holds id, cipherText and cipherTime; the clear forms are
// never stored. The setters keep each pair consistent:
//   SetCipherText / SetCipherTime  store the value and decrypt it into the clear form
//   SetPlainText / SetPlainTime    encrypt the value, then set the clear form from decrypting that
//                                  encryption (so the clear form always survived a round trip)
// Each setter derives the key once per encryption or decryption (TextCipher's cost) and raises
// CipherError when the pass phrase is not set or the value does not decrypt.
class EncryptedNoteRow {
 public:
  static constexpr const char* kPassPhraseSetting = "EncryptedNoteRow.passPhrase";
  static constexpr const char* kTable = "EncryptedNotes";

  // Assigned by the database on insert (0 until then).
  int id = 0;

  const std::string& cipherText() const { return cipherText_; }
  const std::string& plainText() const { return plainText_; }
  const std::string& cipherTime() const { return cipherTime_; }
  const std::string& plainTime() const { return plainTime_; }

  void SetCipherText(std::string value);
  void SetPlainText(std::string_view value);
  void SetCipherTime(std::string value);
  void SetPlainTime(std::string_view value);

  // The database kit writes the stored columns straight into the record; this runs the cipher
  // setters over them afterwards, as reading a row must.
  void DecryptStoredColumns();

  // The configured pass phrase; CipherError (naming the setting, never a value) when it is unset
  // or empty.
  static std::string PassPhrase();

  static const engine::Schema<EncryptedNoteRow>& Describe();

 private:
  std::string cipherText_;
  std::string plainText_;
  std::string cipherTime_;
  std::string plainTime_;
};

// The result of the count statement.
struct CountRow {
  int count = 0;
  static const engine::Schema<CountRow>& Describe();
};

// Statements on the notes table, and the reading every user of the table shares.
namespace encrypted_notes {

inline constexpr std::string_view kCountNotes = "SELECT COUNT(*) AS count FROM EncryptedNotes";
inline constexpr std::string_view kDropNotes = "DROP TABLE IF EXISTS EncryptedNotes";
// Rows arrive in ascending identifier order.
inline constexpr std::string_view kSelectAllNotes =
    "SELECT id, cipherText, cipherTime FROM EncryptedNotes ORDER BY id ASC";

// Every note, decrypted. The first row that does not decrypt ends the reading with its CipherError.
std::vector<std::shared_ptr<EncryptedNoteRow>> ReadAll(engine::DbManager& db);
// When the table holds rows: logs one information line, drops the table and creates it again
// empty. An empty table is left as it is. Returns whether it reset.
bool ResetIfNotEmpty(engine::DbManager& db);

// The output after a save: "\"" + clear note + kStoredAs + encrypted note + "\"".
inline constexpr std::string_view kQuote = "\"";
inline constexpr std::string_view kStoredAs = "\" is stored as \"";
// One listed note: identifier, clear note, clear time.
std::string FormatListLine(int id, const std::string& note, const std::string& time);

}  // namespace encrypted_notes

// The sample screen's behaviour: saves the typed note, lists every note decrypted, clears its
// output. Start creates the notes table when it is missing, empties it first when
// resetTableOnStart is set, then lists. A save or listing that fails (database, pass phrase,
// undecryptable rows) is logged as an error and shown in the output, in failureColor, after
// kSaveFailed or kListFailed; a note that was not saved stays in the input.
class DbEncryptedNotesPanel : public engine::Behaviour {
 public:
  static constexpr std::string_view kSaveFailed = "The note was not saved: ";
  static constexpr std::string_view kListFailed = "The notes could not be read: ";

  engine::Ref<engine::DbManager> dbManager;
  bool resetTableOnStart = false;
  engine::Ref<engine::InputField> noteInput;
  engine::Ref<engine::Text> outputText;
  engine::Color failureColor = engine::Color::Rgb(0xb3261e);

  void Start() override;

  // Encrypts the input as typed (not trimmed) and the current local time, inserts the row, and
  // shows the note next to its encrypted form.
  void SaveNote();
  // Replaces the output with one line per stored note, in identifier order.
  void ListNotes();
  // Empties the input field and the output label.
  void ClearOutput();

 private:
  // The manager, or null with an error logged when the screen was built without one.
  engine::DbManager* Db(std::string_view operation);
  // The output's text, in its own colour or (failed) in failureColor.
  void ShowOutput(std::string text, bool failed);
  void ShowFailure(std::string_view what, const std::exception& error);

  std::optional<engine::Color> normalColor_;
};

// A companion control that empties the notes table of the manager it is given.
class DbNotesTableReset : public engine::Behaviour {
 public:
  // Nothing happens for a null manager (logged) or an empty table.
  void ResetIfNotEmpty(engine::DbManager* manager);
};

}  // namespace wp::samples
