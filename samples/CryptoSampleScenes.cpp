#include "samples/CryptoSampleScenes.h"

#include <optional>
#include <string>

#include "engine/core/SceneManager.h"
#include "engine/dbkit/DbManager.h"
#include "engine/io/Settings.h"
#include "engine/ui/Builders.h"
#include "samples/EncryptedNotes.h"

namespace wp::samples {
namespace {

namespace ui = engine::ui;
using engine::GameObject;
using engine::TextAnchor;

constexpr engine::Vector2 kTopLeft{0, 0};
constexpr float kMargin = 48;

engine::Button* Button(GameObject* parent, const std::string& name, const std::string& label, float x, float y,
                       float width) {
  engine::Button* button = ui::MakeButton(parent, name, label);
  ui::Rect(button->gameObject())->Place(kTopLeft, {x, y}, {width, ui::theme().controlHeight});
  return button;
}

}  // namespace

DbEncryptedNotesPanel* BuildEncryptedNotesScene() {
  const ui::Theme& theme = ui::theme();
  engine::Canvas* canvas = ui::MakeCanvas("Encrypted notes canvas");
  GameObject* root = canvas->gameObject();

  GameObject* database = GameObject::Create("Notes database", root);
  auto* db = database->AddComponent<engine::DbManager>();
  db->databaseName = std::string(kEncryptedNotesDatabase);

  engine::Text* title = ui::MakeText(root, "Title", "Encrypted notes", theme.titleSize);
  ui::Rect(title->gameObject())->Place(kTopLeft, {kMargin, 32}, {900, 44});
  title->fontStyle = engine::FontStyle::Bold;
  title->color = theme.text;
  // Without the pass phrase nothing can be saved or read: the hint names the setting (never a value).
  const std::optional<std::string> phrase = engine::Settings::GetSecret(EncryptedNoteRow::kPassPhraseSetting);
  const std::string hintText =
      phrase && !phrase->empty()
          ? std::string("Each note is stored encrypted with the configured pass phrase and listed here decrypted.")
          : "No pass phrase is set: set " + engine::Settings::EnvironmentName(EncryptedNoteRow::kPassPhraseSetting) +
                " (or the settings file) and open the sample again.";
  engine::Text* hint = ui::MakeText(root, "Hint", hintText, theme.bodySize);
  ui::Rect(hint->gameObject())->Place(kTopLeft, {kMargin, 80}, {1100, 30});
  hint->color = theme.mutedText;

  // The note and its controls.
  engine::Image* card = ui::MakePanel(root, "Note card", {0, 0}, {1, 0}, theme.surface);
  ui::Rect(card->gameObject())->Place(kTopLeft, {kMargin, 128}, {1280 - 2 * kMargin, 152});
  card->outlineWidth = 1.0f;
  card->outlineColor = theme.border;
  GameObject* cardObject = card->gameObject();

  engine::InputField* input = ui::MakeLegacyInputField(cardObject, "Note input", "Type a note");
  ui::Rect(input->gameObject())->Place(kTopLeft, {24, 24}, {904, theme.controlHeight});
  engine::Button* save = Button(cardObject, "Save button", "Save note", 944, 24, 216);
  engine::Button* list = Button(cardObject, "List button", "List notes", 24, 84, 180);
  engine::Button* clear = Button(cardObject, "Clear button", "Clear", 220, 84, 180);
  engine::Button* empty = Button(cardObject, "Empty table button", "Empty table", 944, 84, 216);

  // The output: the saved note with its encrypted form, or the list.
  engine::Text* outputCaption = ui::MakeText(root, "Output caption", "Output", theme.smallSize);
  ui::Rect(outputCaption->gameObject())->Place(kTopLeft, {kMargin + 4, 296}, {400, 24});
  outputCaption->color = theme.mutedText;
  engine::Image* well = ui::MakePanel(root, "Output panel", {0, 0}, {1, 1}, theme.panel);
  ui::Rect(well->gameObject())->Stretch(kMargin, 324, kMargin, 40);
  well->outlineWidth = 1.0f;
  well->outlineColor = theme.border;
  engine::ScrollRect* scroll = ui::MakeScrollView(well->gameObject(), "Output view");
  ui::Rect(scroll->gameObject())->Stretch(12, 12, 12, 12);
  engine::Text* output = ui::MakeText(scroll->content->gameObject(), "Output text", "", theme.bodySize,
                                      TextAnchor::UpperLeft);
  output->color = theme.text;
  output->wrap = true;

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
