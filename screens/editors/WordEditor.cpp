#include "screens/editors/WordEditor.h"

#include <exception>
#include <utility>

#include "content/data/PackPaths.h"
#include "content/input/KeyboardLetterInput.h"
#include "content/media/MediaFiles.h"
#include "engine/core/EventSystem.h"
#include "engine/filebrowser/FileBrowser.h"
#include "engine/io/Log.h"
#include "engine/text/Casing.h"
#include "engine/text/CodePoints.h"
#include "engine/text/Format.h"
#include "engine/text/Letters.h"
#include "engine/ui/Canvas.h"
#include "screens/editors/EditorCommon.h"

namespace wp {

using engine::Debug;

namespace {

bool IsSet(const OptText& text) { return text && !text->empty(); }

void StopPanel(const engine::Ref<VideoPanel>& panel) {
  if (VideoPanel* p = panel.Get()) p->Stop();
}

}  // namespace

// ---- life cycle ----

void WordEditor::Awake() {
  if (engine::Canvas* canvas = gameObject()->GetComponentInParent<engine::Canvas>()) {
    popupParent = canvas->gameObject();
  }
}

// Hiding the editor (another tab) stops the previews and drops their pictures: showing it again
// plays the current word's videos from the start.
void WordEditor::OnEnable() { PlayVideos(); }

void WordEditor::Start() {
  DataManager* data = DataManager::Instance();
  if (data == nullptr) {
    Debug::LogError(kNoDataManagerError);
    return;
  }
  if (data->IsReady()) {
    LoadLetters();
  } else {
    data->AddReadyListener(this, &WordEditor::LoadLetters);
  }
  if (KeyboardLetterInput* hub = KeyboardLetterInput::Instance()) {
    hub->AddLetterListener(this, &WordEditor::OnLetterTyped);
  }
}

std::string WordEditor::TextOf(const std::string& key) const {
  const DataManager* data = DataManager::Instance();
  return data ? data->GetText(key) : key;
}

// ---- letters and the list ----

void WordEditor::LoadLetters() {
  DataManager* data = DataManager::Instance();
  if (data == nullptr) return;
  data->RemoveReadyListener(this, &WordEditor::LoadLetters);
  letters = data->GetAllLetters();
  engine::TextDropdown* dropdown = letterDropdown.Get();
  if (dropdown == nullptr) {
    Debug::LogError("The word editor has no letter drop-down");
    return;
  }
  dropdown->ClearOptions();
  std::vector<std::string> options;
  for (const auto& [name, letter] : letters) {
    if (!letter || letter->baseLetter) continue;  // variants (an empty base letter too) are not offered
    options.push_back(engine::intl::ToUpperSimple(letter->name.value_or("")));
  }
  dropdown->AddOptions(options);
  dropdown->RefreshShownValue();
  dropdown->onValueChanged.AddListener(this, &WordEditor::OnLetterSelected);
  OnLetterSelected(dropdown->value());
}

void WordEditor::OnLetterSelected(int index) {
  DataManager* data = DataManager::Instance();
  engine::TextDropdown* dropdown = letterDropdown.Get();
  if (data == nullptr || dropdown == nullptr) {
    ShowWords({});
    return;
  }
  if (index < 0 || index >= dropdown->optionCount()) {
    Debug::LogWarning("No letter option at index " + std::to_string(index));
    ShowWords({});
    return;
  }
  const std::string name = engine::intl::ToLowerSimple(dropdown->OptionText(index));
  const LetterPtr* letter = letters.Find(name);
  if (letter == nullptr || !*letter) {
    Debug::LogWarning("The letter option " + name + " names no letter of the pack");
    ShowWords({});
    return;
  }
  ShowWords(data->SearchWords((*letter)->name));
}

void WordEditor::ShowWords(const WordList& words) {
  if (wordRows.list() == nullptr) {
    if (wordList.Get() == nullptr) {
      Debug::LogError("The word editor has no word list");
      return;
    }
    engine::Ref<WordEditor> self(this);
    wordRows.Attach(wordList.Get(), wordRowPrefab, [self](const WordPtr& word) {
      if (WordEditor* editor = self.Get()) editor->OnWordSelected(word);
    });
  }
  wordRows.Show(words);
}

std::optional<std::string> WordEditor::MediaPath(const OptText& fileName) const {
  const PackPaths* paths = PackPaths::Instance();
  if (paths == nullptr || !currentWord) return std::nullopt;
  return currentWord->isCustom != 0 ? paths->GetUserWordMediaPath(fileName) : paths->GetWordMediaPath(fileName);
}

void WordEditor::OnWordSelected(WordPtr word) {
  CancelEdit();
  currentWord = std::move(word);
  if (!currentWord) return;
  if (engine::TextInputField* input = wordInput.Get()) input->SetText(currentWord->text.value_or(""));
  StopPanel(videoPanel);
  StopPanel(secondVideoPanel);
  // A word without a picture shows the default one, never the previous word's.
  std::shared_ptr<engine::Sprite> sprite = IsSet(currentWord->pictureFile)
                                               ? MediaFiles::LoadSprite(MediaPath(currentWord->pictureFile))
                                               : MediaFiles::DefaultSprite();
  if (engine::Image* image = pictureImage.Get()) image->sprite = std::move(sprite);
  PlayVideos();
}

void WordEditor::PlayVideos() {
  if (!currentWord) return;
  if (IsSet(currentWord->videoFile)) {
    if (VideoPanel* panel = videoPanel.Get()) panel->PlayFile(MediaPath(currentWord->videoFile));
  }
  if (IsSet(currentWord->secondVideoFile)) {
    if (VideoPanel* panel = secondVideoPanel.Get()) panel->PlayFile(MediaPath(currentWord->secondVideoFile));
  }
}

int WordEditor::OptionIndexOf(const std::string& letter) const {
  const engine::TextDropdown* dropdown = letterDropdown.Get();
  if (dropdown == nullptr) return -1;
  for (int i = 0; i < dropdown->optionCount(); ++i) {
    if (engine::intl::ToLowerSimple(dropdown->OptionText(i)) == letter) return i;
  }
  return -1;
}

void WordEditor::OnLetterTyped(char32_t letter) {
  // The confirmation, the new-word pop-up and the file dialog are modal: a letter typed over them
  // is not for the list behind.
  if (IsDeleteConfirmOpen() || openPopup.Get() != nullptr || engine::FileBrowser::IsOpen()) return;
  const std::string name = editor_common::TypedLetterName(letter, letters);
  engine::TextDropdown* dropdown = letterDropdown.Get();
  if (name.empty() || dropdown == nullptr) return;
  // No option (a letter with an empty base letter): -1, which the drop-down takes as its first.
  dropdown->SetValue(OptionIndexOf(name));
}

void WordEditor::RefreshWordList() {
  if (engine::TextDropdown* dropdown = letterDropdown.Get()) OnLetterSelected(dropdown->value());
}

// ---- the text ----

void WordEditor::BeginEdit() {
  editor_common::ShowEditMode(true, wordInput, {editButton, viewModeButton, saveButton, cancelButton});
}

void WordEditor::SetViewMode() {
  editor_common::ShowEditMode(false, wordInput, {editButton, viewModeButton, saveButton, cancelButton});
}

void WordEditor::CancelEdit() {
  if (currentWord) {
    if (engine::TextInputField* input = wordInput.Get()) input->SetText(currentWord->text.value_or(""));
  }
  SetViewMode();
}

void WordEditor::SaveWord() {
  engine::TextInputField* input = wordInput.Get();
  if (input == nullptr || input->text().empty()) return;
  DataManager* data = DataManager::Instance();
  if (!currentWord || data == nullptr) {
    Debug::LogWarning("No word chosen to save");
    return;
  }
  const std::string newText = engine::intl::TrimStart(engine::intl::ToLowerSimple(input->text()));
  const std::string oldText = currentWord->text.value_or("");
  if (engine::intl::ToLowerSimple(oldText) == newText) {
    CancelEdit();
    return;
  }
  for (const std::string& letter : engine::intl::Letters(newText)) {
    if (engine::intl::IsWhiteSpaceLetter(letter)) continue;
    if (!data->GetLetter(engine::intl::Composed(letter))) {
      RestartToast(TextOf(invalidLetterKey));
      return;
    }
  }
  Debug::Log(std::string(kRenamePrefix) + oldText + std::string(kRenameSeparator) + newText);
  const OptText previous = currentWord->text;
  currentWord->text = newText;
  if (!data->UpdateWord(currentWord)) {
    // Logged; the cached record must not claim a text the database does not hold.
    currentWord->text = previous;
    RestartToast(TextOf(saveFailedKey));
    return;
  }
  SetViewMode();
  wordRows.Refresh();
}

// ---- delete ----

void WordEditor::ShowDeleteConfirm(bool show) {
  engine::GameObject* panel = deleteConfirmPanel.Get();
  if (!show || !currentWord) {
    if (show) Debug::LogWarning(kNoWordWarning);
    deleteTarget = nullptr;
    if (panel != nullptr) panel->SetActive(false);
    return;
  }
  deleteTarget = currentWord;
  if (engine::TextLabel* label = deleteQuestionLabel.Get()) {
    label->text = editor_common::WithName(TextOf(deleteQuestionKey), currentWord->text.value_or(""));
  }
  if (panel != nullptr) panel->SetActive(true);
}

bool WordEditor::IsDeleteConfirmOpen() const {
  const engine::GameObject* panel = deleteConfirmPanel.Get();
  return panel != nullptr && panel->activeSelf();
}

void WordEditor::DeleteWord() {
  DataManager* data = DataManager::Instance();
  const WordPtr target = std::exchange(deleteTarget, nullptr);
  if (engine::GameObject* panel = deleteConfirmPanel.Get()) panel->SetActive(false);
  if (!target || data == nullptr) {
    Debug::LogWarning(kNoWordWarning);
    return;
  }
  try {
    data->DeleteWord(target);
  } catch (const std::exception& e) {  // the word and the lists stay as they were
    Debug::LogError(std::string("Deleting the word failed: ") + e.what());
    RestartToast(TextOf(saveFailedKey));
    return;
  }
  if (currentWord && currentWord->id == target->id) {
    currentWord = nullptr;
    if (engine::Image* image = pictureImage.Get()) image->sprite = MediaFiles::DefaultSprite();
    if (engine::TextInputField* input = wordInput.Get()) input->SetText("");
    StopPanel(videoPanel);
    StopPanel(secondVideoPanel);
  }
  RefreshWordList();
  wordDeleted.Invoke(target);
}

// ---- media ----

void WordEditor::ChoosePicture() {
  MediaImport::OpenLoadDialog(
      this, MediaImport::PictureFilter(), [this](const std::vector<std::string>& p) { OnPictureChosen(p); }, nullptr,
      pictureDialogTitleKey);
}

void WordEditor::ChooseVideo() {
  MediaImport::OpenLoadDialog(
      this, MediaImport::VideoFilter(), [this](const std::vector<std::string>& p) { OnVideoChosen(p); }, nullptr,
      videoDialogTitleKey);
}

void WordEditor::ChooseSecondVideo() {
  MediaImport::OpenLoadDialog(
      this, MediaImport::VideoFilter(), [this](const std::vector<std::string>& p) { OnSecondVideoChosen(p); }, nullptr,
      secondVideoDialogTitleKey);
}

void WordEditor::OnPictureChosen(const std::vector<std::string>& paths) { ImportMedia(MediaField::Picture, paths); }
void WordEditor::OnVideoChosen(const std::vector<std::string>& paths) { ImportMedia(MediaField::Video, paths); }
void WordEditor::OnSecondVideoChosen(const std::vector<std::string>& paths) {
  ImportMedia(MediaField::SecondVideo, paths);
}

void WordEditor::ImportMedia(MediaField field, const std::vector<std::string>& paths) {
  const auto picked = MediaImport::FirstExistingPath(paths);
  DataManager* data = DataManager::Instance();
  if (!picked || !currentWord || data == nullptr) return;

  const std::string tag = field == MediaField::Picture ? MediaImport::PictureTag()
                          : field == MediaField::Video ? MediaImport::VideoTag()
                                                       : MediaImport::SecondVideoTag();
  const std::string name = MediaImport::FileName(currentWord->text.value_or(""), engine::DateTime::Now(), tag, *picked);
  const auto destination = MediaImport::CopyInto(ImportDestination::WordMedia, *picked, name);
  if (!destination) return;

  OptText& slot = field == MediaField::Picture ? currentWord->pictureFile
                  : field == MediaField::Video ? currentWord->videoFile
                                               : currentWord->secondVideoFile;
  const OptText previous = slot;
  slot = name;
  if (!data->UpdateWord(currentWord)) {
    // Logged; the row and its files are as they were. The cached record must not name a file the
    // database does not hold, and the copy no record names goes.
    slot = previous;
    MediaImport::RemoveImported(*destination);
    RestartToast(TextOf(saveFailedKey));
    return;
  }
  switch (field) {
    case MediaField::Picture:
      if (engine::Image* image = pictureImage.Get()) image->sprite = MediaFiles::LoadSprite(*destination);
      break;
    case MediaField::Video:
      if (VideoPanel* panel = videoPanel.Get()) panel->PlayFile(*destination);
      break;
    case MediaField::SecondVideo:
      if (VideoPanel* panel = secondVideoPanel.Get()) panel->PlayFile(*destination);
      break;
  }
  const std::string& key = field == MediaField::Picture ? pictureChangedKey
                           : field == MediaField::Video ? videoChangedKey
                                                        : secondVideoChangedKey;
  RestartToast(TextOf(key));
}

// ---- the new-word pop-up ----

void WordEditor::OpenNewWordPopup() {
  CancelEdit();
  NewWordPopup* popup = engine::Instantiate(newWordPopupPrefab, popupParent.Get());
  if (popup == nullptr) {
    Debug::LogError("The word editor has no new-word pop-up template");
    return;
  }
  openPopup = popup;
  popup->AddResultListener(this, &WordEditor::OnNewWordResult);
}

void WordEditor::OnNewWordResult(bool saved, WordPtr word) {
  if (NewWordPopup* popup = openPopup.Get()) popup->RemoveResultListener(this, &WordEditor::OnNewWordResult);
  if (!saved) return;
  RestartToast(TextOf(wordAddedKey));
  if (!word || !word->text) return;
  const std::string first = engine::intl::ToLowerSimple(engine::intl::Substring(*word->text, 0, 1));
  const LetterPtr* letter = letters.Find(first);
  if (letter == nullptr || !*letter) {
    Debug::LogWarning("The new word's first character " + first + " is no letter of the drop-down");
    return;
  }
  const OptText& base = (*letter)->baseLetter;
  const int index = OptionIndexOf(base && !base->empty() ? engine::intl::ToLowerSimple(*base) : first);
  engine::TextDropdown* dropdown = letterDropdown.Get();
  if (index < 0 || dropdown == nullptr) {
    Debug::LogWarning("The new word's letter " + first + " has no option in the drop-down");
    return;
  }
  if (index == dropdown->value()) {
    OnLetterSelected(index);
  } else {
    dropdown->SetValue(index);
  }
  // The new word becomes the current one: its row is switched on, which shows it.
  if (wordRows.Choose(word)) return;
  Debug::LogWarning("The new word " + *word->text + " is not in the list of its letter");
}

// ---- toast ----

void WordEditor::RestartToast(const std::string& message) {
  if (toastRoutine) StopCoroutine(toastRoutine);
  toastRoutine = StartCoroutine(ShowToast(message));
}

engine::Coroutine WordEditor::ShowToast(std::string message) {
  if (engine::TextLabel* label = toastText.Get()) label->text = message;
  if (engine::GameObject* panel = toastPanel.Get()) panel->SetActive(true);
  co_await engine::WaitForSeconds(kToastSeconds);
  if (engine::GameObject* panel = toastPanel.Get()) panel->SetActive(false);
}

void WordEditor::HideToast() {
  if (engine::GameObject* panel = toastPanel.Get()) panel->SetActive(false);
  if (toastRoutine) StopCoroutine(toastRoutine);
  toastRoutine = {};
}

}  // namespace wp
