/*
 * Checks that the notes screen stores its notes encrypted and lists them again only under the pass
 * phrase they were saved with. Open starts a screen, the test saves or lists, and the label's text
 * is compared with the raw columns that Stored reads. The pass phrase is a setting that SetUp
 * overrides; tests change it between calls on the same database to see how existing rows are then
 * read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "SampleTestSupport.h"
#include "engine/io/Settings.h"
#include "samples/EncryptedNotes.h"
#include "samples/Rijndael.h"
#include "samples/TextEncryption.h"

using namespace wp::samples;
using samples_test::SampleTest;

namespace {

class EncryptedNotesTest : public SampleTest {
 protected:
  void SetUp() override {
    engine::Settings::SetForTests(EncryptedNoteRow::kPassPhraseSetting, "correct horse");
    db = MakeManager("notes_under_test");
  }
  // Adds a new panel over the same database, so a second call acts like a restart of the screen.
  // input and output then point to the newest fields. The reset flag is set before the step
  // because start acts on it.
  DbEncryptedNotesPanel* Open(bool resetOnStart) {
    engine::GameObject* root = Root();
    auto* panel = Add<DbEncryptedNotesPanel>(root);
    panel->dbManager = db;
    panel->resetTableOnStart = resetOnStart;
    panel->noteInput = input = Input(root, "Note");
    panel->outputText = output = Label(root, "Output");
    h.Step();
    return panel;
  }
  // The stored columns, as another reader of the file sees them.
  engine::Rows Stored() { return db->QueryRows("SELECT * FROM EncryptedNotes ORDER BY id"); }

  engine::DbManager* db = nullptr;
  engine::InputField* input = nullptr;
  engine::Text* output = nullptr;
};

TEST_F(EncryptedNotesTest, ASavedNoteIsStoredEncryptedAndListedInClear) {
  DbEncryptedNotesPanel* panel = Open(false);
  input->SetText("  buy milk  ");
  panel->SaveNote();
  input->SetText("buy milk");
  panel->SaveNote();
  EXPECT_EQ(input->text(), "");

  const engine::Rows rows = Stored();
  ASSERT_EQ(rows.size(), 2u);
  // The query selects every column, so a column added for the clear text would show up here.
  EXPECT_EQ(rows.columns(), (std::vector<std::string>{"id", "cipherText", "cipherTime"})) << "no clear column";
  const std::string cipher = rows.At(1)->Value("cipherText")->ToText();
  // Row 1 is the note saved last, and the output speaks of that one only.
  EXPECT_EQ(output->text, "\"buy milk\" is stored as \"" + cipher + "\"");
  EXPECT_EQ(TextCipher::Decrypt(rows.At(0)->Value("cipherText")->ToText(), "correct horse"), "  buy milk  ")
      << "kept as typed";
  EXPECT_EQ(cipher.find("milk"), std::string::npos);

  panel->ListNotes();
  const std::string& listed = output->text;
  // The number, a dot and one space, then the note with its own two leading spaces.
  EXPECT_NE(listed.find("1.   buy milk  "), std::string::npos) << listed;
  EXPECT_NE(listed.find("2. buy milk"), std::string::npos) << listed;
  EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 2);
}

// A fixed stored text from outside the test is decrypted here. A change of format would fail this
// test even if encryption and decryption still agreed with each other.
TEST_F(EncryptedNotesTest, ANoteStoredInTheKnownFormatIsListedAsItsText) {
  const samples_test::KnownNote k;
  engine::Settings::SetForTests(EncryptedNoteRow::kPassPhraseSetting, k.passPhrase);
  DbEncryptedNotesPanel* panel = Open(false);
  // Written by another program: both columns hold the known answer.
  db->Execute("INSERT INTO EncryptedNotes (cipherText, cipherTime) VALUES (?1, ?1)", std::string(k.stored));
  // ?1 is used for both columns, so the time column decrypts to the same text and appears again in
  // the brackets.
  panel->ListNotes();
  EXPECT_EQ(output->text, "1. " + std::string(k.text) + "  (" + k.text + ")\n");
}

TEST_F(EncryptedNotesTest, AnEmptyNoteIsTheEncryptionOfTheEmptyText) {
  DbEncryptedNotesPanel* panel = Open(false);
  panel->SaveNote();
  const std::string cipher = Stored().At(0)->Value("cipherText")->ToText();
  // Even an empty note fills the column with 128 characters; it is not stored as an empty string.
  EXPECT_EQ(cipher.size(), 128u);
  EXPECT_EQ(output->text, "\"\" is stored as \"" + cipher + "\"");
}

TEST_F(EncryptedNotesTest, ResetOnStartEmptiesAFilledTableOnceAndLeavesAnEmptyOneAlone) {
  DbEncryptedNotesPanel* first = Open(false);
  input->SetText("old");
  first->SaveNote();
  // Only messages from the next start are to be counted.
  h.log.Clear();

  Open(true);
  EXPECT_EQ(h.log.Count(engine::LogLevel::Info, "emptying the notes table"), 1) << h.log.Dump();
  EXPECT_EQ(output->text, "");
  EXPECT_TRUE(Stored().empty());

  h.log.Clear();
  Open(true);
  EXPECT_EQ(h.log.Count(engine::LogLevel::Info, "emptying the notes table"), 0);
  EXPECT_EQ(output->text, "");

  // The reset is also called directly, without a panel, on a table that is already empty.
  DbNotesTableReset reset;
  reset.ResetIfNotEmpty(db);
  EXPECT_EQ(h.log.Count(engine::LogLevel::Info, "emptying the notes table"), 0);
}

TEST_F(EncryptedNotesTest, NotesOfAnotherPassPhraseFailTheListingInsteadOfShowingGarbage) {
  DbEncryptedNotesPanel* panel = Open(false);
  input->SetText("secret");
  panel->SaveNote();
  const engine::Color normal = output->color;

  // The row stays as it is and only the phrase changes, so the failure comes from reading it.
  engine::Settings::SetForTests(EncryptedNoteRow::kPassPhraseSetting, "another phrase");
  h.log.Clear();
  panel->ListNotes();
  EXPECT_TRUE(output->text.starts_with(DbEncryptedNotesPanel::kListFailed)) << output->text;
  EXPECT_EQ(output->text.find("secret"), std::string::npos);
  EXPECT_EQ(output->color, panel->failureColor);
  EXPECT_EQ(h.log.Count(engine::LogLevel::Error, std::string(DbEncryptedNotesPanel::kListFailed)), 1) << h.log.Dump();

  // With the first phrase back the same row is readable again, which shows that the failed listing
  // did not alter it, and the normal colour returns.
  engine::Settings::SetForTests(EncryptedNoteRow::kPassPhraseSetting, "correct horse");
  panel->ListNotes();
  EXPECT_EQ(output->text.find(DbEncryptedNotesPanel::kListFailed), std::string::npos) << output->text;
  EXPECT_NE(output->text.find("1. secret"), std::string::npos) << output->text;
  EXPECT_EQ(output->color, normal);
}

TEST_F(EncryptedNotesTest, WithoutAPassPhraseNothingIsStoredTheNoteStaysAndTheSettingIsNamed) {
  // The phrase could come from the override made in SetUp, from the environment or from a settings
  // file. All three are taken away; the two guards last to the end of the test, so they also cover
  // the save.
  engine::Settings::ClearOverrides();
  engine::testing::ScopedEnv noPhrase(engine::Settings::EnvironmentName(EncryptedNoteRow::kPassPhraseSetting),
                                      std::nullopt);
  engine::testing::ScopedEnv noFile("WORDPACKS_SETTINGS", dir / "config/none.json");
  DbEncryptedNotesPanel* panel = Open(false);
  input->SetText("note");
  h.log.Clear();
  panel->SaveNote();
  EXPECT_TRUE(output->text.starts_with(DbEncryptedNotesPanel::kSaveFailed)) << output->text;
  // The output names the environment variable, which tells the user what to set, while the log
  // names the setting itself.
  EXPECT_NE(output->text.find(engine::Settings::EnvironmentName(EncryptedNoteRow::kPassPhraseSetting)),
            std::string::npos)
      << output->text;
  EXPECT_EQ(input->text(), "note") << "the note is not lost";
  EXPECT_EQ(h.log.Count(engine::LogLevel::Error, EncryptedNoteRow::kPassPhraseSetting), 1) << h.log.Dump();
  EXPECT_TRUE(Stored().empty());
}

}  // namespace
