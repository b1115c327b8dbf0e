#include "engine/filebrowser/FileBrowserDialog.h"

#include <algorithm>

#include "engine/core/EventSystem.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/ui/KeyboardNavigation.h"

namespace engine {
namespace {

// Two clicks on the same entry within this many real seconds are a double click.
constexpr double kDoubleClickSeconds = 0.5;

// Names starting with a dot are hidden files and folders.
bool IsHidden(const std::string& name) { return !name.empty() && name.front() == '.'; }

std::vector<std::string> SplitNames(const std::string& text) {
  // The name field shows several names as "a.png; b.png".
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(';', start), text.size());
    std::string part = text.substr(start, end - start);
    const auto first = part.find_first_not_of(' ');
    const auto last = part.find_last_not_of(' ');
    if (first != std::string::npos) out.push_back(part.substr(first, last - first + 1));
    start = end + 1;
  }
  return out;
}

// The status text with "{0}" replaced by what it names (appended when the text has no "{0}").
std::string Filled(const std::string& text, const std::string& named) {
  std::string out = text;
  if (const auto at = out.find("{0}"); at != std::string::npos) {
    out.replace(at, 3, named);
  } else {
    out += named;
  }
  return out;
}

}  // namespace

void FileBrowserDialog::Begin(std::shared_ptr<FileBrowser::Pending> pending, LoadDialogRequest request,
                              FilterChoices filters, std::vector<QuickLink> links, std::string folder) {
  pending_ = std::move(pending);
  texts_ = FileBrowser::dialogTexts();
  returnFocus_ = EventSystem::current().currentSelectedGameObject();
  WireWidgets();
  request_ = std::move(request);
  filters_ = std::move(filters);
  links_ = std::move(links);
  filterIndex_ = std::clamp(filters_.defaultIndex, 0, std::max(0, static_cast<int>(filters_.filters.size()) - 1));
  if (titleLabel) titleLabel->text = request_.title;
  if (loadButton) {
    if (auto* label = loadButton->gameObject()->GetComponentInChildren<TextBase>(true)) {
      label->text = request_.loadButtonText;
    }
  }
  if (filterDropdown) {
    std::vector<std::string> captions;
    for (const FileFilter& f : filters_.filters) captions.push_back(f.Caption());
    filterDropdown->ClearOptions();
    filterDropdown->AddOptions(captions);
    filterDropdown->SetValueWithoutNotify(filterIndex_);
    filterDropdown->RefreshShownValue();
  }
  if (nameField && request_.initialFileName) nameField->SetTextWithoutNotify(*request_.initialFileName);
  BuildQuickLinks();
  folder_ = std::move(folder);
  Refresh();
  // The dialog takes the focus from the screen below (which must not take Enter while covered):
  // its first row, else nothing until Tab.
  Selectable* first = nullptr;
  if (entryList && entryList->content && entryList->content->gameObject()->childCount() > 0)
    first = entryList->content->gameObject()->GetChild(0)->GetComponent<Selectable>();
  if (!first) {
    EventSystem::current().SetSelectedGameObject(nullptr);
  } else if (KeyboardNavigation::focusVisible()) {
    KeyboardNavigation::Focus(first);
  } else {
    first->Select();
  }
}

std::vector<std::string> FileBrowserDialog::entryNames() const {
  std::vector<std::string> names;
  for (const Entry& e : entries_) names.push_back(e.name);
  return names;
}

std::string FileBrowserDialog::status() const { return statusLabel ? statusLabel->text : std::string(); }

void FileBrowserDialog::SetStatus(const std::string& text) {
  if (statusLabel) statusLabel->text = text;
}

bool FileBrowserDialog::Navigate(const std::string& folder) {
  const std::string full = Path::GetFullPath(Path::Combine(folder_, folder));
  if (full.empty() || !Directory::Exists(full)) {
    SetStatus(Filled(texts_.noSuchFolder, folder));
    if (pathField) pathField->SetTextWithoutNotify(folder_);
    return false;
  }
  folder_ = full;
  // The name field showed the selection of the old folder; a typed name stays.
  if (!selected_.empty() && nameField) nameField->SetTextWithoutNotify("");
  selected_.clear();
  lastClicked_.clear();
  Refresh();
  if (entryList) entryList->SetVerticalNormalizedPosition(1.0f);
  return true;
}

bool FileBrowserDialog::NavigateUp() {
  const std::string parent = Path::GetDirectoryName(folder_);
  return !parent.empty() && parent != folder_ && Navigate(parent);
}

void FileBrowserDialog::SetFilterIndex(int index) {
  if (index < 0 || index >= static_cast<int>(filters_.filters.size()) || index == filterIndex_) return;
  filterIndex_ = index;
  if (filterDropdown) filterDropdown->SetValueWithoutNotify(index);
  Refresh();
}

void FileBrowserDialog::SetShowHidden(bool show) {
  if (hiddenToggle) hiddenToggle->SetIsOnWithoutNotify(show);
  if (show == showHidden_) return;
  showHidden_ = show;
  Refresh();
}

bool FileBrowserDialog::Admits(const std::string& name, bool isFolder) const {
  return isFolder || filters_.Lists(name, filterIndex_);
}

std::string FileBrowserDialog::EmptyListingStatus(int hidden, int filtered) const {
  if (filtered > 0) {
    const bool known = filterIndex_ >= 0 && filterIndex_ < static_cast<int>(filters_.filters.size());
    return Filled(texts_.noFileMatches,
                  known ? filters_.filters[static_cast<std::size_t>(filterIndex_)].Caption() : texts_.theFilter);
  }
  if (hidden > 0) return texts_.onlyHidden;
  return texts_.emptyFolder;
}

void FileBrowserDialog::Refresh() {
  FileBrowser::RememberFolder(folder_);
  entries_.clear();
  int hidden = 0;
  int filtered = 0;
  for (const std::string& path : Directory::GetDirectories(folder_)) {
    std::string name = Path::GetFileName(path);
    if (IsHidden(name) && !showHidden_) {
      ++hidden;
      continue;
    }
    entries_.push_back({std::move(name), path, true});
  }
  for (const std::string& path : Directory::GetFiles(folder_)) {
    std::string name = Path::GetFileName(path);
    if (IsHidden(name) && !showHidden_) {
      ++hidden;
    } else if (!Admits(name, false)) {
      ++filtered;
    } else {
      entries_.push_back({std::move(name), path, false});
    }
  }
  // A selection that the new listing no longer shows is dropped.
  std::erase_if(selected_, [this](const std::string& path) {
    return std::none_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.path == path; });
  });
  if (pathField) pathField->SetTextWithoutNotify(folder_);
  SetStatus(entries_.empty() ? EmptyListingStatus(hidden, filtered) : "");
  ListRows();
}

bool FileBrowserDialog::MarkedFolder() const {
  return request_.pickMode == PickMode::Files && std::any_of(entries_.begin(), entries_.end(), [this](const Entry& e) {
           return e.isFolder && e.path == lastClicked_;
         });
}

bool FileBrowserDialog::Selects(const Entry& entry) const {
  return entry.isFolder == (request_.pickMode == PickMode::Folders);
}

bool FileBrowserDialog::ClickEntry(std::string_view name) {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].name == name) {
      OnRowClicked(i);
      return true;
    }
  }
  return false;
}

void FileBrowserDialog::OnRowClicked(std::size_t index) {
  if (delivered_ || index >= entries_.size()) return;
  const Entry entry = entries_[index];
  const double now = Time::realtimeSinceStartup();
  const bool again = lastClicked_ == entry.path && now - lastClickTime_ <= kDoubleClickSeconds;
  lastClicked_ = entry.path;
  // A third click starts a new pair.
  lastClickTime_ = again ? -1.0 : now;
  if (entry.isFolder && again) {
    Navigate(entry.path);
    return;
  }
  if (entry.isFolder && request_.pickMode == PickMode::Files) {
    // Marked (shown as selected); a double click or Load opens it.
    ShowRows();
    return;
  }
  if (!Selects(entry)) return;
  if (again) {
    // A double click on a file chooses it (with the others already selected).
    if (request_.selection == Selection::Single) selected_.clear();
    selected_.insert(entry.path);
    ShowSelectionInNameField();
    Confirm();
    return;
  }
  if (request_.selection == Selection::Multiple) {
    if (!selected_.erase(entry.path)) selected_.insert(entry.path);
  } else {
    selected_ = {entry.path};
  }
  ShowSelectionInNameField();
  ShowRows();
}

void FileBrowserDialog::ShowSelectionInNameField() {
  if (!nameField) return;
  std::string text;
  for (const Entry& e : entries_) {
    if (!selected_.count(e.path)) continue;
    if (!text.empty()) text += "; ";
    text += e.name;
  }
  nameField->SetTextWithoutNotify(text);
}

void FileBrowserDialog::ChooseEntry(std::size_t index) {
  if (delivered_ || index >= entries_.size()) return;
  const Entry entry = entries_[index];
  if (entry.isFolder) {
    Navigate(entry.path);
    return;
  }
  if (!Selects(entry)) return;
  if (request_.selection == Selection::Single) selected_.clear();
  selected_.insert(entry.path);
  ShowSelectionInNameField();
  Confirm();
}

void FileBrowserDialog::OnNameTyped(const std::string&) {
  // Typing replaces the selection with what is typed.
  if (selected_.empty()) return;
  selected_.clear();
  ShowRows();
}

bool FileBrowserDialog::Confirm() {
  if (delivered_) return false;
  std::vector<std::string> paths;
  // In listing order, which is the order the user sees.
  for (const Entry& e : entries_) {
    if (selected_.count(e.path)) paths.push_back(e.path);
  }
  if (paths.empty() && nameField) {
    const bool folders = request_.pickMode == PickMode::Folders;
    for (const std::string& name : SplitNames(nameField->text())) {
      const std::string full = Path::GetFullPath(Path::Combine(folder_, name));
      if (!folders && Directory::Exists(full)) {
        // A typed folder in file mode opens, as a double click would.
        if (nameField) nameField->SetTextWithoutNotify("");
        Navigate(full);
        return false;
      }
      const bool fits = folders ? Directory::Exists(full) : File::Exists(full);
      if (!fits) {
        SetStatus(Filled(texts_.notFound, name));
        return false;
      }
      // A typed name passes the same filter and exclusions as the listing.
      if (!Admits(Path::GetFileName(full), folders)) {
        SetStatus(Filled(texts_.notAccepted, name));
        return false;
      }
      paths.push_back(full);
    }
  }
  if (paths.empty() && request_.pickMode == PickMode::Files && MarkedFolder()) {
    Navigate(lastClicked_);
    return false;
  }
  if (paths.empty() && request_.pickMode == PickMode::Folders) paths.push_back(folder_);
  if (paths.empty()) {
    SetStatus(texts_.chooseFirst);
    return false;
  }
  if (request_.selection == Selection::Single && paths.size() > 1) {
    SetStatus(texts_.chooseOnlyOne);
    return false;
  }
  Deliver(true, std::move(paths));
  return true;
}

void FileBrowserDialog::Cancel() {
  if (!delivered_) Deliver(false, {});
}

bool FileBrowserDialog::Answer(const std::vector<std::string>& paths) {
  if (delivered_ || paths.empty()) return false;
  if (request_.selection == Selection::Single && paths.size() > 1) return false;
  const bool folders = request_.pickMode == PickMode::Folders;
  std::vector<std::string> full;
  for (const std::string& p : paths) {
    std::string f = Path::GetFullPath(p);
    if (!(folders ? Directory::Exists(f) : File::Exists(f))) return false;
    full.push_back(std::move(f));
  }
  // As a user would: the chosen filter when it admits every file, else the first one that does.
  const auto admitsAll = [&](int index) {
    return std::all_of(full.begin(), full.end(),
                       [&](const std::string& f) { return folders || filters_.Lists(Path::GetFileName(f), index); });
  };
  int index = filterIndex_;
  for (int i = 0; !admitsAll(index) && i < static_cast<int>(filters_.filters.size()); ++i) index = i;
  if (!admitsAll(index)) return false;
  SetFilterIndex(index);
  Deliver(true, std::move(full));
  return true;
}

void FileBrowserDialog::Deliver(bool success, std::vector<std::string> paths) {
  delivered_ = true;
  GameObject* root = gameObject()->root();
  if (!root->destroyPending()) Destroy(root);
  // The control that opened the dialog has the focus again (when it is still there to take it),
  // so that the keyboard goes on where it was.
  GameObject* opener = returnFocus_.Get();
  if (opener && opener->activeInHierarchy() && !opener->destroyPending())
    EventSystem::current().SetSelectedGameObject(opener);
  auto pending = std::move(pending_);
  FileBrowser::Finish(pending, success, std::move(paths));
}

void FileBrowserDialog::Update() {
  if (!delivered_ && Input::GetKeyDown(KeyCode::Escape) && !EventSystem::current().textInputFocused()) Cancel();
}

void FileBrowserDialog::OnDestroy() {
  // Destroyed without an answer (a scene load, a reset): the request still gets its one answer.
  if (!delivered_) Deliver(false, {});
}

}  // namespace engine
