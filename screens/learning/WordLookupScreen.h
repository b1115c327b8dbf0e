#pragma once
// WordLookupScreen: finds a word of the loaded pack and shows it.
//
// Four ways lead to a word: a letter typed on the keyboard (a random word beginning with it), text
// typed into the input field and submitted (the first search result), one of at most five
// suggestions shown while typing, and the random control. Showing a word (ShowEntry) makes it
// current, shows its picture and text, gathers its linked media items into linkedMediaItems (the
// list object the pager shares), refreshes the media panel, raises entryShown and empties the
// input field.
//
// Letters are ignored while busy, while input is disabled and before the data are ready. The
// screen is disabled together with its object: that hides the message, stops its coroutines and
// disables input; enabling it again takes the input state from lookupPanel (SyncInputEnabled).
// Messages last 3 s of scaled time; the suggestions are hidden 0.5 s of real time after the field
// loses the focus. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content/records/ContentRecords.h"
#include "content/text/PackTextKeys.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace wp {

class MediaItemPager;
class WordFilterPanel;
class WordMediaPanel;

class WordLookupScreen : public engine::Behaviour {
 public:
  static constexpr int kMaxSuggestions = 5;
  static constexpr double kMessageSeconds = 3.0;
  static constexpr double kHideSuggestionsSeconds = 0.5;
  // Text-table key of the no-word message, and the pieces put around a letter after it.
  static constexpr const char* kNoWordKey = PackText("noWord");
  static constexpr const char* kLetterOpening = " (";
  static constexpr const char* kLetterClosing = ")";
  // Text-table keys of the filter indicator and of the line the no-word messages add while a
  // filter excludes words.
  static constexpr const char* kFilterOnKey = PackText("filterOn");
  static constexpr const char* kFilterMayHideKey = PackText("filterMayHide");

  engine::Ref<engine::TextInputField> inputField;
  engine::Ref<engine::GameObject> suggestionPanel;
  engine::Ref<engine::GameObject> suggestionParent;
  engine::Template<engine::GameObject> suggestionButtonPrefab;
  engine::Ref<engine::GameObject> lookupPanel;
  engine::Ref<engine::Image> pictureImage;
  engine::Ref<engine::TextLabel> wordLabel;
  engine::Ref<engine::GameObject> messagePanel;
  engine::Ref<engine::TextLabel> messageLabel;
  engine::Ref<engine::GameObject> inputDisabledObject;
  engine::Ref<engine::Button> relatedItemsButton;
  engine::Ref<MediaItemPager> mediaItemPager;
  engine::Ref<WordFilterPanel> filterPanel;
  engine::Ref<WordMediaPanel> mediaPanel;
  // Shown while a filter excludes words (ShowFilterState).
  engine::Ref<engine::TextLabel> filterIndicator;

  bool isBusy = false;
  bool inputEnabled = true;
  // Plain public callbacks: other screens add their handlers directly.
  engine::Event<bool> inputEnabledChanged;
  engine::Event<> entryShown;
  WordPtr currentEntry;
  std::shared_ptr<MediaItemList> linkedMediaItems = std::make_shared<MediaItemList>();
  std::vector<engine::Ref<engine::GameObject>> suggestionButtons;
  engine::CoroutineHandle messageRoutine;

  const WordPtr& CurrentEntry() const { return currentEntry; }

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void OnLetterTyped(char32_t letter);
  // A letter as the keyboard hub assembles it (one grapheme cluster, composed): a conjunct or an
  // accented letter typed in pieces is looked up whole.
  void OnLetterTextTyped(std::string letter);
  // A letter passed on by another screen (the home screen, after it switched to this page): shown
  // as a typed letter is. The keyboard hub may raise the same letter here later in the same
  // frame; that one is skipped, so that one letter shows one word.
  void TakeLetter(char32_t letter);
  void OnInputSubmitted(const std::string& text);
  void SubmitTypedWord();
  void OnSearchTextChanged(const std::string& text);
  void OnInputDeselected(const std::string& text);
  void ClearSuggestions();
  void SelectEntry(const WordPtr& entry);
  void ShowRandomEntry();
  void ShowEntry(const WordPtr& entry);
  void ShowEntryPicture();
  void LoadRelatedMediaItems();
  void OpenMediaItemPager();
  void SetInputEnabled(bool enabled);
  void SetBusy(bool busy) { isBusy = busy; }
  void OpenFilterPanel();
  void OnFilterPanelClosed();
  void SyncInputEnabled();
  // Whether a filter that is switched on leaves out at least one letter or category.
  static bool FilterExcludesWords();
  void ShowFilterState();

 private:
  void OnSuggestionClicked(const std::shared_ptr<const WordList>& results, size_t index);
  void HideSuggestionPanel();
  void StartMessage(engine::Coroutine routine);
  engine::Coroutine NoWordMessageRoutine();
  engine::Coroutine LetterMissingMessageRoutine(std::string letter);
  engine::Coroutine HideSuggestionsRoutine();
  void ShowMessageText(const std::string& text);
  // The no-word message, with the letter when one is given.
  std::string NoWordText(const std::string& letter) const;
  void HideMessage();
  bool letterListenerAdded_ = false;
  std::string takenLetter_;
  std::int64_t takenFrame_ = -1;
};

}  // namespace wp
