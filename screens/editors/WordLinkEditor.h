#pragma once
// WordLinkEditor: what the category editor and the media-item editor share. Each edits one kind
// of entry that words are linked to; this piece holds the letter drop-down and its word list, the
// linked-word list, the add and remove buttons, the name field with its view and edit modes, the
// delete confirmation, the file import of the entry's picture or video, and the toast.
//
// A derived editor supplies the entry: whether one is current, its name, its linked words, how a
// word is linked and unlinked, how a typed name is saved. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/data/DataManager.h"
#include "content/records/ContentRecords.h"
#include "engine/core/Coroutine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "screens/editors/MediaImport.h"
#include "screens/editors/WordListItem.h"
#include "screens/editors/WordRowList.h"

namespace wp {

// The warnings and log pieces that the category and media-item editors share.
namespace editor_messages {
inline constexpr std::string_view kNoDataManagerError = "No data manager: the editor stays empty";
inline constexpr std::string_view kCategoriesNotReadyWarning = "Categories asked for before the data are ready";
inline constexpr std::string_view kChooseFirstWarning = "Choose an entry and a word of the letter list first";
inline constexpr std::string_view kAlreadyLinkedWarning = "The word is already in this entry";
inline constexpr std::string_view kChooseFirstRemoveWarning = "Choose an entry and one of its words first";
inline constexpr std::string_view kNotLinkedWarning = "The word is not in this entry";
inline constexpr std::string_view kNoWordError = "A word row reported no word";
inline constexpr std::string_view kNewEntryNotFound = "The new entry is not in the list";
inline constexpr std::string_view kRenamePrefix = "Renamed ";
inline constexpr std::string_view kRenameSeparator = " -> ";
}  // namespace editor_messages

class WordLinkEditor : public engine::Behaviour {
 public:
  static constexpr double kToastSeconds = 3.0;

  // ---- scene references ----
  engine::Ref<engine::TextInputField> nameInput;
  engine::Ref<engine::Button> editButton;
  engine::Ref<engine::Button> saveButton;
  engine::Ref<engine::Button> cancelButton;
  engine::Ref<engine::Button> viewModeButton;
  // The delete confirmation: a pop-up over the whole window (nothing behind it reacts until it is
  // answered) whose question names the entry it was opened for.
  engine::Ref<engine::GameObject> deleteConfirmPanel;
  engine::Ref<engine::TextLabel> deleteQuestionLabel;
  engine::Template<WordListItem> wordRowPrefab;  // both word lists
  engine::Ref<engine::TextDropdown> letterDropdown;
  engine::Ref<engine::ScrollRect> letterWordScrollRect;
  engine::Ref<engine::VirtualList> letterWordList;  // the letter's words; rows only for those in view
  engine::Ref<engine::GameObject> letterWordListContent;
  engine::Ref<engine::ToggleGroup> letterWordToggleGroup;
  engine::Ref<engine::Button> addWordButton;
  engine::Ref<engine::Button> removeWordButton;
  engine::Ref<engine::GameObject> toastPanel;
  engine::Ref<engine::TextLabel> toastText;

  // ---- state ----
  LetterMap letters;  // copy of the data manager's letters
  WordPtr selectedLetterWord;
  WordRowList letterWordRows;  // the letter's words, in list order
  engine::CoroutineHandle toastRoutine;
  engine::Ref<engine::GameObject> popupParent;  // the nearest canvas above the screen
  std::string loadButtonKey = MediaImport::kLoadButtonKey;
  std::string saveFailedKey = MediaImport::kSaveFailedKey;
  // The confirmation's question; "{name}" in its text stands for the entry's name.
  std::string deleteQuestionKey = "deleteNamedQuestion";

  // ---- life cycle ----
  void Awake() override;
  void Update() override;

  // ---- the letter list ----
  void BuildLetterDropdown();
  void OnLetterSelected(int index);
  // Letters arrive upper-cased from the keyboard hub.
  void OnLetterTyped(char32_t letter);
  void ShowLetterWords(const WordList& words);
  void OnLetterWordSelected(WordPtr word);

  // ---- the name ----
  void BeginEdit();
  void CancelEdit();
  void SaveName();

  // ---- delete ----
  // Opening remembers the current entry: the confirmation's delete acts on that entry, whatever is
  // chosen by the time it is pressed. Closing forgets it.
  void ShowDeleteConfirm(bool show);
  bool IsDeleteConfirmOpen() const;

  // ---- a word deleted elsewhere (the word editor) ----
  // Drops the word from the letter list and the entry's own list, and its choice in either.
  void OnWordDeleted(const WordPtr& word);

  // ---- toast ----
  void HideToast();
  void RestartToast(const std::string& message);
  // Whether an entry is current (what Edit and Delete act on).
  bool HasCurrentEntry() const { return HasCurrent(); }
  engine::Coroutine ShowToast(std::string message);

 protected:
  // ---- what the derived editor supplies ----
  virtual bool HasCurrent() const = 0;
  virtual OptText CurrentName() const = 0;
  // The linked word chosen in the entry's own word list (null for none).
  virtual const WordPtr& SelectedLinkedWord() const = 0;
  // The words linked to the current entry, as its own word list shows them.
  virtual const WordList& LinkedWords() const = 0;
  // Logged when an operation needs a current entry and there is none.
  virtual std::string_view NoCurrentWarning() const = 0;
  // Saves a typed name that differs from the old one (ignoring case and leading white space).
  virtual void Rename(const std::string& typed, const std::string& oldName) = 0;
  // The entry the open confirmation is for: remembered when it opens, forgotten when it closes.
  virtual void RememberDeleteTarget() = 0;
  virtual void ForgetDeleteTarget() = 0;
  // Drops a deleted word from the entry's own linked-word list (rows and choice).
  virtual void DropLinkedWord(const WordPtr& word) = 0;
  // Whether the editor's own new-entry pop-up is open (it covers the editor).
  virtual bool HasOpenPopup() const = 0;

  // Subscribes the letter hub and builds the letter drop-down once the data are ready; the
  // derived editor's Start calls it.
  void StartLetters();
  void SetViewMode();
  // Lists the words in a scrolling word list (rows only for those in view), each row switched on
  // raising the editor's handler; the list is given its row contract on first use.
  template <class Editor>
  void ShowWordRows(WordRowList& rows, engine::VirtualList* list, const WordList& words,
                    void (Editor::*handler)(WordPtr)) {
    if (rows.list() == nullptr && list != nullptr) {
      engine::Ref<Editor> self(static_cast<Editor*>(this));
      rows.Attach(list, wordRowPrefab, [self, handler](const WordPtr& word) {
        if (Editor* editor = self.Get()) (editor->*handler)(word);
      });
    }
    rows.Show(words);
  }
  // The checks before a link or an unlink: an entry, a chosen word, and whether it is linked.
  // False (with the warning logged) when the operation must not run.
  bool CanLink(const WordList& linked) const;
  bool CanUnlink(const WordList& linked) const;
  // The first picked file copied into the user-data folder of its kind under a new time-stamped
  // name made from the current entry's name and the tag; null when nothing was picked, there is no
  // current entry, or the copy was refused (logged).
  struct ImportedFile {
    std::string name;         // the file name the record keeps
    std::string destination;  // its full path
  };
  std::optional<ImportedFile> ImportPicked(const std::vector<std::string>& paths, ImportDestination destination,
                                           const std::string& tag) const;
  // After a save that failed (the row and the files are as they were): the toast says so.
  void ReportSaveFailed();
  // Runs a write of the working database (a link, an unlink, a delete); a write that fails (the
  // statement raises) is logged with what it was and the toast says so. Whether it succeeded.
  bool Write(std::string_view what, const std::function<void()>& write);
  // The same after an import: the copy that no record names goes first.
  void ReportImportNotSaved(const ImportedFile& file);
};

}  // namespace wp
