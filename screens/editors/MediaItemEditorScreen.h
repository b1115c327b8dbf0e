#pragma once
// MediaItemEditorScreen: the screen on which the user maintains the media items of the active
// pack (named videos linked to words); the twin of CategoryEditorScreen.
//
// The items are the options of a drop-down, read afresh from the database (QueryMediaItems) on
// every rebuild. Choosing one makes it current: its name, its video (played in the video panel)
// and its linked words; showing the editor again plays that video again. A letter drop-down (or a typed letter) lists
// the words of a base letter; from there the user links a letter word, unlinks a linked word, renames the item,
// replaces its video with a picked file (copied at once into the user-data tree under a new time-stamped name), deletes
// it, or creates one in the new-media-item pop-up.
//
// Renames and video imports change the current record itself and hand it to
// DataManager::UpdateMediaItem. The delete and the unlink run the data manager's own statements
// on its database component: the delete removes the item's row and that very record from
// DataManager::mediaItems and nothing else (links and video stay); the unlink deletes the link
// rows only.
//
// Start adds SelectItem to the item drop-down and OnDestroy removes it; the letter handler is bound
// to the screen. Main thread only; the only timed work is the toast.

#include <string>
#include <string_view>
#include <vector>

#include "content/data/DataManager.h"
#include "content/records/ContentRecords.h"
#include "content/text/PackTextKeys.h"
#include "engine/core/Coroutine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "screens/editors/MediaImport.h"
#include "screens/editors/NewMediaItemPopup.h"
#include "screens/editors/WordLinkEditor.h"
#include "screens/editors/WordListItem.h"
#include "screens/kit/VideoPanel.h"

namespace wp {

class MediaItemEditorScreen : public WordLinkEditor {
 public:
  static constexpr const char* kItemAddedKey = PackText("itemAdded");
  static constexpr const char* kVideoChangedKey = PackText("videoChanged");
  static constexpr std::string_view kNoItemsWarning = "There are no media items";
  static constexpr std::string_view kIndexWarning = "The index is outside the media-item list";
  static constexpr std::string_view kNoItemWarning = "No media item chosen";
  static constexpr std::string_view kNoItemVideoWarning = "Choose a media item before its video";

  // ---- scene references ----
  engine::Ref<engine::TextDropdown> itemDropdown;
  engine::Template<NewMediaItemPopup> newMediaItemPopupPrefab;
  engine::Ref<VideoPanel> videoPanel;
  engine::Ref<engine::ScrollRect> linkedWordScrollRect;
  engine::Ref<engine::VirtualList> linkedWordList;  // rows only for the words in view
  engine::Ref<engine::GameObject> linkedWordListContent;
  engine::Ref<engine::ToggleGroup> linkedWordToggleGroup;

  // ---- state ----
  MediaItemList mediaItems;  // as last read from the database, in drop-down order
  WordList linkedWords;      // the current item's words as last listed
  WordRowList linkedWordRows;
  MediaItemPtr currentItem;
  std::string videoDialogTitleKey = MediaImport::kVideoDialogTitleKey;
  std::string itemAddedKey = kItemAddedKey;
  std::string videoChangedKey = kVideoChangedKey;
  WordPtr selectedLinkedWord;
  MediaItemPtr deleteTarget;  // the item the open delete confirmation is for
  engine::Ref<NewMediaItemPopup> openPopup;

  // ---- life cycle ----
  void Start() override;
  void OnEnable() override;
  void OnDestroy() override;

  // ---- items ----
  void LoadMediaItems();
  void SelectItem(int index);
  void RefreshLinkedWords();
  void ReloadItemsKeepingSelection();

  // ---- letters ----
  // The letter drop-down (WordLinkEditor::BuildLetterDropdown).
  void LoadLetters() { BuildLetterDropdown(); }
  void OnLinkedWordSelected(WordPtr word);
  bool IsLinked(const WordPtr& word) const;

  // ---- links ----
  void AddWordToItem();
  void UnlinkSelectedWord();

  // ---- delete ----
  // Deletes the item the confirmation was opened for and closes it. A failed delete leaves the
  // list as it was and says so in the toast.
  void DeleteItem();

  // ---- video ----
  void ChooseVideo();
  void OnMediaFileChosen(const std::vector<std::string>& paths);

  // ---- the new-media-item pop-up ----
  void OpenNewItemPopup();
  void OnPopupClosed(bool saved, MediaItemPtr item);

 protected:
  bool HasCurrent() const override { return currentItem != nullptr; }
  bool HasOpenPopup() const override { return openPopup.Get() != nullptr; }
  OptText CurrentName() const override { return currentItem->name; }
  const WordPtr& SelectedLinkedWord() const override { return selectedLinkedWord; }
  const WordList& LinkedWords() const override { return linkedWords; }
  std::string_view NoCurrentWarning() const override { return kNoItemWarning; }
  void Rename(const std::string& typed, const std::string& oldName) override;
  void RememberDeleteTarget() override { deleteTarget = currentItem; }
  void ForgetDeleteTarget() override { deleteTarget = nullptr; }
  void DropLinkedWord(const WordPtr& word) override;

 private:
  // Reads the items again and rebuilds the drop-down's options (its value is clamped, not raised).
  void ReadItems();
  // Plays the current item's video in the video panel (nothing without one).
  void PlayVideo();
  int IndexOfItem(int id) const;
  bool listeningToItems_ = false;
};

}  // namespace wp
