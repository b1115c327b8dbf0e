#pragma once
// WordEditor: the screen on which the user maintains the words of the active pack.
//
// A drop-down offers the base letters; choosing one lists the words whose folded search key
// begins with it as toggle rows (variants are listed under their base letter). Choosing a row
// shows the word's text, picture and two videos. From there the user edits the text, replaces a
// picture or video with a picked file (copied at once into the user-data tree under a new
// time-stamped name), deletes the word, or creates one in the new-word pop-up (a saved one becomes
// the current word, its row switched on). Showing the editor again plays the current word's videos. Every change goes
// through the data manager, which writes the working database, makes the word custom and keeps the
// caches up to date.
//
// Modes: view mode (input read-only; edit and view-mode buttons shown, save and cancel hidden) and
// edit mode (the reverse). The scene sets the controls' starting state.
//
// Listeners: Start adds LoadLetters to the ready event when the data are not ready yet (LoadLetters
// removes it when it runs) and OnLetterTyped to the keyboard hub, bound to this editor so a letter
// typed after the editor is gone never reaches it. Each row carries OnWordSelected from its
// creation until just before it is destroyed; OnNewWordResult is held while a pop-up is open.
// Main thread only; the only timed work is the toast.

#include <functional>
#include <string>
#include <vector>

#include "content/data/DataManager.h"
#include "content/records/ContentRecords.h"
#include "content/text/PackTextKeys.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "screens/editors/MediaImport.h"
#include "screens/editors/NewWordPopup.h"
#include "screens/editors/WordListItem.h"
#include "screens/kit/VideoPanel.h"

namespace wp {

class WordEditor : public engine::Behaviour {
 public:
  static constexpr const char* kWordAddedKey = PackText("wordAdded");
  static constexpr const char* kPictureChangedKey = PackText("pictureChanged");
  static constexpr const char* kVideoChangedKey = PackText("videoChanged");
  static constexpr const char* kSecondVideoChangedKey = PackText("secondVideoChanged");
  // Shared with the category and media-item editors.
  static constexpr std::string_view kNoDataManagerError = "No data manager: the editor stays empty";
  static constexpr std::string_view kNoWordWarning = "No word chosen to delete";
  // The text-change line: prefix, old text, separator, new text.
  static constexpr std::string_view kRenamePrefix = "Renamed ";
  static constexpr std::string_view kRenameSeparator = " -> ";
  static constexpr double kToastSeconds = 3.0;

  // ---- scene references ----
  engine::Template<NewWordPopup> newWordPopupPrefab;
  engine::Ref<engine::GameObject> toastPanel;
  engine::Ref<engine::TextLabel> toastText;
  engine::Template<WordListItem> wordRowPrefab;
  engine::Ref<engine::ScrollRect> wordScrollRect;
  engine::Ref<engine::GameObject> wordListContent;
  engine::Ref<engine::ToggleGroup> wordToggleGroup;
  engine::Ref<engine::TextDropdown> letterDropdown;
  engine::Ref<engine::TextInputField> wordInput;
  engine::Ref<engine::Image> pictureImage;
  engine::Ref<VideoPanel> videoPanel;
  engine::Ref<VideoPanel> secondVideoPanel;
  engine::Ref<engine::Button> editButton;
  engine::Ref<engine::Button> saveButton;
  engine::Ref<engine::Button> cancelButton;
  // The delete confirmation: a pop-up over the whole window (nothing behind it reacts until it is
  // answered) whose question names the word it was opened for.
  engine::Ref<engine::GameObject> deleteConfirmPanel;
  engine::Ref<engine::TextLabel> deleteQuestionLabel;
  engine::Ref<engine::Button> viewModeButton;

  // Raised after a word was deleted, for the other screens that list words.
  engine::Event<const WordPtr&> wordDeleted;

  // ---- state ----
  engine::CoroutineHandle toastRoutine;
  engine::Ref<engine::GameObject> popupParent;  // the nearest canvas above the editor
  engine::Ref<NewWordPopup> openPopup;
  LetterMap letters;                                // copy of the data manager's letters
  std::vector<engine::Ref<WordListItem>> wordRows;  // the rows shown, in list order

  std::string wordAddedKey = kWordAddedKey;
  std::string invalidLetterKey = NewWordPopup::kInvalidLetterKey;
  std::string pictureDialogTitleKey = MediaImport::kPictureDialogTitleKey;
  std::string videoDialogTitleKey = MediaImport::kVideoDialogTitleKey;
  std::string secondVideoDialogTitleKey = MediaImport::kSecondVideoDialogTitleKey;
  std::string loadButtonKey = MediaImport::kLoadButtonKey;
  std::string pictureChangedKey = kPictureChangedKey;
  std::string videoChangedKey = kVideoChangedKey;
  std::string secondVideoChangedKey = kSecondVideoChangedKey;
  std::string saveFailedKey = MediaImport::kSaveFailedKey;
  // The confirmation's question; "{name}" in its text stands for the word.
  std::string deleteQuestionKey = "deleteNamedQuestion";

  WordPtr currentWord;   // null when none is chosen
  WordPtr deleteTarget;  // the word the open delete confirmation is for

  // ---- life cycle ----
  void Awake() override;
  void Start() override;
  void OnEnable() override;

  // ---- letters and the list ----
  void LoadLetters();
  void OnLetterSelected(int index);
  // Letters arrive upper-cased from the keyboard hub.
  void OnLetterTyped(char32_t letter);
  void ShowWords(const WordList& words);
  void OnWordSelected(WordPtr word);
  void RefreshWordList();

  // ---- the text ----
  void BeginEdit();
  void CancelEdit();
  void SaveWord();

  // ---- delete ----
  // Opening remembers the current word: the confirmation's delete acts on that word, whatever is
  // chosen by the time it is pressed. Closing forgets it.
  void ShowDeleteConfirm(bool show);
  bool IsDeleteConfirmOpen() const;
  void DeleteWord();

  // ---- media ----
  void ChoosePicture();
  void ChooseVideo();
  void ChooseSecondVideo();
  void OnPictureChosen(const std::vector<std::string>& paths);
  void OnVideoChosen(const std::vector<std::string>& paths);
  void OnSecondVideoChosen(const std::vector<std::string>& paths);

  // ---- the new-word pop-up ----
  void OpenNewWordPopup();
  void OnNewWordResult(bool saved, WordPtr word);

  // ---- toast ----
  void HideToast();
  // Restarts the toast with the message: the previous one is cut short.
  void RestartToast(const std::string& message);
  engine::Coroutine ShowToast(std::string message);

 private:
  enum class MediaField { Picture, Video, SecondVideo };
  // The text of a key of the pack's text table (the key itself without a data manager).
  std::string TextOf(const std::string& key) const;
  // Copies the pick into the user-data tree, stores the new name in the field, previews it and
  // updates the word.
  void ImportMedia(MediaField field, const std::vector<std::string>& paths);
  // The full path of one of the current word's files, by its custom flag.
  std::optional<std::string> MediaPath(const OptText& fileName) const;
  // Plays the current word's videos in the previews (nothing without a current word).
  void PlayVideos();
  void SetViewMode();
  // Index of the first option whose lower-cased text equals the letter; -1 when none does.
  int OptionIndexOf(const std::string& letter) const;
};

}  // namespace wp
