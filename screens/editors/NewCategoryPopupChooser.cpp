/*
 * Runs the word chooser and the save sequence shared by the new-entry pop-ups. A letter, picked in
 * the drop-down or typed, is looked up in letters and its words become result rows; switching a
 * row on sets candidate, AddChosenWord records that word and shows it as a chip, and
 * RemoveChosenWord takes it back through selectedChip. Update reads this state every frame to set
 * the buttons, so the handlers leave the buttons alone. SaveNewEntry copies the picked file and
 * leaves the record to the callback it is given. Handlers attached in Start are undone by
 * DetachFromServices.
 */
#include "screens/editors/NewCategoryPopupChooser.h"

#include <algorithm>

#include "content/input/KeyboardLetterInput.h"
#include "engine/filebrowser/FileBrowser.h"
#include "engine/io/DateTime.h"
#include "engine/io/Log.h"
#include "engine/text/Casing.h"
#include "engine/text/CodePoints.h"
#include "engine/text/Collation.h"
#include "screens/editors/EditorCommon.h"

namespace wp {

namespace {

// Clearing the input leaves typedName holding an empty string rather than no value, so both states
// count as not filled in.
bool HasText(const OptText& text) { return text && !text->empty(); }

// Update calls this every frame, so SetActive is reached just when the state differs.
void SetObjectActive(const engine::Ref<engine::Button>& button, bool active) {
  if (engine::Button* b = button.Get()) {
    if (b->gameObject()->activeSelf() != active) b->gameObject()->SetActive(active);
  }
}

}  // namespace

void PopupWordChooser::Start() {
  if (engine::TextInputField* input = nameInput.Get()) {
    input->onValueChanged.AddListener(this, &PopupWordChooser::OnNameChanged);
    // The name is what the pop-up asks for first: typing goes straight into it.
    input->Select();
  }
  if (DataManager* data = DataManager::Instance()) {
    if (data->IsReady()) {
      PopulateLetters();
    } else {
      data->AddReadyListener(static_cast<PopupWordChooser*>(this), &PopupWordChooser::PopulateLetters);
    }
  } else {
    engine::Debug::LogWarning(kNoDataManagerWarning);
  }
  if (KeyboardLetterInput* hub = KeyboardLetterInput::Instance()) {
    hub->AddLetterListener(static_cast<PopupWordChooser*>(this), &PopupWordChooser::OnLetterTyped);
    // Records that the handler really was added, so that DetachFromServices removes it once and no
    // more.
    letterListenerAdded_ = true;
  }
}

void PopupWordChooser::OnDestroy() { DetachFromServices(); }

// Can run twice, at closing and then from OnDestroy: the flag skips the second removal from the
// letter hub, and the ready handler's removal is simply repeated.
void PopupWordChooser::DetachFromServices() {
  if (DataManager* data = DataManager::Instance()) {
    data->RemoveReadyListener(static_cast<PopupWordChooser*>(this), &PopupWordChooser::PopulateLetters);
  }
  if (letterListenerAdded_) {
    if (KeyboardLetterInput* hub = KeyboardLetterInput::Instance()) {
      hub->RemoveLetterListener(static_cast<PopupWordChooser*>(this), &PopupWordChooser::OnLetterTyped);
    }
    letterListenerAdded_ = false;
  }
}

void PopupWordChooser::SaveFailed(const std::optional<std::string>& copied) {
  if (copied) MediaImport::RemoveImported(*copied);
  if (engine::TextLabel* label = messageText.Get()) label->text = editor_common::TextOf(saveFailedKey);
  if (engine::GameObject* panel = messagePanel.Get()) panel->SetActive(true);
}

bool PopupWordChooser::SaveNewEntry(const NewEntrySave& save) {
  // Passing this check is what makes the dereferences of typedName and pickedPath below valid,
  // since it requires both to hold text.
  if (!RequiredFieldsSet()) {
    engine::Debug::LogWarning(kMissingFieldsWarning);
    return false;
  }
  DataManager* data = DataManager::Instance();
  if (!data) {
    engine::Debug::LogWarning(kNoDataManagerWarning);
    return false;
  }
  HideMessage();
  const std::string typed = *typedName;
  const std::string fileName =
      MediaImport::FileName(MediaImport::ReplaceNameText(typed), engine::DateTime::Now(), save.tag, *pickedPath);
  // The copy comes before the record, so no record is saved that names a file which failed to
  // copy. The returned value is kept for undoing the copy; the record gets the bare fileName.
  const auto copied = MediaImport::CopyInto(save.destination, *pickedPath, fileName);
  if (!copied) {
    SaveFailed(std::nullopt);
    return false;
  }
  if (!save.saveRecord(*data, typed, fileName)) {
    SaveFailed(copied);
    return false;
  }
  return true;
}

void PopupWordChooser::HideMessage() {
  if (engine::GameObject* panel = messagePanel.Get()) panel->SetActive(false);
}

void PopupWordChooser::OnNameChanged(const std::string& text) { typedName = text; }

void PopupWordChooser::PopulateLetters() {
  DataManager* data = DataManager::Instance();
  if (!data) return;
  // Removing its own ready handler first keeps a further ready event from filling the drop-down
  // and adding OnLetterSelected a second time.
  data->RemoveReadyListener(static_cast<PopupWordChooser*>(this), &PopupWordChooser::PopulateLetters);
  letters = data->GetAllLetters();
  engine::TextDropdown* dropdown = letterDropdown.Get();
  if (!dropdown) return;
  dropdown->ClearOptions();
  std::vector<std::string> options;
  for (const auto& [name, letter] : letters) {
    // Only base letters are offered: a letter with any base letter, an empty one included, is not.
    if (!letter || letter->baseLetter.has_value()) continue;
    // Options are shown upper-cased and OnLetterSelected lower-cases the text again for the
    // lookup: a letter named "b" is shown as "B" and looked up as "b".
    options.push_back(engine::intl::ToUpperSimple(letter->name.value_or(name)));
  }
  dropdown->AddOptions(options);
  dropdown->RefreshShownValue();
  dropdown->onValueChanged.AddListener(static_cast<PopupWordChooser*>(this), &PopupWordChooser::OnLetterSelected);
  // Fills the rows for the option already shown, without waiting for the user to change it. With
  // no options at all, the range check in OnLetterSelected clears the rows instead.
  OnLetterSelected(dropdown->value());
}

void PopupWordChooser::OnLetterSelected(int index) {
  DataManager* data = DataManager::Instance();
  engine::TextDropdown* dropdown = letterDropdown.Get();
  if (!data || !dropdown || index < 0 || index >= dropdown->optionCount()) {
    RefreshWordList({});
    return;
  }
  // The option's text, not its index, leads back to the letter: letters with a base letter were
  // skipped when the options were built, so positions in the drop-down and in letters can differ.
  const std::string key = engine::intl::ToLowerSimple(dropdown->OptionText(index));
  const LetterPtr* letter = letters.Find(key);
  if (!letter || !*letter) {
    // Only a pack whose letter names are not lower-case gets here.
    RefreshWordList({});
    return;
  }
  RefreshWordList(data->SearchWords((*letter)->name));
}

void PopupWordChooser::OnLetterTyped(char32_t typed) {
  if (engine::FileBrowser::IsOpen()) return;  // the picture's file dialog covers the pop-up
  DataManager* data = DataManager::Instance();
  if (!data || !data->IsReady()) return;
  // Both this key and the option texts below are lower-cased, so typing "B" or "b" finds the same
  // option.
  const std::string key = engine::intl::ToLowerSimple(engine::intl::FromCodePoint(typed));
  const LetterPtr* letter = letters.Find(key);
  if (!letter || !*letter) return;
  if (HasText((*letter)->baseLetter)) return;
  engine::TextDropdown* dropdown = letterDropdown.Get();
  if (!dropdown) return;
  int index = -1;
  for (int i = 0; i < dropdown->optionCount(); ++i) {
    if (engine::intl::ToLowerSimple(dropdown->OptionText(i)) == key) {
      index = i;
      break;
    }
  }
  dropdown->SetValue(index);
}

void PopupWordChooser::RefreshWordList(const WordList& words) {
  engine::GameObject* container = resultContainer.Get();
  if (!container) return;
  for (engine::GameObject* child : container->children()) {
    // A destroyed row lives on until the end of the frame, so its handler is removed first and a
    // late switch on it can no longer change candidate.
    if (auto* row = child->GetComponent<WordListItem>()) {
      row->Selected.RemoveListener(static_cast<PopupWordChooser*>(this), &PopupWordChooser::OnCandidateSelected);
    }
    engine::Destroy(child);
  }
  for (const WordPtr& word : words) {
    // The filter applies at a rebuild: a word just added keeps its row until the letter's list is
    // next refreshed.
    if (IsChosen(word)) continue;
    WordListItem* row = engine::Instantiate(wordRowPrefab, container);
    if (!row) continue;
    row->Setup(word, resultGroup.Get());
    row->Selected.AddListener(static_cast<PopupWordChooser*>(this), &PopupWordChooser::OnCandidateSelected);
  }
}

void PopupWordChooser::OnCandidateSelected(WordPtr word) { candidate = std::move(word); }

void PopupWordChooser::OnChipSelected(WordPtr word) { selectedChip = std::move(word); }

bool PopupWordChooser::IsChosen(const WordPtr& word) const { return editor_common::ContainsWord(chosenWords, word); }

void PopupWordChooser::AddChosenWord() {
  if (!candidate) {
    engine::Debug::LogWarning(kNoCandidateWarning);
    return;
  }
  // Adding leaves candidate set, so pressing add twice on the same word ends here the second time.
  if (IsChosen(candidate)) {
    engine::Debug::LogWarning(kAlreadyChosenWarning);
    return;
  }
  // The save check reads chosenWords, not the chips, so the word counts as chosen even when no
  // chip can be made for it.
  chosenWords.push_back(candidate);
  engine::GameObject* container = chipContainer.Get();
  WordListItem* chip = container ? engine::Instantiate(wordRowPrefab, container) : nullptr;
  if (!chip) return;
  chip->Setup(candidate, chipGroup.Get());
  chip->Selected.AddListener(static_cast<PopupWordChooser*>(this), &PopupWordChooser::OnChipSelected);
}

void PopupWordChooser::RemoveChosenWord() {
  if (!selectedChip) {
    engine::Debug::LogWarning(kNoChipWarning);
    return;
  }
  if (!IsChosen(selectedChip)) {
    engine::Debug::LogWarning(kNotChosenWarning);
    return;
  }
  const WordPtr word = selectedChip;
  if (auto it = std::find(chosenWords.begin(), chosenWords.end(), word); it != chosenWords.end()) {
    // Erasing in place keeps the order of the rest: taking the second of three words leaves the
    // first and the third.
    chosenWords.erase(it);
  }
  if (engine::GameObject* container = chipContainer.Get()) {
    for (engine::GameObject* child : container->children()) {
      auto* chip = child->GetComponent<WordListItem>();
      if (!chip || chip->Item() != word) continue;
      chip->Selected.RemoveListener(static_cast<PopupWordChooser*>(this), &PopupWordChooser::OnChipSelected);
      engine::Destroy(child);
      // AddChosenWord refuses duplicates, so a word has at most one chip and the search can stop
      // here.
      break;
    }
  }
  // With no selection left, the next Update hides the remove button.
  selectedChip = nullptr;
}

bool PopupWordChooser::RequiredFieldsSet() const {
  return HasText(typedName) && HasText(pickedPath) && !chosenWords.empty();
}

void PopupWordChooser::Update() {
  if (engine::Button* save = saveButton.Get()) save->SetInteractable(RequiredFieldsSet());
  SetObjectActive(addButton, candidate != nullptr);
  SetObjectActive(removeButton, selectedChip != nullptr);
}

}  // namespace wp
