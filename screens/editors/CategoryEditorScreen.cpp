#include "screens/editors/CategoryEditorScreen.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <utility>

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

void CategoryEditorScreen::AttachCategoryRows() {
  engine::VirtualList* list = categoryList.Get();
  if (categoryRowsAttached_ || list == nullptr) return;
  categoryRowsAttached_ = true;
  // The list lives under the screen's panel, so it can outlive the screen by a frame: the
  // contract goes through a reference that is empty once the screen is gone.
  const engine::Ref<CategoryEditorScreen> self(this);
  list->makeRow = [self](engine::GameObject* parent) -> engine::GameObject* {
    CategoryEditorScreen* editor = self.Get();
    CategoryListItem* row = editor ? engine::Instantiate(editor->categoryRowPrefab, parent) : nullptr;
    if (row == nullptr) {
      Debug::LogError("The category editor has no category row template");
      return nullptr;
    }
    row->Setup(nullptr, nullptr);  // the list puts the toggle in its own group
    return row->gameObject();
  };
  list->bindRow = [self](engine::GameObject* object, std::size_t record) {
    CategoryEditorScreen* editor = self.Get();
    auto* row = object->GetComponent<CategoryListItem>();
    if (editor == nullptr || row == nullptr || record >= editor->listedCategories.size()) return;
    const CategoryPtr& category = editor->listedCategories[record];
    row->item = category;
    row->SetLabel(category && category->name ? *category->name : std::string());
  };
  list->onSelected.AddListener(this, &CategoryEditorScreen::OnCategoryRowPicked);
}

void CategoryEditorScreen::OnCategoryRowPicked(std::size_t record) {
  if (record < listedCategories.size()) OnCategorySelected(listedCategories[record]);
}

void CategoryEditorScreen::BuildCategoryButtons() {
  DataManager* data = DataManager::Instance();
  if (data != nullptr) data->RemoveReadyListener(this, &CategoryEditorScreen::BuildCategoryButtons);
  AttachCategoryRows();
  engine::VirtualList* list = categoryList.Get();
  listedCategories.clear();
  if (list != nullptr) list->SetSelected(std::nullopt);
  if (data == nullptr || !data->IsReady()) {
    Debug::LogWarning(msg::kCategoriesNotReadyWarning);
  } else {
    categories = data->GetCategories();
    if (categories != nullptr) listedCategories = *categories;
  }
  if (list == nullptr) {
    Debug::LogError("The category editor has no category list");
    return;
  }
  list->SetCount(listedCategories.size());
}

std::optional<std::size_t> CategoryEditorScreen::ListedIndexOf(int categoryId) const {
  for (std::size_t i = 0; i < listedCategories.size(); ++i) {
    if (listedCategories[i] && listedCategories[i]->id == categoryId) return i;
  }
  return std::nullopt;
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
  ShowWordRows(categoryWordRows, categoryWordList.Get(), {}, &CategoryEditorScreen::OnCategoryWordSelected);
}

void CategoryEditorScreen::RefreshCategoryWords() {
  ClearCategoryWordRows();
  categoryWords.clear();
  DataManager* data = DataManager::Instance();
  if (data == nullptr || !currentCategory) return;
  categoryWords = data->GetWordsOfCategory(currentCategory);
  common::SortBySearchKey(categoryWords);
  ShowWordRows(categoryWordRows, categoryWordList.Get(), categoryWords, &CategoryEditorScreen::OnCategoryWordSelected);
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
  for (CategoryPtr& listed : listedCategories) {
    if (listed && listed->id == currentCategory->id) listed = currentCategory;
  }
  if (engine::VirtualList* list = categoryList.Get()) list->Refresh();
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
  engine::VirtualList* list = categoryList.Get();
  if (const std::optional<std::size_t> at = ListedIndexOf(target->id)) {
    // The rows below move up one place; the choice stays with its category.
    std::optional<std::size_t> chosen = list ? list->selected() : std::nullopt;
    if (chosen && *chosen == *at) {
      chosen.reset();
    } else if (chosen && *chosen > *at) {
      --*chosen;
    }
    listedCategories.erase(listedCategories.begin() + static_cast<std::ptrdiff_t>(*at));
    if (list != nullptr) {
      list->SetSelected(std::nullopt);
      list->SetCount(listedCategories.size());
      list->SetSelected(chosen);
    }
  }
  if (!currentCategory || currentCategory->id != target->id) return;  // another one stays chosen

  currentCategory = nullptr;
  if (engine::TextInputField* input = nameInput.Get()) input->SetText("");
  if (engine::Image* image = pictureImage.Get()) image->sprite = MediaFiles::DefaultSprite();
  ClearCategoryWordRows();
  categoryWords.clear();
  // The first category becomes current, as if its row had been switched on; the view stays where
  // it is.
  if (!listedCategories.empty()) {
    if (list != nullptr) list->SetSelected(0);
    OnCategorySelected(listedCategories.front());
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
  if (listedCategories.empty()) return;
  const std::size_t at = std::min(static_cast<std::size_t>(index), listedCategories.size() - 1);
  // The new category's row is switched on and scrolled into view; the category is made current
  // directly (the list's own selection raises nothing).
  if (engine::VirtualList* list = categoryList.Get()) {
    list->ScrollTo(at);
    list->SetSelected(at);
  }
  OnCategorySelected(listedCategories[at]);
}

}  // namespace wp
