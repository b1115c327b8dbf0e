#pragma once
// The file-browser kit: a modal load dialog over the current screen, drawn with the engine's widgets.
//
//   FileBrowser::SetFilters(AllFilesEntry::No, {FileFilter("Pictures", {"jpg", "png"})});
//   FileBrowser::ShowLoadDialog(this, &Screen::OnPicked, &Screen::OnCancelled, PickMode::Files,
//                               Selection::Single, std::nullopt, std::nullopt, "Choose", "Load");
//
// Settings (filters, default filter, excluded extensions, quick links) are the kit's own state: they
// stay until changed and each dialog takes a copy of them when it opens.
//
// Callbacks. Every request is answered exactly once, on the main thread, by either its success
// callback (the chosen full paths, at least one) or its cancel callback:
//   - the load button or the test hook answer with the chosen paths;
//   - the cancel button, Escape, the test hook, and the dialog's destruction without an answer (a
//     scene load destroys it with the scene) answer with a cancel;
//   - a request made while another dialog is open is refused: it is cancelled in the next frame.
// A callback given with an owner is skipped when that owner no longer lives. The dialog is
// destroyed (end of frame) before its callback runs, so a callback may open the next dialog.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/filebrowser/FileFilter.h"
#include "engine/media/Texture2D.h"

namespace engine {

class FileBrowserDialog;

// Files: the dialog returns files; Folders: it returns folders (with none selected, the folder
// it shows).
enum class PickMode { Files = 0, Folders = 1 };
enum class Selection { Single, Multiple };
enum class AllFilesEntry { No, Yes };

using PathsCallback = std::function<void(const std::vector<std::string>& paths)>;
using CancelCallback = std::function<void()>;

struct LoadDialogRequest {
  PickMode pickMode = PickMode::Files;
  Selection selection = Selection::Single;
  std::optional<std::string> initialFolder;    // none, or a folder that does not exist: the last one shown
  std::optional<std::string> initialFileName;  // shown in the name field
  std::string title;
  std::string loadButtonText;
};

// The waitable form: a coroutine yields on it (`co_await operation;`) until the dialog closes.
class LoadDialogOperation {
 public:
  bool isDone() const { return done_; }
  // Valid once done: true with the chosen full paths, false (and no paths) when cancelled.
  bool success() const { return success_; }
  const std::vector<std::string>& result() const { return result_; }

 private:
  friend class FileBrowser;
  bool done_ = false;
  bool success_ = false;
  std::vector<std::string> result_;
};

struct QuickLink {
  std::string name;
  std::string folder;
  std::shared_ptr<Sprite> icon;
};

// The dialog's own labels and status lines (the title and the load button come with each
// request), so that an application can show the dialog in its language. English until set. In a
// status line "{0}" stands for what it names (a folder, a file name, a filter's caption).
struct DialogTexts {
  std::string upButton = "Up";
  std::string folderHint = "Folder";
  std::string placesHeading = "Places";
  std::string homeLink = "Home";
  std::string showHidden = "Show hidden";
  std::string nameHint = "Name";
  std::string cancelButton = "Cancel";
  std::string allFiles = "All files";
  std::string noSuchFolder = "No such folder: {0}";
  std::string noFileMatches = "No file here matches {0}";
  std::string theFilter = "the filter";
  std::string onlyHidden = "Only hidden files here: tick Show hidden to list them";
  std::string emptyFolder = "This folder is empty";
  std::string notFound = "Not found: {0}";
  std::string notAccepted = "Not a file this dialog accepts: {0}";
  std::string chooseFirst = "Choose a file first";
  std::string chooseOnlyOne = "Choose only one";
};

class FileBrowser {
 public:
  // The labels of the next dialogs (kept until ResetSettings).
  static void SetDialogTexts(DialogTexts texts);
  static const DialogTexts& dialogTexts();
  // The filters the next dialogs offer, with the all-files entry first when asked for. The first
  // one is preselected until SetDefaultFilter says otherwise. No filter at all lists every file.
  static void SetFilters(AllFilesEntry allFiles, std::vector<FileFilter> filters);
  // Preselects the first filter that has the extension; false (nothing changes) when none has it.
  static bool SetDefaultFilter(std::string_view extension);
  // Files with these extensions are never listed, under any filter.
  static void SetExcludedExtensions(const std::vector<std::string>& extensions);
  // A shortcut shown beside the listing; false for an empty path or a folder that does not exist.
  // A folder that already has a link is not added again, so a screen may add its links each time
  // it opens a dialog (the dialog's own Home link is not repeated either).
  static bool AddQuickLink(std::string name, std::string folder, std::shared_ptr<Sprite> icon = nullptr);
  // The current settings (copies).
  static FilterChoices filterChoices();
  static std::vector<QuickLink> quickLinks();
  // Back to no filters, no exclusions, no quick links, no remembered folder and English labels.
  static void ResetSettings();

  // Opens the dialog; returns at once. False when the request was refused (a dialog is open).
  static bool ShowLoadDialog(PathsCallback onSuccess, CancelCallback onCancel, PickMode pickMode, Selection selection,
                             std::optional<std::string> initialFolder, std::optional<std::string> initialFileName,
                             std::string title, std::string loadButtonText);
  // The same with callbacks bound to an owner's lifetime.
  static bool ShowLoadDialog(const Object* owner, PathsCallback onSuccess, CancelCallback onCancel,
                             LoadDialogRequest request);
  template <class O>
  static bool ShowLoadDialog(O* owner, void (O::*onSuccess)(const std::vector<std::string>&),
                             std::type_identity_t<void (O::*)()> onCancel, PickMode pickMode, Selection selection,
                             std::optional<std::string> initialFolder, std::optional<std::string> initialFileName,
                             std::string title, std::string loadButtonText) {
    PathsCallback success;
    if (onSuccess) success = [owner, onSuccess](const std::vector<std::string>& p) { (owner->*onSuccess)(p); };
    CancelCallback cancel;
    if (onCancel) cancel = [owner, onCancel] { (owner->*onCancel)(); };
    return ShowLoadDialog(owner, std::move(success), std::move(cancel),
                          LoadDialogRequest{pickMode, selection, std::move(initialFolder), std::move(initialFileName),
                                            std::move(title), std::move(loadButtonText)});
  }

  // Opens the dialog and hands back its waitable form (done in the next frame when refused).
  static std::shared_ptr<LoadDialogOperation> WaitForLoadDialog(PickMode pickMode, Selection selection,
                                                                std::optional<std::string> initialFolder,
                                                                std::optional<std::string> initialFileName,
                                                                std::string title, std::string loadButtonText);

  static bool IsOpen();
  // The open dialog; null when none is open.
  static FileBrowserDialog* openDialog();

  // File operations for the paths the dialog returns (failures are logged).
  static std::optional<std::vector<std::uint8_t>> ReadBytesFromFile(const std::string& path);
  static std::string GetFilename(std::string_view path);
  // Copies source over target, replacing a file that is there.
  [[nodiscard]] static bool CopyFile(const std::string& source, const std::string& target);

 private:
  friend class FileBrowserDialog;
  struct Pending;
  static bool Open(std::shared_ptr<Pending> pending, LoadDialogRequest request);
  static void Finish(const std::shared_ptr<Pending>& pending, bool success, std::vector<std::string> paths);
  static void RememberFolder(const std::string& folder);
};

// Answers the open dialog the way a user would, for tests (and for tools that drive the
// application). Each returns false, changing nothing, when no dialog is open.
class FileBrowserTestHook {
 public:
  // Chooses these paths (made full against the working directory) and confirms. Refused (false)
  // when the dialog could not have returned them: none, several in a single-selection dialog,
  // a path that is not an existing file (a folder in folder mode), or files that no one filter
  // admits together (or that are excluded). It switches to such a filter as a user would.
  static bool Choose(const std::vector<std::string>& paths);
  static bool Cancel();
};

}  // namespace engine
