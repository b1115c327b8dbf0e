#pragma once
// The load dialog behind FileBrowser::ShowLoadDialog: a canvas of its own above every screen with a
// title, an up button and a path field, quick links on the left, the folder's entries in a scroll
// view, a name field, the filter drop-down and the cancel and load buttons.
//
// Listing: folders first, then the files that the chosen filter admits and that are not excluded;
// each group in ordinal name order. Hidden entries (names starting with a dot) are listed only
// while "Show hidden" is on. An empty listing says why: the folder is empty, or what it holds is
// hidden or not admitted by the filter.
// Selecting: a click on an entry of the picked kind selects it (in a multiple-selection dialog a
// second click deselects it); a double click on a folder opens it, a double click on a file in
// file mode chooses it. A click on a folder in file mode only marks it; Load then opens it.
// From the keyboard the listing is one Tab stop with the arrows moving through its rows; Enter
// on a row does what a double click does (the focus moves to the new listing's first row).
// Load returns the selected entries, else the typed names when each names an entry of the picked
// kind that the listing would admit (filter, exclusions), else (folder mode) the folder shown;
// with nothing to return it only says so in the status line.
//
// The entries are a scrolling list: rows exist only for the entries in view (plus a small margin)
// and are bound to other entries as it scrolls, so opening a folder of any size and a click cost
// what the view shows; a click only shows the rows in view again.
//
// The operations below are what the widgets call; tests may call them directly too.

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/filebrowser/FileBrowser.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/VirtualList.h"

namespace engine {

class FileBrowserDialog : public Behaviour {
 public:
  struct Entry {
    std::string name;
    std::string path;  // full path
    bool isFolder = false;
  };

  // Wired by the builder.
  Ref<TextLabel> titleLabel;
  Ref<TextInputField> pathField;
  Ref<TextInputField> nameField;
  Ref<TextDropdown> filterDropdown;
  Ref<ScrollRect> entryList;
  Ref<VirtualList> entryRows;  // the list in entryList
  Ref<GameObject> quickLinkList;
  Ref<Button> upButton;
  Ref<Button> loadButton;
  Ref<Button> cancelButton;
  Ref<TextLabel> statusLabel;
  Ref<Toggle> hiddenToggle;

  const LoadDialogRequest& request() const { return request_; }
  const std::string& folder() const { return folder_; }
  // What the listing shows now, in its order.
  const std::vector<Entry>& entries() const { return entries_; }
  std::vector<std::string> entryNames() const;
  int filterIndex() const { return filterIndex_; }
  const FilterChoices& filters() const { return filters_; }
  const std::vector<QuickLink>& links() const { return links_; }
  std::vector<std::string> selectedPaths() const { return {selected_.begin(), selected_.end()}; }
  std::string status() const;

  // Shows another folder (relative paths against the one shown); false (status line) when it
  // does not exist.
  bool Navigate(const std::string& folder);
  bool NavigateUp();
  void SetFilterIndex(int index);
  bool showsHidden() const { return showHidden_; }
  void SetShowHidden(bool show);
  // A click on the listed entry of that name (see the selection rules above); false when none.
  bool ClickEntry(std::string_view name);
  // Load: answers with what the rules above return; false (the dialog stays) when nothing.
  bool Confirm();
  // Enter on a listed entry: a folder opens, a file of the picked kind is chosen (with those
  // already selected in a multiple-selection dialog) and answered as Load answers.
  void ChooseEntry(std::size_t index);
  void Cancel();
  // The test hook's answer; see FileBrowserTestHook::Choose.
  bool Answer(const std::vector<std::string>& paths);

  void Update() override;
  void OnDestroy() override;

 private:
  friend class FileBrowser;
  void Begin(std::shared_ptr<FileBrowser::Pending> pending, LoadDialogRequest request, FilterChoices filters,
             std::vector<QuickLink> links, std::string folder);
  void WireWidgets();
  void BuildQuickLinks();
  void Refresh();
  // The listing changed: the list shows the new entries.
  void ListRows();
  // The selection changed: the rows in view show it.
  void ShowRows();
  void BindRow(GameObject* row, std::size_t index) const;
  void OnRowClicked(std::size_t index);
  void OnNameTyped(const std::string& text);
  void ShowSelectionInNameField();
  void SetStatus(const std::string& text);
  bool Selects(const Entry& entry) const;
  bool Admits(const std::string& name, bool isFolder) const;
  // The folder a click marked in file mode, still listed.
  bool MarkedFolder() const;
  std::string EmptyListingStatus(int hidden, int filtered) const;
  void Deliver(bool success, std::vector<std::string> paths);

  std::shared_ptr<FileBrowser::Pending> pending_;
  LoadDialogRequest request_;
  DialogTexts texts_;            // the kit's texts when the dialog opened
  Ref<GameObject> returnFocus_;  // what had the focus when the dialog opened; focused again after
  FilterChoices filters_;
  std::vector<QuickLink> links_;
  std::string folder_;
  int filterIndex_ = 0;
  bool showHidden_ = false;
  std::vector<Entry> entries_;
  std::set<std::string> selected_;
  std::string lastClicked_;
  double lastClickTime_ = -1.0;
  bool delivered_ = false;
};

// Builds the dialog's canvas (not yet filled in) as a root of the current scene.
FileBrowserDialog* BuildFileBrowserDialog();

}  // namespace engine
