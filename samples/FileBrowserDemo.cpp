#include "samples/FileBrowserDemo.h"

#include <memory>

#include "engine/core/Input.h"
#include "engine/filebrowser/FileBrowser.h"
#include "engine/io/Application.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"

namespace wp {

void FileBrowserDemo::Start() { OpenLoadDialog(); }

void FileBrowserDemo::Update() { WatchSpaceKey(); }

void FileBrowserDemo::OpenLoadDialog() {
  using engine::FileBrowser;
  FileBrowser::SetFilters(engine::AllFilesEntry::Yes,
                          {engine::FileFilter(std::string(kPictureFilterName), {"png", "jpg"}),
                           engine::FileFilter(std::string(kVideoFilterName), std::string_view("mp4"))});
  (void)FileBrowser::SetDefaultFilter("png");
  FileBrowser::SetExcludedExtensions({"tmp", "bak", "log", "part", "lnk"});
  (void)FileBrowser::AddQuickLink(std::string(kQuickLinkName), std::string(kQuickLinkFolder));
  (void)FileBrowser::ShowLoadDialog(this, &FileBrowserDemo::LogPickedPath, &FileBrowserDemo::LogCancelled,
                                    engine::PickMode::Folders, engine::Selection::Single, std::nullopt, std::nullopt,
                                    std::string(kFolderDialogTitle), std::string(kFolderDialogButton));
}

void FileBrowserDemo::WatchSpaceKey() {
  if (engine::Input::GetKeyDown(engine::KeyCode::Space)) StartImport();
}

void FileBrowserDemo::StartImport() {
  engine::Debug::Log(kImportStartLine);
  StartCoroutine(ImportFileRoutine());
}

engine::Coroutine FileBrowserDemo::ImportFileRoutine() {
  auto operation = engine::FileBrowser::WaitForLoadDialog(engine::PickMode::Files, engine::Selection::Multiple,
                                                          std::nullopt, std::nullopt, std::string(kImportDialogTitle),
                                                          std::string(kImportDialogButton));
  co_await operation;
  engine::Debug::Log(std::string(kSuccessPrefix) + (operation->success() ? "true" : "false"));
  if (!operation->success()) co_return;
  OnFilesSelected(operation->result());
}

void FileBrowserDemo::LogPickedPath(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  engine::Debug::Log(std::string(kPickedPrefix) + paths.front());
}

void FileBrowserDemo::LogCancelled() { engine::Debug::Log(kCancelledLine); }

void FileBrowserDemo::OnFilesSelected(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) engine::Debug::Log(std::string(kImportedPathPrefix) + path);
  if (paths.empty()) return;
  const std::string target =
      engine::Path::Combine(engine::Application::persistentDataPath(), engine::FileBrowser::GetFilename(paths.front()));
  // The kit logs why a copy failed; this line says which import it was.
  if (!engine::FileBrowser::CopyFile(paths.front(), target)) {
    engine::Debug::LogError("Import: could not copy " + paths.front() + " to " + target);
    return;
  }
  engine::Debug::Log(std::string(kCopiedPrefix) + target);
}

}  // namespace wp
