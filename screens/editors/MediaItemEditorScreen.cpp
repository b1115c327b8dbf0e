#include "screens/editors/MediaItemEditorScreen.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "content/data/PackPaths.h"
#include "content/records/PackSchema.h"
#include "engine/io/DateTime.h"
#include "engine/io/Log.h"
#include "screens/editors/EditorCommon.h"

namespace wp {

using engine::Debug;
namespace common = editor_common;
namespace msg = editor_messages;

// ---- life cycle ----

void MediaItemEditorScreen::Start() {
  DataManager* data = DataManager::Instance();
  if (data == nullptr) {
    Debug::LogError(msg::kNoDataManagerError);
    return;
  }
  if (data->IsReady()) {
    LoadMediaItems();
  } else {
    data->AddReadyListener(this, &MediaItemEditorScreen::LoadMediaItems);
  }
  StartLetters();
  if (engine::TextDropdown* dropdown = itemDropdown.Get()) {
    dropdown->onValueChanged.AddListener(this, &MediaItemEditorScreen::SelectItem);
    listeningToItems_ = true;
  }
}

// Hiding the editor (another tab) stops the video and drops its picture: showing it again plays
// the current item's video from the start.
void MediaItemEditorScreen::OnEnable() { PlayVideo(); }

void MediaItemEditorScreen::OnDestroy() {
  if (!listeningToItems_) return;
  if (engine::TextDropdown* dropdown = itemDropdown.Get()) {
    dropdown->onValueChanged.RemoveListener(this, &MediaItemEditorScreen::SelectItem);
  }
}

// ---- items ----

void MediaItemEditorScreen::ReadItems() {
  DataManager* data = DataManager::Instance();
  mediaItems.clear();
  if (data != nullptr) mediaItems = data->QueryMediaItems();
  engine::TextDropdown* dropdown = itemDropdown.Get();
  if (dropdown == nullptr) return;
  std::vector<std::string> options;
  options.reserve(mediaItems.size());
  for (const MediaItemPtr& item : mediaItems) options.push_back(item && item->name ? *item->name : std::string());
  dropdown->ClearOptions();
  dropdown->AddOptions(options);
  dropdown->RefreshShownValue();
}

int MediaItemEditorScreen::IndexOfItem(int id) const {
  for (std::size_t i = 0; i < mediaItems.size(); ++i) {
    if (mediaItems[i] && mediaItems[i]->id == id) return static_cast<int>(i);
  }
  return -1;
}

void MediaItemEditorScreen::LoadMediaItems() {
  if (DataManager* data = DataManager::Instance()) {
    data->RemoveReadyListener(this, &MediaItemEditorScreen::LoadMediaItems);
  }
  ReadItems();
  engine::TextDropdown* dropdown = itemDropdown.Get();
  SelectItem(dropdown ? dropdown->value() : 0);
}

void MediaItemEditorScreen::SelectItem(int index) {
  if (mediaItems.empty()) {
    Debug::LogWarning(kNoItemsWarning);
    return;
  }
  if (index < 0 || index >= static_cast<int>(mediaItems.size())) {
    Debug::LogWarning(kIndexWarning);
    return;
  }
  currentItem = mediaItems[static_cast<std::size_t>(index)];
  CancelEdit();
  PlayVideo();
  RefreshLinkedWords();
}

void MediaItemEditorScreen::PlayVideo() {
  VideoPanel* panel = videoPanel.Get();
  if (panel == nullptr) return;
  // An item without a video shows none: the previous item's video must not go on under its name.
  if (!currentItem || !currentItem->videoFile || currentItem->videoFile->empty()) {
    panel->Stop();
    return;
  }
  const PackPaths* paths = PackPaths::Instance();
  if (paths == nullptr) return;
  panel->PlayFile(currentItem->isCustom != 0 ? paths->GetUserMediaItemPath(currentItem->videoFile)
                                             : paths->GetMediaItemPath(currentItem->videoFile));
}

void MediaItemEditorScreen::RefreshLinkedWords() {
  DataManager* data = DataManager::Instance();
  WordList words;
  if (data != nullptr && currentItem) words = data->GetWordsOfMediaItem(currentItem);
  common::SortBySearchKey(words);
  linkedWords = std::move(words);
  engine::GameObject* content = linkedWordListContent.Get();
  ClearWordRows(content, &MediaItemEditorScreen::OnLinkedWordSelected);
  ShowWordRows(content, linkedWordToggleGroup.Get(), linkedWords, &MediaItemEditorScreen::OnLinkedWordSelected);
  common::ScrollToTop(linkedWordScrollRect);
}

void MediaItemEditorScreen::ReloadItemsKeepingSelection() {
  engine::TextDropdown* dropdown = itemDropdown.Get();
  const int at = dropdown ? dropdown->value() : 0;
  const int keptId = at >= 0 && at < static_cast<int>(mediaItems.size()) && mediaItems[static_cast<std::size_t>(at)]
                         ? mediaItems[static_cast<std::size_t>(at)]->id
                         : 0;
  ReadItems();
  int index = IndexOfItem(keptId);
  if (index < 0) {
    Debug::LogWarning(msg::kNewEntryNotFound);
    index = 0;
  }
  if (dropdown != nullptr) dropdown->SetValue(index);
}

// ---- letters ----

void MediaItemEditorScreen::OnLinkedWordSelected(WordPtr word) {
  if (!word) {
    Debug::LogError(msg::kNoWordError);
    return;
  }
  selectedLinkedWord = std::move(word);
}

bool MediaItemEditorScreen::IsLinked(const WordPtr& word) const { return common::ContainsWord(linkedWords, word); }

// ---- links ----

void MediaItemEditorScreen::AddWordToItem() {
  if (!CanLink(linkedWords)) return;
  const WordPtr word = selectedLetterWord;
  const MediaItemPtr item = currentItem;
  // A word or item that is gone by now is refused without a statement: the toast says so as well.
  bool linked = false;
  if (Write("Linking the word to the media item",
            [&] { linked = DataManager::Instance()->LinkWordToMediaItem(word, item); }) &&
      !linked)
    ReportSaveFailed();
  RefreshLinkedWords();
}

void MediaItemEditorScreen::UnlinkSelectedWord() {
  if (!CanUnlink(linkedWords)) return;
  DataManager* data = DataManager::Instance();
  if (engine::DbManager* db = data->dbManager.Get()) {
    const bool done = Write("Unlinking the word from the media item", [&] {
      (void)db->Execute(sql::kUnlinkWordFromMediaItem, selectedLinkedWord->id, currentItem->id);
    });
    if (!done) return;  // the word stays listed and chosen
  }
  selectedLinkedWord = nullptr;
  RefreshLinkedWords();
}

// ---- the name ----

void MediaItemEditorScreen::Rename(const std::string& typed, const std::string& oldName) {
  DataManager* data = DataManager::Instance();
  Debug::Log(std::string(msg::kRenamePrefix) + oldName + std::string(msg::kRenameSeparator) + typed);
  const MediaItem before = *currentItem;
  currentItem->name = typed;
  currentItem->isCustom = 1;
  if (!data->UpdateMediaItem(currentItem)) {  // logged; the edit stays open with the typed name
    *currentItem = before;                    // the record must not claim a name the database does not hold
    ReportSaveFailed();
    return;
  }
  SetViewMode();
  ReloadItemsKeepingSelection();
}

// ---- delete ----

void MediaItemEditorScreen::DeleteItem() {
  DataManager* data = DataManager::Instance();
  const MediaItemPtr target = std::exchange(deleteTarget, nullptr);
  if (engine::GameObject* panel = deleteConfirmPanel.Get()) panel->SetActive(false);
  if (!target || data == nullptr) {
    Debug::LogWarning(kNoItemWarning);
    return;
  }
  // The data manager's own delete: the row and that very record; links and video stay.
  if (engine::DbManager* db = data->dbManager.Get()) {
    if (!Write("Deleting the media item", [&] { (void)db->Execute(sql::kDeleteMediaItem, target->id); })) return;
  }
  std::erase_if(data->mediaItems, [&](const MediaItemPtr& m) { return m && m->id == target->id; });
  if (currentItem && currentItem->id != target->id) {  // another one stays chosen
    ReloadItemsKeepingSelection();
    return;
  }

  currentItem = nullptr;
  if (VideoPanel* panel = videoPanel.Get()) panel->Stop();
  if (engine::TextInputField* input = nameInput.Get()) input->SetText("");
  ClearWordRows(linkedWordListContent.Get(), &MediaItemEditorScreen::OnLinkedWordSelected);
  linkedWords.clear();
  LoadMediaItems();
  if (!currentItem) Debug::LogWarning(kNoItemWarning);
}

void MediaItemEditorScreen::DropLinkedWord(const WordPtr& word) {
  if (!common::ContainsWord(linkedWords, word)) return;
  if (selectedLinkedWord && selectedLinkedWord->id == word->id) selectedLinkedWord = nullptr;
  RefreshLinkedWords();
}

// ---- video ----

void MediaItemEditorScreen::ChooseVideo() {
  if (!currentItem) {
    Debug::LogWarning(kNoItemVideoWarning);
    return;
  }
  MediaImport::OpenLoadDialog(
      this, MediaImport::VideoFilter(), [this](const std::vector<std::string>& p) { OnMediaFileChosen(p); }, nullptr,
      videoDialogTitleKey);
}

void MediaItemEditorScreen::OnMediaFileChosen(const std::vector<std::string>& paths) {
  const auto imported = ImportPicked(paths, ImportDestination::MediaItemVideo, MediaImport::MediaItemTag());
  if (!imported) return;
  const MediaItem before = *currentItem;
  currentItem->videoFile = imported->name;
  currentItem->isCustom = 1;
  if (!DataManager::Instance()->UpdateMediaItem(currentItem)) {  // logged; row and video as they were
    *currentItem = before;
    ReportImportNotSaved(*imported);
    return;
  }
  if (VideoPanel* panel = videoPanel.Get()) panel->PlayFile(imported->destination);
  RestartToast(common::TextOf(videoChangedKey));
}

// ---- the new-media-item pop-up ----

void MediaItemEditorScreen::OpenNewItemPopup() {
  CancelEdit();
  NewMediaItemPopup* popup = engine::Instantiate(newMediaItemPopupPrefab, popupParent.Get());
  if (popup == nullptr) {
    Debug::LogError("The media-item editor has no new-media-item pop-up template");
    return;
  }
  openPopup = popup;
  popup->resultReady.AddListener(this, &MediaItemEditorScreen::OnPopupClosed);
}

void MediaItemEditorScreen::OnPopupClosed(bool saved, MediaItemPtr item) {
  if (NewMediaItemPopup* popup = openPopup.Get()) {
    popup->resultReady.RemoveListener(this, &MediaItemEditorScreen::OnPopupClosed);
  }
  if (!saved) return;
  RestartToast(common::TextOf(itemAddedKey));
  ReadItems();
  int index = item ? IndexOfItem(item->id) : -1;
  if (index < 0) {
    Debug::LogError(msg::kNewEntryNotFound);
    index = 0;
  }
  if (engine::TextDropdown* dropdown = itemDropdown.Get()) dropdown->SetValue(index);
  if (mediaItems.size() == 1) SelectItem(0);
}

}  // namespace wp
