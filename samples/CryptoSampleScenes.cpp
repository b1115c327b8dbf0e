#include "samples/CryptoSampleScenes.h"

#include <optional>
#include <string>

#include "engine/core/SceneManager.h"
#include "engine/dbkit/DbManager.h"
#include "engine/io/Settings.h"
#include "engine/ui/Builders.h"
#include "samples/EncryptedNotes.h"
#include "samples/SampleLayout.h"

namespace wp::samples {
namespace {

namespace ui = engine::ui;
using engine::GameObject;

using namespace sample_layout;

}  // namespace

DbEncryptedNotesPanel* BuildEncryptedNotesScene() {
  const ui::Theme& theme = ui::theme();
  engine::Canvas* canvas = ui::MakeCanvas("Encrypted notes canvas");
  GameObject* root = canvas->gameObject();

  GameObject* database = GameObject::Create("Notes database", root);
  auto* db = database->AddComponent<engine::DbManager>();
  db->databaseName = std::string(kEncryptedNotesDatabase);

  engine::Text* title = PlaceText(root, "Title", "Encrypted notes", kMargin, 32, 900, theme.titleSize, theme.text);
  title->fontStyle = engine::FontStyle::Bold;
  // Without the pass phrase nothing can be saved or read: the hint names the setting (never a value).
  const std::optional<std::string> phrase = engine::Settings::GetSecret(EncryptedNoteRow::kPassPhraseSetting);
  const std::string hintText =
      phrase && !phrase->empty()
          ? std::string("Each note is stored encrypted with the configured pass phrase and listed here decrypted.")
          : "No pass phrase is set: set " + engine::Settings::EnvironmentName(EncryptedNoteRow::kPassPhraseSetting) +
                " (or the settings file) and open the sample again.";
  PlaceText(root, "Hint", hintText, kMargin, 80, 1100, theme.bodySize, theme.mutedText);

  // The note and its controls.
  GameObject* cardObject = Card(root, "Note card", 128, 152);
  engine::InputField* input = PlaceInput(cardObject, "Note input", "Type a note", 24, 24, 904);
  engine::Button* save = PlaceButton(cardObject, "Save button", "Save note", 944, 24, 216);
  engine::Button* list = PlaceButton(cardObject, "List button", "List notes", 24, 84, 180);
  engine::Button* clear = PlaceButton(cardObject, "Clear button", "Clear", 220, 84, 180);
  engine::Button* empty = PlaceButton(cardObject, "Empty table button", "Empty table", 944, 84, 216);

  // The output: the saved note with its encrypted form, or the list.
  PlaceText(root, "Output caption", "Output", kMargin + 4, 296, 400, theme.smallSize, theme.mutedText);
  engine::Text* output = OutputWell(root, kMargin, 324, kMargin, 40);

  auto* panel = root->AddComponent<DbEncryptedNotesPanel>();
  panel->dbManager = db;
  panel->resetTableOnStart = false;
  panel->noteInput = input;
  panel->outputText = output;
  auto* reset = root->AddComponent<DbNotesTableReset>();

  save->onClick.AddListener(panel, &DbEncryptedNotesPanel::SaveNote);
  list->onClick.AddListener(panel, &DbEncryptedNotesPanel::ListNotes);
  clear->onClick.AddListener(panel, &DbEncryptedNotesPanel::ClearOutput);
  // Emptying the table also refreshes the list, so the screen never shows notes that are gone.
  engine::Ref<engine::DbManager> dbRef(db);
  empty->onClick.AddListener(reset, [reset, panel, dbRef] {
    reset->ResetIfNotEmpty(dbRef.Get());
    panel->ListNotes();
  });
  return panel;
}

void RegisterCryptoSampleScenes() {
  engine::SceneManager::Register(std::string(kEncryptedNotesScene), [] { BuildEncryptedNotesScene(); });
}

}  // namespace wp::samples
