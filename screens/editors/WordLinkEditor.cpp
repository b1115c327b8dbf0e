#include "screens/editors/WordLinkEditor.h"

#include <exception>
#include <utility>

#include "content/input/KeyboardLetterInput.h"
#include "engine/filebrowser/FileBrowser.h"
#include "engine/io/DateTime.h"
#include "engine/io/Log.h"
#include "engine/text/Casing.h"
#include "engine/text/CodePoints.h"
#include "engine/ui/Canvas.h"
#include "screens/editors/EditorCommon.h"

namespace wp {

using engine::Debug;
namespace common = editor_common;
namespace msg = editor_messages;

// ---- life cycle ----

void WordLinkEditor::Awake() {
  if (engine::Canvas* canvas = gameObject()->GetComponentInParent<engine::Canvas>()) popupParent = canvas->gameObject();
}

void WordLinkEditor::Update() {
  const bool current = HasCurrent();
  common::SetShown(addWordButton, current && selectedLetterWord != nullptr);
  common::SetShown(removeWordButton, current && SelectedLinkedWord() != nullptr);
  // A word already linked cannot be added again: its button is greyed rather than doing nothing.
  if (engine::Button* add = addWordButton.Get(); add != nullptr && add->gameObject()->activeSelf()) {
    const bool addable = !common::ContainsWord(LinkedWords(), selectedLetterWord);
    if (add->interactable() != addable) add->SetInteractable(addable);
  }
}

void WordLinkEditor::StartLetters() {
  if (DataManager* data = DataManager::Instance()) {
    if (data->IsReady()) {
      BuildLetterDropdown();
    } else {
      data->AddReadyListener(this, &WordLinkEditor::BuildLetterDropdown);
    }
  }
  if (KeyboardLetterInput* hub = KeyboardLetterInput::Instance()) {
    hub->AddLetterListener(this, &WordLinkEditor::OnLetterTyped);
  }
}

// ---- the letter list ----

void WordLinkEditor::BuildLetterDropdown() {
  DataManager* data = DataManager::Instance();
  if (data == nullptr) return;
  data->RemoveReadyListener(this, &WordLinkEditor::BuildLetterDropdown);
  letters = data->GetAllLetters();
  engine::TextDropdown* dropdown = letterDropdown.Get();
  if (dropdown == nullptr) return;
  common::FillLetterDropdown(*dropdown, letters);
  dropdown->onValueChanged.AddListener(this, &WordLinkEditor::OnLetterSelected);
  OnLetterSelected(dropdown->value());
}

void WordLinkEditor::OnLetterSelected(int index) {
  DataManager* data = DataManager::Instance();
  engine::TextDropdown* dropdown = letterDropdown.Get();
  const LetterPtr letter = data && dropdown ? common::LetterAt(*dropdown, letters, index) : nullptr;
  if (!letter) {
    ShowLetterWords({});
    return;
  }
  ShowLetterWords(data->SearchWords(letter->name));
}

void WordLinkEditor::ShowLetterWords(const WordList& words) {
  if (letterWordList.Get() == nullptr) Debug::LogError("The editor has no letter word list");
  ShowWordRows(letterWordRows, letterWordList.Get(), words, &WordLinkEditor::OnLetterWordSelected);
}

void WordLinkEditor::OnLetterTyped(char32_t letter) {
  // The confirmation, the editor's pop-up and the file dialog are modal: a letter typed over them
  // is not for the list behind.
  if (IsDeleteConfirmOpen() || HasOpenPopup() || engine::FileBrowser::IsOpen()) return;
  const std::string name = common::TypedLetterName(letter, letters);
  engine::TextDropdown* dropdown = letterDropdown.Get();
  if (name.empty() || dropdown == nullptr) return;
  dropdown->SetValue(common::OptionIndexOf(*dropdown, name));
}

void WordLinkEditor::OnLetterWordSelected(WordPtr word) {
  if (!word) {
    Debug::LogError(msg::kNoWordError);
    return;
  }
  selectedLetterWord = std::move(word);
}

// ---- links ----

bool WordLinkEditor::CanLink(const WordList& linked) const {
  if (!selectedLetterWord || !HasCurrent() || DataManager::Instance() == nullptr) {
    Debug::LogWarning(msg::kChooseFirstWarning);
    return false;
  }
  if (common::ContainsWord(linked, selectedLetterWord)) {
    Debug::LogWarning(msg::kAlreadyLinkedWarning);
    return false;
  }
  return true;
}

bool WordLinkEditor::CanUnlink(const WordList& linked) const {
  const WordPtr& word = SelectedLinkedWord();
  if (!word || !HasCurrent() || DataManager::Instance() == nullptr) {
    Debug::LogWarning(msg::kChooseFirstRemoveWarning);
    return false;
  }
  if (!common::ContainsWord(linked, word)) {
    Debug::LogWarning(msg::kNotLinkedWarning);
    return false;
  }
  return true;
}

// ---- the name ----

void WordLinkEditor::BeginEdit() {
  if (!HasCurrent()) return;
  common::ShowEditMode(true, nameInput, {editButton, viewModeButton, saveButton, cancelButton});
}

void WordLinkEditor::SetViewMode() {
  common::ShowEditMode(false, nameInput, {editButton, viewModeButton, saveButton, cancelButton});
}

void WordLinkEditor::CancelEdit() {
  if (HasCurrent()) {
    if (engine::TextInputField* input = nameInput.Get()) input->SetText(CurrentName().value_or(""));
  }
  SetViewMode();
}

void WordLinkEditor::SaveName() {
  engine::TextInputField* input = nameInput.Get();
  if (input == nullptr || input->text().empty() || !HasCurrent() || DataManager::Instance() == nullptr) return;
  const std::string typed = input->text();
  const std::string compared = engine::intl::TrimStart(engine::intl::ToLowerSimple(typed));
  const std::string oldName = CurrentName().value_or("");
  if (engine::intl::ToLowerSimple(oldName) == compared) {
    CancelEdit();
    return;
  }
  Rename(typed, oldName);
}

// ---- delete ----

void WordLinkEditor::ShowDeleteConfirm(bool show) {
  engine::GameObject* panel = deleteConfirmPanel.Get();
  if (!show || !HasCurrent()) {
    if (show) Debug::LogWarning(NoCurrentWarning());
    ForgetDeleteTarget();
    if (panel != nullptr) panel->SetActive(false);
    return;
  }
  RememberDeleteTarget();
  if (engine::TextLabel* label = deleteQuestionLabel.Get()) {
    label->text = common::WithName(common::TextOf(deleteQuestionKey), CurrentName().value_or(""));
  }
  if (panel != nullptr) panel->SetActive(true);
}

bool WordLinkEditor::IsDeleteConfirmOpen() const {
  const engine::GameObject* panel = deleteConfirmPanel.Get();
  return panel != nullptr && panel->activeSelf();
}

bool WordLinkEditor::Write(std::string_view what, const std::function<void()>& write) {
  try {
    write();
    return true;
  } catch (const std::exception& e) {
    Debug::LogError(std::string(what) + " failed: " + e.what());
    ReportSaveFailed();
    return false;
  }
}

void WordLinkEditor::OnWordDeleted(const WordPtr& word) {
  if (!word) return;
  if (selectedLetterWord && selectedLetterWord->id == word->id) selectedLetterWord = nullptr;
  if (engine::TextDropdown* dropdown = letterDropdown.Get()) OnLetterSelected(dropdown->value());
  DropLinkedWord(word);
}

// ---- the entry's file ----

std::optional<WordLinkEditor::ImportedFile> WordLinkEditor::ImportPicked(const std::vector<std::string>& paths,
                                                                         ImportDestination destination,
                                                                         const std::string& tag) const {
  const auto picked = MediaImport::FirstExistingPath(paths);
  if (!picked || !HasCurrent() || DataManager::Instance() == nullptr) return std::nullopt;
  std::string name = MediaImport::FileName(CurrentName().value_or(""), engine::DateTime::Now(), tag, *picked);
  auto copied = MediaImport::CopyInto(destination, *picked, name);
  if (!copied) return std::nullopt;
  return ImportedFile{std::move(name), std::move(*copied)};
}

void WordLinkEditor::ReportSaveFailed() { RestartToast(common::TextOf(saveFailedKey)); }

void WordLinkEditor::ReportImportNotSaved(const ImportedFile& file) {
  MediaImport::RemoveImported(file.destination);
  ReportSaveFailed();
}

// ---- toast ----

void WordLinkEditor::RestartToast(const std::string& message) {
  if (toastRoutine) StopCoroutine(toastRoutine);
  toastRoutine = StartCoroutine(ShowToast(message));
}

engine::Coroutine WordLinkEditor::ShowToast(std::string message) {
  if (engine::TextLabel* label = toastText.Get()) label->text = message;
  if (engine::GameObject* panel = toastPanel.Get()) panel->SetActive(true);
  co_await engine::WaitForSeconds(kToastSeconds);
  if (engine::GameObject* panel = toastPanel.Get()) panel->SetActive(false);
}

void WordLinkEditor::HideToast() {
  if (engine::GameObject* panel = toastPanel.Get()) panel->SetActive(false);
  if (toastRoutine) StopCoroutine(toastRoutine);
  toastRoutine = {};
}

}  // namespace wp
