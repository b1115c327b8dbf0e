#pragma once
// The file-browser sample. At start it sets the dialog's filters (pictures, videos and all files),
// preselects the picture filter, hides five scratch extensions, adds one quick link and opens a
// folder dialog whose answer is only logged. The space key (or the scene's import button) runs the
// waiting form of the dialog: several files may be picked, every picked path is logged and the
// first file is copied into the persistent data folder under its own name, replacing a file of that
// name there. A second request while a dialog is open is the kit's to refuse.
//
// Main thread; the waiting dialog runs in a coroutine of this behaviour.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/GameObject.h"

namespace wp {

class FileBrowserDemo : public engine::Behaviour {
 public:
  static constexpr std::string_view kPictureFilterName = "Pictures";
  static constexpr std::string_view kVideoFilterName = "Videos";
  static constexpr std::string_view kQuickLinkName = "Temporary files";
  static constexpr std::string_view kQuickLinkFolder = "/tmp";
  static constexpr std::string_view kFolderDialogTitle = "Choose a folder";
  static constexpr std::string_view kFolderDialogButton = "Choose";
  static constexpr std::string_view kImportDialogTitle = "Import files";
  static constexpr std::string_view kImportDialogButton = "Import";
  static constexpr std::string_view kPickedPrefix = "Picked: ";
  static constexpr std::string_view kCancelledLine = "File dialog cancelled";
  static constexpr std::string_view kImportStartLine = "Import started";
  static constexpr std::string_view kSuccessPrefix = "Import dialog success: ";
  static constexpr std::string_view kImportedPathPrefix = "Import picked: ";
  static constexpr std::string_view kCopiedPrefix = "Copied to: ";

  void Start() override;
  void Update() override;

  // Configures the kit and opens the folder dialog.
  void OpenLoadDialog();
  // Starts the import when the space key went down this frame.
  void WatchSpaceKey();
  // Logs the import start and starts ImportFileRoutine (the space key and the import button).
  void StartImport();
  engine::Coroutine ImportFileRoutine();
  void LogPickedPath(const std::vector<std::string>& paths);
  void LogCancelled();
  // The import's success steps for these paths: log each, copy the first one. Nothing for none.
  void OnFilesSelected(const std::vector<std::string>& paths);
};

}  // namespace wp
