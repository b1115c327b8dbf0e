#include "screens/editors/CategoryEditorScreen.h"

#include <exception>
#include <utility>

#include <algorithm>
#include <exception>

#include "content/data/PackPaths.h"
#include "content/media/MediaFiles.h"
#include "content/records/PackSchema.h"
#include "engine/io/DateTime.h"
#include "engine/io/Log.h"
#include "screens/editors/EditorCommon.h"

namespace wp {

using engine::Debug;
namespace common = editor_common;
namespace msg = editor_messages;

// ---- life cycle ----

void CategoryEditorScreen::Start() {
  DataManager* data = DataManager::Instance();
  if (data == nullptr) {
    Debug::LogError(msg::kNoDataManagerError);
    return;
  }
  if (data->IsReady()) {
    BuildCategoryButtons();
  } else {
    data->AddReadyListener(this, &CategoryEditorScreen::BuildCategoryButtons);
  }
  StartLetters();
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
      const std::optional<std::string> path = paths == nullptr                 ? std::nullopt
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
  ClearWordRows(categoryWordListContent.Get(), &CategoryEditorScreen::OnCategoryWordSelected);
}

void CategoryEditorScreen::RefreshCategoryWords() {
  ClearCategoryWordRows();
  categoryWords.clear();
  DataManager* data = DataManager::Instance();
  if (data == nullptr || !currentCategory) return;
  categoryWords = data->GetWordsOfCategory(currentCategory);
  common::SortBySearchKey(categoryWords);
  ShowWordRows(categoryWordListContent.Get(), categoryWordToggleGroup.Get(), categoryWords,
               &CategoryEditorScreen::OnCategoryWordSelected);
}

void CategoryEditorScreen::OnCategoryWordSelected(WordPtr word) {
  if (!word) {
    Debug::LogError(msg::kNoWordError);
    return;
  }
  selectedCategoryWord = std::move(word);
}

bool CategoryEditorScreen::IsInCategory(const WordPtr& word) const { return common::ContainsWord(categoryWords, word); }

// ---- links ----

void CategoryEditorScreen::AddWordToCategory() {
  if (!CanLink(categoryWords)) return;
  const WordPtr word = selectedLetterWord;
  const CategoryPtr category = currentCategory;
  // A word or category that is gone by now is refused without a statement: the toast says so as well.
  bool linked = false;
  if (Write("Adding the word to the category",
            [&] { linked = DataManager::Instance()->LinkWordToCategory(word, category); }) &&
      !linked)
    ReportSaveFailed();
  RefreshCategoryWords();
}

void CategoryEditorScreen::RemoveWordFromCategory() {
  if (!CanUnlink(categoryWords)) return;
  DataManager* data = DataManager::Instance();
  // The data manager's own unlink statement; its link cache keeps the link until the next load.
  if (engine::DbManager* db = data->dbManager.Get()) {
    const bool done = Write("Removing the word from the category", [&] {
      (void)db->Execute(sql::kUnlinkWordFromCategory, selectedCategoryWord->id, currentCategory->id);
    });
    if (!done) return;  // the word stays listed and chosen
  }
  selectedCategoryWord = nullptr;
  RefreshCategoryWords();
}

// ---- the name ----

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

void CategoryEditorScreen::Rename(const std::string& typed, const std::string& oldName) {
  DataManager* data = DataManager::Instance();
  Debug::Log(std::string(kCategoryRenamePrefix) + oldName + std::string(msg::kRenameSeparator) + typed);
  CategoryPtr renamed = UpdatedCopy(typed, currentCategory->pictureFile);
  if (!data->UpdateCategory(renamed)) {  // logged; the edit stays open with the typed name
    ReportSaveFailed();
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

void CategoryEditorScreen::DeleteCategory() {
  DataManager* data = DataManager::Instance();
  const CategoryPtr target = std::exchange(deleteTarget, nullptr);
  if (engine::GameObject* panel = deleteConfirmPanel.Get()) panel->SetActive(false);
  if (!target || data == nullptr) {
    Debug::LogWarning(kNoCategoryWarning);
    return;
  }
  // The data manager's own delete: the row and the cached record; links and picture stay.
  if (engine::DbManager* db = data->dbManager.Get()) {
    if (!Write("Deleting the category", [&] { (void)db->Execute(sql::kDeleteCategory, target->id); })) return;
  }
  std::erase_if(data->categories, [&](const CategoryPtr& c) { return c && c->id == target->id; });
  for (std::size_t i = 0; i < categoryRows.size(); ++i) {
    CategoryListItem* row = categoryRows[i].Get();
    if (row == nullptr || !row->Item() || row->Item()->id != target->id) continue;
    row->Selected.RemoveListener(this, &CategoryEditorScreen::OnCategorySelected);
    engine::Destroy(row->gameObject());
    categoryRows.erase(categoryRows.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
  if (!currentCategory || currentCategory->id != target->id) return;  // another one stays chosen

  currentCategory = nullptr;
  if (engine::TextInputField* input = nameInput.Get()) input->SetText("");
  if (engine::Image* image = pictureImage.Get()) image->sprite = MediaFiles::DefaultSprite();
  ClearCategoryWordRows();
  categoryWords.clear();
  for (const auto& ref : categoryRows) {
    if (CategoryListItem* row = ref.Get()) {
      if (engine::Toggle* toggle = row->toggle.Get()) toggle->SetIsOn(true);
      break;
    }
  }
  if (!currentCategory) Debug::LogWarning(kNoCategoryWarning);
}

void CategoryEditorScreen::DropLinkedWord(const WordPtr& word) {
  if (!common::ContainsWord(categoryWords, word)) return;
  if (selectedCategoryWord && selectedCategoryWord->id == word->id) selectedCategoryWord = nullptr;
  RefreshCategoryWords();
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
  const auto imported = ImportPicked(paths, ImportDestination::CategoryPicture, MediaImport::PictureTag());
  if (!imported) return;
  CategoryPtr changed = UpdatedCopy(currentCategory->name, imported->name);
  if (!DataManager::Instance()->UpdateCategory(changed)) {  // logged; row and picture as they were
    ReportImportNotSaved(*imported);
    return;
  }
  if (engine::Image* image = pictureImage.Get()) image->sprite = MediaFiles::LoadSprite(imported->destination);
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

}  // namespace wp
