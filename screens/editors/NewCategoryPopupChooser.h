#pragma once
// PopupWordChooser: the word chooser shared by the new-category and new-media-item pop-ups, and
// the fields and per-frame rules the two have in common.
//
// The user picks a base letter in the drop-down (or types it), switches a row of that letter's
// words on (the candidate) and adds it: each chosen word becomes a chip, which can be switched on
// (the selected chip) and removed. The letter drop-down is built once, at start when the data are
// ready, else at the first ready event after start. Rows are rebuilt by destroying the
// container's children (gone at the end of the frame) and instantiating the row template.
//
// Every frame: the save button is interactable exactly while a name is typed, a file is picked
// and at least one word is chosen; the add button's object is active exactly while there is a
// candidate, the remove button's exactly while a chip is selected.
//
// The pop-up's letter and ready handlers are removed when it closes or is destroyed, so a letter
// typed after the pop-up closed never reaches it. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "content/data/DataManager.h"
#include "content/records/ContentRecords.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "screens/editors/MediaImport.h"
#include "screens/editors/WordListItem.h"

namespace wp {

class PopupWordChooser : public engine::Behaviour {
 public:
  // Shared by both pop-ups' saves.
  static constexpr std::string_view kMissingFieldsWarning =
      "A new entry needs a name, a file and at least one chosen word before it can be saved";
  static constexpr std::string_view kNoCandidateWarning = "Choose a word in the list before adding it";
  static constexpr std::string_view kAlreadyChosenWarning = "This word is chosen already";
  static constexpr std::string_view kNoChipWarning = "Choose one of the chosen words before removing it";
  static constexpr std::string_view kNotChosenWarning = "This word is not among the chosen words";
  static constexpr std::string_view kNoDataManagerWarning = "The new-entry pop-up has no data manager";

  // ---- scene references ----
  engine::Ref<engine::TextInputField> nameInput;
  engine::Template<WordListItem> wordRowPrefab;  // search-result rows and chips
  engine::Ref<engine::GameObject> chipContainer;
  engine::Ref<engine::ToggleGroup> chipGroup;
  engine::Ref<engine::TextDropdown> letterDropdown;
  engine::Ref<engine::GameObject> resultContainer;
  engine::Ref<engine::ToggleGroup> resultGroup;
  engine::Ref<engine::Button> addButton;
  engine::Ref<engine::Button> removeButton;
  engine::Ref<engine::Button> saveButton;
  // The message of a save that failed: shown until the next save, hidden at first.
  engine::Ref<engine::GameObject> messagePanel;
  engine::Ref<engine::TextLabel> messageText;

  // ---- state ----
  WordPtr selectedChip;  // the word of the chip last switched on; null after a removal
  WordPtr candidate;     // the word of the search-result row last switched on
  std::string dialogTitleKey;
  std::string loadButtonKey;
  std::string saveFailedKey = MediaImport::kSaveFailedKey;
  OptText typedName;
  OptText pickedPath;    // full path of the picked file; copied only at save
  LetterMap letters;     // the data manager's letters, taken when the drop-down is built
  WordList chosenWords;  // in the order added

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void OnNameChanged(const std::string& text);
  void PopulateLetters();
  void OnLetterSelected(int index);
  void OnLetterTyped(char32_t letter);
  void RefreshWordList(const WordList& words);
  void OnCandidateSelected(WordPtr word);
  void OnChipSelected(WordPtr word);
  // True for a word (not null) with the identifier of a chosen word.
  bool IsChosen(const WordPtr& word) const;
  void AddChosenWord();
  void RemoveChosenWord();

 protected:
  // Whether every field a save needs is set (the save button's rule).
  bool RequiredFieldsSet() const;
  // Removes the letter and ready handlers; the pop-up acts on no later event.
  void DetachFromServices();
  // A save that failed: the copied file (when there is one) goes and the message shows the pack's
  // save-failed text; the pop-up stays open. HideMessage at the start of the next save.
  void SaveFailed(const std::optional<std::string>& copied);
  void HideMessage();

  // The save sequence of both pop-ups: the fields and the data manager are checked (a warning, and
  // nothing else, when one is missing), the picked file is copied into the kind's user-data folder
  // under a new time-stamped name made of the typed name and the tag, then saveRecord builds the
  // record naming that file and saves it with its links in one transaction. False when nothing was
  // saved: after a failed copy or save the message shows, the copy is removed again and the
  // pop-up stays open. saveRecord returns whether the save succeeded and logs its own failure.
  struct NewEntrySave {
    ImportDestination destination;
    std::string tag;
    std::function<bool(DataManager& data, const std::string& typed, const std::string& fileName)> saveRecord;
  };
  [[nodiscard]] bool SaveNewEntry(const NewEntrySave& save);

 private:
  bool letterListenerAdded_ = false;
};

}  // namespace wp
