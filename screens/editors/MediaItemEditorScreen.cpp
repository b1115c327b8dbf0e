#include "screens/editors/MediaItemEditorScreen.h"

#include <algorithm>
#include <exception>

#include "content/data/PackPaths.h"
#include "content/input/KeyboardLetterInput.h"
#include "content/records/PackSchema.h"
#include "engine/core/EventSystem.h"
#include "engine/io/DateTime.h"
#include "engine/io/Log.h"
#include "engine/ui/Canvas.h"
#include "screens/editors/CategoryEditorScreen.h"
#include "engine/text/Casing.h"
#include "engine/text/CodePoints.h"
#include "engine/text/Collation.h"
#include "screens/editors/EditorCommon.h"

namespace wp {

using engine::Debug;
namespace common = editor_common;
namespace msg = editor_messages;

namespace {

void DestroyWordRows(engine::GameObject* content, MediaItemEditorScreen* owner,
                     void (MediaItemEditorScreen::*handler)(WordPtr)) {
  if (content == nullptr) return;
  for (engine::GameObject* child : content->children()) {
    if (auto* row = child->GetComponent<WordListItem>()) row->Selected.RemoveListener(owner, handler);
    engine::Destroy(child);
  }
}

}  // namespace

// ---- life cycle ----

void MediaItemEditorScreen::Awake() {
  if (engine::Canvas* canvas = gameObject()->GetComponentInParent<engine::Canvas>()) popupParent = canvas->gameObject();
}

void MediaItemEditorScreen::Start() {
  DataManager* data = DataManager::Instance();
  if (data == nullptr) {
    Debug::LogError(msg::kNoDataManagerError);
    return;
  }
  if (data->IsReady()) {
    LoadMediaItems();
    LoadLetters();
  } else {
    data->AddReadyListener(this, &MediaItemEditorScreen::LoadMediaItems);
    data->AddReadyListener(this, &MediaItemEditorScreen::LoadLetters);
  }
  if (KeyboardLetterInput* hub = KeyboardLetterInput::Instance()) {
    hub->AddLetterListener(this, &MediaItemEditorScreen::OnLetterTyped);
  }
  if (engine::TextDropdown* dropdown = itemDropdown.Get()) {
    dropdown->onValueChanged.AddListener(this, &MediaItemEditorScreen::SelectItem);
    listeningToItems_ = true;
  }
}

void MediaItemEditorScreen::OnDestroy() {
  if (!listeningToItems_) return;
  if (engine::TextDropdown* dropdown = itemDropdown.Get()) {
    dropdown->onValueChanged.RemoveListener(this, &MediaItemEditorScreen::SelectItem);
  }
}

void MediaItemEditorScreen::Update() {
  const bool current = currentItem != nullptr;
  common::SetShown(addWordButton, current && selectedLetterWord != nullptr);
  common::SetShown(removeWordButton, current && selectedLinkedWord != nullptr);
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
  if (currentItem && currentItem->videoFile && !currentItem->videoFile->empty()) {
    const PackPaths* paths = PackPaths::Instance();
    if (paths != nullptr) {
      const auto path = currentItem->isCustom != 0 ? paths->GetUserMediaItemPath(currentItem->videoFile)
                                                   : paths->GetMediaItemPath(currentItem->videoFile);
      if (VideoPanel* panel = videoPanel.Get()) panel->PlayFile(path);
    }
  }
  RefreshLinkedWords();
}

void MediaItemEditorScreen::RefreshLinkedWords() {
  DataManager* data = DataManager::Instance();
  WordList words;
  if (data != nullptr && currentItem) words = data->GetWordsOfMediaItem(currentItem);
  common::SortBySearchKey(words);
  linkedWords = std::move(words);
  engine::GameObject* content = linkedWordListContent.Get();
  DestroyWordRows(content, this, &MediaItemEditorScreen::OnLinkedWordSelected);
  for (const WordPtr& word : linkedWords) {
    WordListItem* row = engine::Instantiate(wordRowPrefab, content);
    if (row == nullptr) break;
    row->Setup(word, linkedWordToggleGroup.Get());
    row->Selected.AddListener(this, &MediaItemEditorScreen::OnLinkedWordSelected);
  }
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

void MediaItemEditorScreen::LoadLetters() {
  DataManager* data = DataManager::Instance();
  if (data == nullptr) return;
  data->RemoveReadyListener(this, &MediaItemEditorScreen::LoadLetters);
  letters = data->GetAllLetters();
  engine::TextDropdown* dropdown = letterDropdown.Get();
  if (dropdown == nullptr) return;
  common::FillLetterDropdown(*dropdown, letters);
  dropdown->onValueChanged.AddListener(this, &MediaItemEditorScreen::OnLetterSelected);
  OnLetterSelected(dropdown->value());
}

void MediaItemEditorScreen::OnLetterSelected(int index) {
  DataManager* data = DataManager::Instance();
  engine::TextDropdown* dropdown = letterDropdown.Get();
  const LetterPtr letter = data && dropdown ? common::LetterAt(*dropdown, letters, index) : nullptr;
  if (!letter) {
    ShowLetterWords({});
    return;
  }
  ShowLetterWords(data->SearchWords(letter->name));
}

void MediaItemEditorScreen::ShowLetterWords(const WordList& words) {
  engine::GameObject* content = letterWordListContent.Get();
  DestroyWordRows(content, this, &MediaItemEditorScreen::OnLetterWordSelected);
  for (const WordPtr& word : words) {
    WordListItem* row = engine::Instantiate(wordRowPrefab, content);
    if (row == nullptr) break;
    row->Setup(word, letterWordToggleGroup.Get());
    row->Selected.AddListener(this, &MediaItemEditorScreen::OnLetterWordSelected);
  }
  common::ScrollToTop(letterWordScrollRect);
}

void MediaItemEditorScreen::OnLetterTyped(char32_t letter) {
  const std::string name = common::TypedLetterName(letter, letters);
  engine::TextDropdown* dropdown = letterDropdown.Get();
  if (name.empty() || dropdown == nullptr) return;
  dropdown->SetValue(common::OptionIndexOf(*dropdown, name));
}

void MediaItemEditorScreen::OnLinkedWordSelected(WordPtr word) {
  if (!word) {
    Debug::LogError(msg::kNoWordError);
    return;
  }
  selectedLinkedWord = std::move(word);
}

void MediaItemEditorScreen::OnLetterWordSelected(WordPtr word) { selectedLetterWord = std::move(word); }

bool MediaItemEditorScreen::IsLinked(const WordPtr& word) const { return common::ContainsWord(linkedWords, word); }

// ---- links ----

void MediaItemEditorScreen::AddWordToItem() {
  DataManager* data = DataManager::Instance();
  if (!selectedLetterWord || !currentItem || data == nullptr) {
    Debug::LogWarning(msg::kChooseFirstWarning);
    return;
  }
  if (IsLinked(selectedLetterWord)) {
    Debug::LogWarning(msg::kAlreadyLinkedWarning);
    return;
  }
  data->LinkWordToMediaItem(selectedLetterWord, currentItem);
  RefreshLinkedWords();
}

void MediaItemEditorScreen::UnlinkSelectedWord() {
  DataManager* data = DataManager::Instance();
  if (!selectedLinkedWord || !currentItem || data == nullptr) {
    Debug::LogWarning(msg::kChooseFirstRemoveWarning);
    return;
  }
  if (!IsLinked(selectedLinkedWord)) {
    Debug::LogWarning(msg::kNotLinkedWarning);
    return;
  }
  if (engine::DbManager* db = data->dbManager.Get()) {
    (void)db->Execute(sql::kUnlinkWordFromMediaItem, selectedLinkedWord->id, currentItem->id);
  }
  selectedLinkedWord = nullptr;
  RefreshLinkedWords();
}

// ---- the name ----

void MediaItemEditorScreen::BeginEdit() {
  if (!currentItem) return;
  common::ShowEditMode(true, nameInput, {editButton, viewModeButton, saveButton, cancelButton});
}

void MediaItemEditorScreen::SetViewMode() {
  common::ShowEditMode(false, nameInput, {editButton, viewModeButton, saveButton, cancelButton});
}

void MediaItemEditorScreen::CancelEdit() {
  if (currentItem) {
    if (engine::TextInputField* input = nameInput.Get()) input->SetText(currentItem->name.value_or(""));
  }
  SetViewMode();
}

void MediaItemEditorScreen::SaveName() {
  engine::TextInputField* input = nameInput.Get();
  DataManager* data = DataManager::Instance();
  if (input == nullptr || input->text().empty() || !currentItem || data == nullptr) return;
  const std::string typed = input->text();
  const std::string compared = engine::intl::TrimStart(engine::intl::ToLowerSimple(typed));
  const std::string oldName = currentItem->name.value_or("");
  if (engine::intl::ToLowerSimple(oldName) == compared) {
    CancelEdit();
    return;
  }
  Debug::Log(std::string(msg::kRenamePrefix) + oldName + std::string(msg::kRenameSeparator) + typed);
  const MediaItem before = *currentItem;
  currentItem->name = typed;
  currentItem->isCustom = 1;
  try {
    data->UpdateMediaItem(currentItem);
  } catch (const std::exception& e) {
    *currentItem = before;  // the record must not claim a name the database does not hold
    Debug::LogError(std::string("Could not rename the media item: ") + e.what());
    return;
  }
  SetViewMode();
  ReloadItemsKeepingSelection();
}

// ---- delete ----

void MediaItemEditorScreen::ShowDeleteConfirm(bool show) {
  engine::GameObject* panel = deleteConfirmPanel.Get();
  if (!currentItem) {
    Debug::LogWarning(kNoItemWarning);
    if (panel != nullptr) panel->SetActive(false);
    return;
  }
  if (panel != nullptr) panel->SetActive(show);
}

void MediaItemEditorScreen::DeleteItem() {
  DataManager* data = DataManager::Instance();
  if (!currentItem || data == nullptr) {
    Debug::LogWarning(kNoItemWarning);
    if (engine::GameObject* panel = deleteConfirmPanel.Get()) panel->SetActive(false);
    return;
  }
  // The data manager's own delete: the row and that very record; links and video stay.
  if (engine::DbManager* db = data->dbManager.Get()) (void)db->Execute(sql::kDeleteMediaItem, currentItem->id);
  std::erase(data->mediaItems, currentItem);

  currentItem = nullptr;
  if (VideoPanel* panel = videoPanel.Get()) panel->Stop();
  if (engine::TextInputField* input = nameInput.Get()) input->SetText("");
  DestroyWordRows(linkedWordListContent.Get(), this, &MediaItemEditorScreen::OnLinkedWordSelected);
  linkedWords.clear();
  LoadMediaItems();
  if (!currentItem) Debug::LogWarning(kNoItemWarning);
  if (engine::GameObject* panel = deleteConfirmPanel.Get()) panel->SetActive(false);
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
  const auto picked = MediaImport::FirstExistingPath(paths);
  DataManager* data = DataManager::Instance();
  if (!picked || !currentItem || data == nullptr) return;
  const std::string name = MediaImport::FileName(currentItem->name.value_or(""), engine::DateTime::Now(),
                                                 MediaImport::MediaItemTag(), *picked);
  const auto destination = MediaImport::CopyInto(ImportDestination::MediaItemVideo, *picked, name);
  if (!destination) return;
  const MediaItem before = *currentItem;
  currentItem->videoFile = name;
  currentItem->isCustom = 1;
  if (VideoPanel* panel = videoPanel.Get()) panel->PlayFile(*destination);
  try {
    data->UpdateMediaItem(currentItem);
  } catch (const std::exception& e) {
    *currentItem = before;
    Debug::LogError(std::string("Could not save the media item's new video: ") + e.what());
    return;
  }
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

// ---- toast ----

void MediaItemEditorScreen::RestartToast(const std::string& message) {
  if (toastRoutine) StopCoroutine(toastRoutine);
  toastRoutine = StartCoroutine(ShowToast(message));
}

engine::Coroutine MediaItemEditorScreen::ShowToast(std::string message) {
  if (engine::TextLabel* label = toastText.Get()) label->text = message;
  if (engine::GameObject* panel = toastPanel.Get()) panel->SetActive(true);
  co_await engine::WaitForSeconds(kToastSeconds);
  if (engine::GameObject* panel = toastPanel.Get()) panel->SetActive(false);
}

void MediaItemEditorScreen::HideToast() {
  if (engine::GameObject* panel = toastPanel.Get()) panel->SetActive(false);
  if (toastRoutine) StopCoroutine(toastRoutine);
  toastRoutine = {};
}

}  // namespace wp
