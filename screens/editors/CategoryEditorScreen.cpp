#include "screens/editors/CategoryEditorScreen.h"

#include <algorithm>
#include <exception>

#include "content/data/PackPaths.h"
#include "content/input/KeyboardLetterInput.h"
#include "content/media/MediaFiles.h"
#include "content/records/PackSchema.h"
#include "engine/core/EventSystem.h"
#include "engine/io/DateTime.h"
#include "engine/io/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/text/Casing.h"
#include "engine/text/CodePoints.h"
#include "engine/text/Collation.h"
#include "screens/editors/EditorCommon.h"

namespace wp {

using engine::Debug;
namespace common = editor_common;
namespace msg = editor_messages;

namespace {

void DestroyWordRows(engine::GameObject* content, CategoryEditorScreen* owner,
                     void (CategoryEditorScreen::*handler)(WordPtr)) {
  if (content == nullptr) return;
  for (engine::GameObject* child : content->children()) {
    if (auto* row = child->GetComponent<WordListItem>()) row->Selected.RemoveListener(owner, handler);
    engine::Destroy(child);
  }
}

}  // namespace

// ---- life cycle ----

void CategoryEditorScreen::Awake() {
  if (engine::Canvas* canvas = gameObject()->GetComponentInParent<engine::Canvas>()) popupParent = canvas->gameObject();
}

void CategoryEditorScreen::Start() {
  DataManager* data = DataManager::Instance();
  if (data == nullptr) {
    Debug::LogError(msg::kNoDataManagerError);
    return;
  }
  if (data->IsReady()) {
    BuildCategoryButtons();
    BuildLetterDropdown();
  } else {
    data->AddReadyListener(this, &CategoryEditorScreen::BuildCategoryButtons);
    data->AddReadyListener(this, &CategoryEditorScreen::BuildLetterDropdown);
  }
  if (KeyboardLetterInput* hub = KeyboardLetterInput::Instance()) {
    hub->AddLetterListener(this, &CategoryEditorScreen::OnLetterTyped);
  }
}

void CategoryEditorScreen::Update() {
  const bool current = currentCategory != nullptr;
  common::SetShown(addWordButton, current && selectedLetterWord != nullptr);
  common::SetShown(removeWordButton, current && selectedCategoryWord != nullptr);
}

std::string CategoryEditorScreen::TextOf(const std::string& key) const { return common::TextOf(key); }

// ---- lists ----

void CategoryEditorScreen::BuildCategoryButtons() {
  DataManager* data = DataManager::Instance();
  if (data != nullptr) data->RemoveReadyListener(this, &CategoryEditorScreen::BuildCategoryButtons);
  for (const auto& ref : categoryRows) {
    if (CategoryListItem* row = ref.Get()) {
      row->Selected.RemoveListener(this, &CategoryEditorScreen::OnCategorySelected);
      engine::Destroy(row->gameObject());
    }
  }
  categoryRows.clear();
  if (data == nullptr || !data->IsReady()) {
    Debug::LogWarning(msg::kCategoriesNotReadyWarning);
    return;
  }
  categories = data->GetCategories();
  if (categories == nullptr) return;
  for (const CategoryPtr& category : *categories) {
    CategoryListItem* row = engine::Instantiate(categoryRowPrefab, categoryListContent.Get());
    if (row == nullptr) {
      Debug::LogError("The category editor has no category row template");
      return;
    }
    row->Setup(category, categoryToggleGroup.Get());
    row->Selected.AddListener(this, &CategoryEditorScreen::OnCategorySelected);
    categoryRows.emplace_back(row);
  }
}

void CategoryEditorScreen::BuildLetterDropdown() {
  DataManager* data = DataManager::Instance();
  if (data == nullptr) return;
  data->RemoveReadyListener(this, &CategoryEditorScreen::BuildLetterDropdown);
  letters = data->GetAllLetters();
  engine::TextDropdown* dropdown = letterDropdown.Get();
  if (dropdown == nullptr) return;
  common::FillLetterDropdown(*dropdown, letters);
  dropdown->onValueChanged.AddListener(this, &CategoryEditorScreen::OnLetterSelected);
  OnLetterSelected(dropdown->value());
}

void CategoryEditorScreen::OnLetterSelected(int index) {
  DataManager* data = DataManager::Instance();
  engine::TextDropdown* dropdown = letterDropdown.Get();
  const LetterPtr letter = data && dropdown ? common::LetterAt(*dropdown, letters, index) : nullptr;
  if (!letter) {
    ShowLetterWords({});
    return;
  }
  ShowLetterWords(data->SearchWords(letter->name));
}

void CategoryEditorScreen::ShowLetterWords(const WordList& words) {
  engine::GameObject* content = letterWordListContent.Get();
  DestroyWordRows(content, this, &CategoryEditorScreen::OnLetterWordSelected);
  for (const WordPtr& word : words) {
    WordListItem* row = engine::Instantiate(wordRowPrefab, content);
    if (row == nullptr) break;
    row->Setup(word, letterWordToggleGroup.Get());
    row->Selected.AddListener(this, &CategoryEditorScreen::OnLetterWordSelected);
  }
  common::ScrollToTop(letterWordScrollRect);
}

void CategoryEditorScreen::OnLetterTyped(char32_t letter) {
  const std::string name = common::TypedLetterName(letter, letters);
  engine::TextDropdown* dropdown = letterDropdown.Get();
  if (name.empty() || dropdown == nullptr) return;
  dropdown->SetValue(common::OptionIndexOf(*dropdown, name));
}

void CategoryEditorScreen::OnCategorySelected(CategoryPtr category) {
  currentCategory = std::move(category);
  CancelEdit();
  engine::Image* image = pictureImage.Get();
  if (currentCategory && image != nullptr) {
    const OptText& file = currentCategory->pictureFile;
    if (!file || file->empty()) {
      image->gameObject()->SetActive(false);
    } else {
      const PackPaths* paths = PackPaths::Instance();
      const std::optional<std::string> path =
          paths == nullptr ? std::nullopt
          : currentCategory->isCustom != 0 ? paths->GetUserCategoryPicturePath(file)
                                           : paths->GetCategoryPicturePath(file);
      if (auto sprite = MediaFiles::LoadSprite(path)) {
        image->sprite = sprite;
        image->gameObject()->SetActive(true);
      } else {
        Debug::LogError(std::string(kPictureLoadErrorPrefix) + path.value_or(""));
        image->gameObject()->SetActive(false);
      }
    }
  }
  RefreshCategoryWords();
}

void CategoryEditorScreen::ClearCategoryWordRows() {
  DestroyWordRows(categoryWordListContent.Get(), this, &CategoryEditorScreen::OnCategoryWordSelected);
}

void CategoryEditorScreen::RefreshCategoryWords() {
  ClearCategoryWordRows();
  categoryWords.clear();
  DataManager* data = DataManager::Instance();
  if (data == nullptr || !currentCategory) return;
  categoryWords = data->GetWordsOfCategory(currentCategory);
  common::SortBySearchKey(categoryWords);
  for (const WordPtr& word : categoryWords) {
    WordListItem* row = engine::Instantiate(wordRowPrefab, categoryWordListContent.Get());
    if (row == nullptr) break;
    row->Setup(word, categoryWordToggleGroup.Get());
    row->Selected.AddListener(this, &CategoryEditorScreen::OnCategoryWordSelected);
  }
}

void CategoryEditorScreen::OnCategoryWordSelected(WordPtr word) {
  if (!word) {
    Debug::LogError(msg::kNoWordError);
    return;
  }
  selectedCategoryWord = std::move(word);
}

void CategoryEditorScreen::OnLetterWordSelected(WordPtr word) {
  if (!word) {
    Debug::LogError(msg::kNoWordError);
    return;
  }
  selectedLetterWord = std::move(word);
}

bool CategoryEditorScreen::IsInCategory(const WordPtr& word) const { return common::ContainsWord(categoryWords, word); }

// ---- links ----

void CategoryEditorScreen::AddWordToCategory() {
  DataManager* data = DataManager::Instance();
  if (!selectedLetterWord || !currentCategory || data == nullptr) {
    Debug::LogWarning(msg::kChooseFirstWarning);
    return;
  }
  if (IsInCategory(selectedLetterWord)) {
    Debug::LogWarning(msg::kAlreadyLinkedWarning);
    return;
  }
  data->LinkWordToCategory(selectedLetterWord, currentCategory);
  RefreshCategoryWords();
}

void CategoryEditorScreen::RemoveWordFromCategory() {
  DataManager* data = DataManager::Instance();
  if (!selectedCategoryWord || !currentCategory || data == nullptr) {
    Debug::LogWarning(msg::kChooseFirstRemoveWarning);
    return;
  }
  if (!IsInCategory(selectedCategoryWord)) {
    Debug::LogWarning(msg::kNotLinkedWarning);
    return;
  }
  // The data manager's own unlink statement; its link cache keeps the link until the next load.
  if (engine::DbManager* db = data->dbManager.Get()) {
    (void)db->Execute(sql::kUnlinkWordFromCategory, selectedCategoryWord->id, currentCategory->id);
  }
  selectedCategoryWord = nullptr;
  RefreshCategoryWords();
}

// ---- the name ----

void CategoryEditorScreen::BeginEdit() {
  if (!currentCategory) return;
  common::ShowEditMode(true, nameInput, {editButton, viewModeButton, saveButton, cancelButton});
}

void CategoryEditorScreen::SetViewMode() {
  common::ShowEditMode(false, nameInput, {editButton, viewModeButton, saveButton, cancelButton});
}

void CategoryEditorScreen::CancelEdit() {
  if (currentCategory) {
    if (engine::TextInputField* input = nameInput.Get()) input->SetText(currentCategory->name.value_or(""));
  }
  SetViewMode();
}

CategoryPtr CategoryEditorScreen::UpdatedCopy(const OptText& name, const OptText& pictureFile) const {
  auto copy = std::make_shared<Category>();
  copy->id = currentCategory->id;
  copy->name = name;
  copy->pictureFile = pictureFile;
  copy->baseLetter = currentCategory->baseLetter;
  copy->createdAt = currentCategory->createdAt;
  copy->firstMergeFlag = currentCategory->firstMergeFlag;
  copy->secondMergeFlag = 0;
  copy->isCustom = 1;
  copy->updatedAt = engine::DateTime::Now();
  return copy;
}

void CategoryEditorScreen::SaveName() {
  engine::TextInputField* input = nameInput.Get();
  DataManager* data = DataManager::Instance();
  if (input == nullptr || input->text().empty() || !currentCategory || data == nullptr) return;
  const std::string typed = input->text();
  const std::string compared = engine::intl::TrimStart(engine::intl::ToLowerSimple(typed));
  const std::string oldName = currentCategory->name.value_or("");
  if (engine::intl::ToLowerSimple(oldName) == compared) {
    CancelEdit();
    return;
  }
  Debug::Log(std::string(kCategoryRenamePrefix) + oldName + std::string(msg::kRenameSeparator) + typed);
  CategoryPtr renamed = UpdatedCopy(typed, currentCategory->pictureFile);
  try {
    data->UpdateCategory(renamed);
  } catch (const std::exception& e) {
    Debug::LogError(std::string("Could not rename the category: ") + e.what());
    return;
  }
  currentCategory = std::move(renamed);
  SetViewMode();
  RelabelCurrentRow();
}

void CategoryEditorScreen::RelabelCurrentRow() {
  if (!currentCategory) return;
  for (const auto& ref : categoryRows) {
    CategoryListItem* row = ref.Get();
    if (row != nullptr && row->Item() && row->Item()->id == currentCategory->id) {
      row->Setup(currentCategory, categoryToggleGroup.Get());
    }
  }
}

// ---- delete ----

void CategoryEditorScreen::ShowDeleteConfirm(bool show) {
  engine::GameObject* panel = deleteConfirmPanel.Get();
  if (!currentCategory) {
    Debug::LogWarning(kNoCategoryWarning);
    if (panel != nullptr) panel->SetActive(false);
    return;
  }
  if (panel != nullptr) panel->SetActive(show);
}

void CategoryEditorScreen::DeleteCategory() {
  DataManager* data = DataManager::Instance();
  if (!currentCategory || data == nullptr) {
    Debug::LogWarning(kNoCategoryWarning);
    return;
  }
  for (std::size_t i = 0; i < categoryRows.size(); ++i) {
    CategoryListItem* row = categoryRows[i].Get();
    if (row == nullptr || !row->Item() || row->Item()->id != currentCategory->id) continue;
    row->Selected.RemoveListener(this, &CategoryEditorScreen::OnCategorySelected);
    engine::Destroy(row->gameObject());
    categoryRows.erase(categoryRows.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
  // The data manager's own delete: the row and the cached record; links and picture stay.
  if (engine::DbManager* db = data->dbManager.Get()) (void)db->Execute(sql::kDeleteCategory, currentCategory->id);
  std::erase(data->categories, currentCategory);

  currentCategory = nullptr;
  if (engine::TextInputField* input = nameInput.Get()) input->SetText("");
  if (engine::Image* image = pictureImage.Get()) image->sprite = MediaFiles::LoadSprite(std::string());
  ClearCategoryWordRows();
  categoryWords.clear();
  for (const auto& ref : categoryRows) {
    if (CategoryListItem* row = ref.Get()) {
      if (engine::Toggle* toggle = row->toggle.Get()) toggle->SetIsOn(true);
      break;
    }
  }
  if (!currentCategory) Debug::LogWarning(kNoCategoryWarning);
  if (engine::GameObject* panel = deleteConfirmPanel.Get()) panel->SetActive(false);
}

// ---- picture ----

void CategoryEditorScreen::ChoosePicture() {
  if (!currentCategory) {
    Debug::LogWarning(kNoCategoryPictureWarning);
    return;
  }
  MediaImport::OpenLoadDialog(
      this, MediaImport::PictureFilter(), [this](const std::vector<std::string>& p) { OnPictureChosen(p); }, nullptr,
      pictureDialogTitleKey);
}

void CategoryEditorScreen::OnPictureChosen(const std::vector<std::string>& paths) {
  const auto picked = MediaImport::FirstExistingPath(paths);
  DataManager* data = DataManager::Instance();
  if (!picked || !currentCategory || data == nullptr) return;
  const std::string name = MediaImport::FileName(currentCategory->name.value_or(""), engine::DateTime::Now(),
                                                 MediaImport::PictureTag(), *picked);
  const auto destination = MediaImport::CopyInto(ImportDestination::CategoryPicture, *picked, name);
  if (!destination) return;
  if (engine::Image* image = pictureImage.Get()) image->sprite = MediaFiles::LoadSprite(*destination);
  CategoryPtr changed = UpdatedCopy(currentCategory->name, name);
  try {
    data->UpdateCategory(changed);
  } catch (const std::exception& e) {
    Debug::LogError(std::string("Could not save the category's picture: ") + e.what());
    return;
  }
  currentCategory = std::move(changed);
  RestartToast(TextOf(pictureChangedKey));
  RelabelCurrentRow();
}

// ---- the new-category pop-up ----

void CategoryEditorScreen::OpenNewCategoryPopup() {
  CancelEdit();
  NewCategoryPopup* popup = engine::Instantiate(newCategoryPopupPrefab, popupParent.Get());
  if (popup == nullptr) {
    Debug::LogError("The category editor has no new-category pop-up template");
    return;
  }
  openPopup = popup;
  popup->resultReady.AddListener(this, &CategoryEditorScreen::OnPopupClosed);
}

void CategoryEditorScreen::OnPopupClosed(bool saved, CategoryPtr category) {
  if (NewCategoryPopup* popup = openPopup.Get()) {
    popup->resultReady.RemoveListener(this, &CategoryEditorScreen::OnPopupClosed);
  }
  if (!saved) return;
  RestartToast(TextOf(categoryAddedKey));
  BuildCategoryButtons();
  int index = -1;
  if (categories != nullptr && category) {
    for (std::size_t i = 0; i < categories->size(); ++i) {
      if ((*categories)[i] && (*categories)[i]->id == category->id) {
        index = static_cast<int>(i);
        break;
      }
    }
  }
  if (index < 0) {
    Debug::LogWarning(msg::kNewEntryNotFound);
    index = 0;
  }
  if (categoryRows.empty()) return;
  const std::size_t at = std::min(static_cast<std::size_t>(index), categoryRows.size() - 1);
  CategoryListItem* row = categoryRows[at].Get();
  if (row == nullptr) return;
  // The new rows report their toggles only from their first frame on, so this switch-on shows
  // the row as chosen without raising Selected; the new category is made current directly.
  if (engine::Toggle* toggle = row->toggle.Get()) toggle->SetIsOn(true);
  OnCategorySelected(row->Item());
}

// ---- toast ----

void CategoryEditorScreen::RestartToast(const std::string& message) {
  if (toastRoutine) StopCoroutine(toastRoutine);
  toastRoutine = StartCoroutine(ShowToast(message));
}

engine::Coroutine CategoryEditorScreen::ShowToast(std::string message) {
  if (engine::TextLabel* label = toastText.Get()) label->text = message;
  if (engine::GameObject* panel = toastPanel.Get()) panel->SetActive(true);
  co_await engine::WaitForSeconds(kToastSeconds);
  if (engine::GameObject* panel = toastPanel.Get()) panel->SetActive(false);
}

void CategoryEditorScreen::HideToast() {
  if (engine::GameObject* panel = toastPanel.Get()) panel->SetActive(false);
  if (toastRoutine) StopCoroutine(toastRoutine);
  toastRoutine = {};
}

}  // namespace wp
