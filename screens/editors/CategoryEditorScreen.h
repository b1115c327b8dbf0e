#pragma once
// CategoryEditorScreen: the screen on which the user maintains the categories of the active pack.
//
// The categories are a scrolling list of toggle rows (rows exist only for the categories in view
// plus the list's margin, and are bound to other categories as it scrolls); switching one on makes
// it current and shows its name, its picture and its words. The chosen category is the list's
// selection, so it stays chosen, and its row on whenever it is in view, while the list scrolls.
// A letter drop-down (or a typed letter) lists the words of a base letter beside it. From there
// the user adds a letter word to the current category, removes a category word from it, renames
// it, replaces its picture with a picked file (copied at once into the user-data tree under a new
// time-stamped name), deletes it, or creates one in the new-category pop-up.
//
// Renames, pictures and links go through the data manager. The delete and the removal of a word
// run the data manager's own statements on its database component: the delete removes the
// category's row and its record from DataManager::categories and nothing else (links and the
// picture stay); the removal deletes the link rows only, so DataManager::wordCategoryLinks keeps
// the link until the next full load.
//
// The list shows listedCategories, a copy of the data manager's sorted list taken by each full
// rebuild. A rename or a picture change replaces the current record by an updated copy, in that
// copy too, so its row shows the copy in its old place; the data manager re-sorts its own list,
// and the rows follow that order only from the next full rebuild. A delete takes the category out
// of the copy; the rows below it move up one place and the choice moves with its category.
//
// Modes: view mode (input read-only; edit and view-mode buttons shown, save and cancel hidden) and
// edit mode (the reverse). The letter handler is bound to the screen, so a letter typed after the
// screen is gone never reaches it. Main thread only; the only timed work is the toast.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/data/DataManager.h"
#include "content/records/ContentRecords.h"
#include "content/text/PackTextKeys.h"
#include "engine/core/Coroutine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/VirtualList.h"
#include "screens/editors/CategoryListItem.h"
#include "screens/editors/MediaImport.h"
#include "screens/editors/NewCategoryPopup.h"
#include "screens/editors/WordLinkEditor.h"
#include "screens/editors/WordListItem.h"

namespace wp {

class CategoryEditorScreen : public WordLinkEditor {
 public:
  static constexpr const char* kCategoryAddedKey = PackText("categoryAdded");
  static constexpr const char* kPictureChangedKey = PackText("pictureChanged");
  static constexpr std::string_view kNoCategoryWarning = "No category chosen";
  static constexpr std::string_view kNoCategoryPictureWarning = "Choose a category before its picture";
  static constexpr std::string_view kPictureLoadErrorPrefix = "Could not load the category picture ";
  static constexpr std::string_view kCategoryRenamePrefix = "Category renamed ";

  // ---- scene references ----
  engine::Template<NewCategoryPopup> newCategoryPopupPrefab;
  engine::Template<CategoryListItem> categoryRowPrefab;
  engine::Ref<engine::VirtualList> categoryList;  // rows only for the categories in view
  engine::Ref<engine::GameObject> categoryListContent;
  engine::Ref<engine::ToggleGroup> categoryToggleGroup;
  engine::Ref<engine::Image> pictureImage;
  engine::Ref<engine::VirtualList> categoryWordList;  // rows only for the words in view
  engine::Ref<engine::GameObject> categoryWordListContent;
  engine::Ref<engine::ToggleGroup> categoryWordToggleGroup;

  // ---- state ----
  CategoryPtr currentCategory;
  WordList categoryWords;  // the current category's words as last listed
  WordRowList categoryWordRows;
  WordPtr selectedCategoryWord;
  CategoryPtr deleteTarget;  // the category the open delete confirmation is for
  // The categories the rows show, in list order (see above): record i of categoryList.
  CategoryList listedCategories;
  // After the first build, the data manager's category list itself (null before).
  CategoryList* categories = nullptr;
  engine::Ref<NewCategoryPopup> openPopup;
  std::string pictureDialogTitleKey = MediaImport::kPictureDialogTitleKey;
  std::string categoryAddedKey = kCategoryAddedKey;
  std::string pictureChangedKey = kPictureChangedKey;

  // ---- life cycle ----
  void Start() override;

  // ---- lists ----
  // Lists the data manager's categories afresh, none chosen; the current category is kept and
  // the scroll position too (clamped). Cost: a copy of the list, and binding the rows in view.
  void BuildCategoryButtons();
  // The position of the category with that identifier in listedCategories; absent when none.
  std::optional<std::size_t> ListedIndexOf(int categoryId) const;
  void OnCategorySelected(CategoryPtr category);
  void OnCategoryWordSelected(WordPtr word);
  void RefreshCategoryWords();
  bool IsInCategory(const WordPtr& word) const;

  // ---- links ----
  void AddWordToCategory();
  void RemoveWordFromCategory();

  // ---- the name (view and edit modes: WordLinkEditor) ----
  void RelabelCurrentRow();

  // ---- delete ----
  // Deletes the category the confirmation was opened for and closes it. A failed delete leaves
  // the list as it was and says so in the toast.
  void DeleteCategory();

  // ---- picture ----
  void ChoosePicture();
  void OnPictureChosen(const std::vector<std::string>& paths);

  // ---- the new-category pop-up ----
  void OpenNewCategoryPopup();
  void OnPopupClosed(bool saved, CategoryPtr category);

 protected:
  bool HasCurrent() const override { return currentCategory != nullptr; }
  bool HasOpenPopup() const override { return openPopup.Get() != nullptr; }
  OptText CurrentName() const override { return currentCategory->name; }
  const WordPtr& SelectedLinkedWord() const override { return selectedCategoryWord; }
  const WordList& LinkedWords() const override { return categoryWords; }
  std::string_view NoCurrentWarning() const override { return kNoCategoryWarning; }
  void Rename(const std::string& typed, const std::string& oldName) override;
  void RememberDeleteTarget() override { deleteTarget = currentCategory; }
  void ForgetDeleteTarget() override { deleteTarget = nullptr; }
  void DropLinkedWord(const WordPtr& word) override;

 private:
  std::string TextOf(const std::string& key) const;
  // Gives categoryList its row contract, once: rows from categoryRowPrefab, bound to
  // listedCategories, a person's choice made current through OnCategorySelected.
  void AttachCategoryRows();
  void OnCategoryRowPicked(std::size_t record);
  void ClearCategoryWordRows();
  // A new record for the current category with the given name and picture file, made custom and
  // stamped now; id, base letter, creation time and first merge flag copied.
  CategoryPtr UpdatedCopy(const OptText& name, const OptText& pictureFile) const;

  bool categoryRowsAttached_ = false;
};

}  // namespace wp
