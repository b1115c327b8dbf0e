/*
 * Keeps the file dialog's process-wide settings, opens one dialog at a time and routes its outcome
 * back to the requester. Each way of asking packs its callbacks or waitable operation into a
 * Pending and passes it to Open, which either hands it to a new dialog or, when one is open,
 * schedules a cancel. Both paths end in Finish, which fills the operation and then runs the
 * matching callback. Settings and the open-dialog reference live in function-local statics without
 * locking.
 */
#include "engine/filebrowser/FileBrowser.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Guard.h"
#include "engine/core/World.h"
#include "engine/filebrowser/FileBrowserDialog.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"

namespace engine {

// One request: its callbacks, its waitable form, and whether it was answered.
struct FileBrowser::Pending {
  // Tells a request without an owner from one whose owner has died: an empty weak_ptr also reports
  // expired, so owner alone could not.
  bool bound = false;
  std::weak_ptr<void> owner;
  PathsCallback onSuccess;
  CancelCallback onCancel;
  std::shared_ptr<LoadDialogOperation> operation;
  bool answered = false;
};

namespace {

struct Settings {
  std::vector<FileFilter> filters;
  bool allFiles = false;
  int defaultIndex = 0;
  std::vector<std::string> excluded;
  std::vector<QuickLink> links;
  std::string lastFolder;
  DialogTexts texts;
};

Settings& State() {
  static Settings s;
  return s;
}

Ref<FileBrowserDialog>& OpenRef() {
  static Ref<FileBrowserDialog> open;
  return open;
}

// Tries the requested folder, the last folder listed, HOME and finally the working directory. A
// request that names an existing file starts in the folder holding it, so "/a/b.txt" gives "/a".
std::string StartFolder(const LoadDialogRequest& request) {
  if (request.initialFolder && !request.initialFolder->empty()) {
    const std::string full = Path::GetFullPath(*request.initialFolder);
    if (Directory::Exists(full)) return full;
    if (File::Exists(full)) return Path::GetDirectoryName(full);
  }
  if (!State().lastFolder.empty() && Directory::Exists(State().lastFolder)) return State().lastFolder;
  if (const char* home = std::getenv("HOME"); home && Directory::Exists(home)) return Path::GetFullPath(home);
  return Path::GetFullPath(".");
}

}  // namespace

void FileBrowser::SetFilters(AllFilesEntry allFiles, std::vector<FileFilter> filters) {
  State().allFiles = allFiles == AllFilesEntry::Yes;
  State().filters = std::move(filters);
  // An index chosen for the old list means nothing in the new one, so SetDefaultFilter has to be
  // called after this.
  State().defaultIndex = 0;
}

bool FileBrowser::SetDefaultFilter(std::string_view extension) {
  const std::string wanted = NormalizeExtension(extension);
  const auto& filters = State().filters;
  for (std::size_t i = 0; i < filters.size(); ++i) {
    for (const std::string& e : filters[i].extensions) {
      if (e == wanted) {
        // The index counts positions in the list filterChoices() builds, where the all-files entry
        // takes position 0: a match at i = 1 is stored as 2 with that entry and as 1 without it.
        State().defaultIndex = static_cast<int>(i) + (State().allFiles ? 1 : 0);
        return true;
      }
    }
  }
  return false;
}

void FileBrowser::SetExcludedExtensions(const std::vector<std::string>& extensions) {
  // A temporary filter with no caption puts the exclusions in the same form as a filter's own
  // extensions.
  State().excluded = FileFilter("", extensions).extensions;
}

bool FileBrowser::AddQuickLink(std::string name, std::string folder, std::shared_ptr<Sprite> icon) {
  if (folder.empty() || !Directory::Exists(folder)) return false;
  std::string full = Path::GetFullPath(folder);
  // Links are compared by full path. A folder already linked keeps its first name and icon, and
  // the call still returns true.
  const bool known = std::any_of(State().links.begin(), State().links.end(),
                                 [&](const QuickLink& link) { return link.folder == full; });
  if (!known) State().links.push_back({std::move(name), std::move(full), std::move(icon)});
  return true;
}

FilterChoices FileBrowser::filterChoices() {
  FilterChoices choices;
  const Settings& s = State();
  // The all-files entry also stands in when no filter is set, so the dialog always has at least
  // one choice.
  if (s.allFiles || s.filters.empty()) choices.filters.emplace_back(s.texts.allFiles, std::vector<std::string>{});
  for (const FileFilter& f : s.filters) choices.filters.push_back(f);
  choices.defaultIndex = s.filters.empty() ? 0 : s.defaultIndex;
  choices.excluded = s.excluded;
  return choices;
}

std::vector<QuickLink> FileBrowser::quickLinks() { return State().links; }

// An open dialog keeps the filters, links and texts it copied, but its next listing stores a
// remembered folder again.
void FileBrowser::ResetSettings() { State() = Settings{}; }

void FileBrowser::SetDialogTexts(DialogTexts texts) { State().texts = std::move(texts); }
const DialogTexts& FileBrowser::dialogTexts() { return State().texts; }

// Called by the dialog on every listing, so a folder browsed in a cancelled dialog is remembered
// too.
void FileBrowser::RememberFolder(const std::string& folder) { State().lastFolder = folder; }

bool FileBrowser::ShowLoadDialog(PathsCallback onSuccess, CancelCallback onCancel, PickMode pickMode,
                                 Selection selection, std::optional<std::string> initialFolder,
                                 std::optional<std::string> initialFileName, std::string title,
                                 std::string loadButtonText) {
  auto pending = std::make_shared<Pending>();
  pending->onSuccess = std::move(onSuccess);
  pending->onCancel = std::move(onCancel);
  return Open(std::move(pending), {pickMode, selection, std::move(initialFolder), std::move(initialFileName),
                                   std::move(title), std::move(loadButtonText)});
}

bool FileBrowser::ShowLoadDialog(const Object* owner, PathsCallback onSuccess, CancelCallback onCancel,
                                 LoadDialogRequest request) {
  auto pending = std::make_shared<Pending>();
  if (owner) {
    pending->bound = true;
    pending->owner = owner->lifeToken();
  }
  pending->onSuccess = std::move(onSuccess);
  pending->onCancel = std::move(onCancel);
  return Open(std::move(pending), std::move(request));
}

std::shared_ptr<LoadDialogOperation> FileBrowser::WaitForLoadDialog(PickMode pickMode, Selection selection,
                                                                    std::optional<std::string> initialFolder,
                                                                    std::optional<std::string> initialFileName,
                                                                    std::string title, std::string loadButtonText) {
  auto pending = std::make_shared<Pending>();
  pending->operation = std::make_shared<LoadDialogOperation>();
  // Taken before pending is moved away, so that the caller and the request share one operation.
  auto operation = pending->operation;
  // The result can be ignored: a refused request is still finished by the hook in Open, so a
  // waiter does not hang.
  Open(std::move(pending), {pickMode, selection, std::move(initialFolder), std::move(initialFileName), std::move(title),
                            std::move(loadButtonText)});
  return operation;
}

bool FileBrowser::Open(std::shared_ptr<Pending> pending, LoadDialogRequest request) {
  if (IsOpen()) {
    Debug::LogWarning("File dialog \"" + request.title + "\" refused: another file dialog is open");
    // Answered in the next frame, so that the caller never sees its callback inside this call.
    auto hookId = std::make_shared<int>(0);
    *hookId = World::Get().AddHook(FramePhase::Early, [pending, hookId] {
      World::Get().RemoveHook(*hookId);
      Finish(pending, false, {});
    });
    return false;
  }
  FileBrowserDialog* dialog = nullptr;
  {
    BuildScope scope;
    dialog = BuildFileBrowserDialog();
    OpenRef() = dialog;
    // Worked out before the call below, because request is moved there and the order in which
    // arguments are evaluated is not fixed.
    const std::string folder = StartFolder(request);
    dialog->Begin(std::move(pending), std::move(request), filterChoices(), State().links, folder);
  }
  return true;
}

void FileBrowser::Finish(const std::shared_ptr<Pending>& pending, bool success, std::vector<std::string> paths) {
  if (!pending || pending->answered) return;
  // Set before any callback runs, so a nested or repeated call for the same request returns at the
  // check above.
  pending->answered = true;
  if (pending->operation) {
    pending->operation->done_ = true;
    pending->operation->success_ = success;
    // Copied rather than moved, since the success callback below still reads paths.
    pending->operation->result_ = success ? paths : std::vector<std::string>{};
  }
  // Comes after the operation is filled, so a dead owner silences the callbacks but never leaves
  // an operation unfinished.
  if (pending->bound && pending->owner.expired()) return;
  if (success) {
    if (pending->onSuccess) Guarded("file dialog success callback", [&] { pending->onSuccess(paths); });
  } else if (pending->onCancel) {
    Guarded("file dialog cancel callback", [&] { pending->onCancel(); });
  }
}

bool FileBrowser::IsOpen() { return openDialog() != nullptr; }

FileBrowserDialog* FileBrowser::openDialog() {
  FileBrowserDialog* dialog = OpenRef().Get();
  // A dialog that has delivered counts as closed although its object may last until the end of the
  // frame. Deliver sets the flag before calling Finish, which is what lets a callback open the
  // next dialog.
  return dialog && !dialog->delivered_ ? dialog : nullptr;
}

std::optional<std::vector<std::uint8_t>> FileBrowser::ReadBytesFromFile(const std::string& path) {
  return File::ReadAllBytes(path);
}

std::string FileBrowser::GetFilename(std::string_view path) { return Path::GetFileName(path); }

bool FileBrowser::CopyFile(const std::string& source, const std::string& target) {
  return File::Copy(source, target, Overwrite::Yes);
}

bool FileBrowserTestHook::Choose(const std::vector<std::string>& paths) {
  FileBrowserDialog* dialog = FileBrowser::openDialog();
  // Answer delivers within this call, so the request's callback has already run when this returns
  // true.
  return dialog && dialog->Answer(paths);
}

bool FileBrowserTestHook::Cancel() {
  FileBrowserDialog* dialog = FileBrowser::openDialog();
  if (!dialog) return false;
  // openDialog() leaves out dialogs that have delivered, so this call always answers the request.
  dialog->Cancel();
  return true;
}

}  // namespace engine
