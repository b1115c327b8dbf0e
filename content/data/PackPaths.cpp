#include "content/data/PackPaths.h"

#include "engine/dbkit/DbManager.h"
#include "engine/io/Application.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/io/Settings.h"

namespace wp {
namespace {

using engine::Debug;
using engine::Path;

bool Missing(const std::optional<std::string>& text) { return !text || text->empty(); }

std::string Name(const char* setting, const char* fallback) {
  return engine::Settings::GetString(std::string("PackPaths.") + setting, fallback);
}

// Creates the folder; a failure is logged (by the file layer and here) and reported as false.
bool EnsureFolder(const std::string& folder) {
  if (engine::Directory::CreateDirectory(folder)) return true;
  Debug::LogError("Could not create the pack folder " + folder);
  return false;
}

}  // namespace

std::string PackPaths::UserDataRootName() { return Name("userDataRoot", "userdata"); }
std::string PackPaths::DatabaseFolderName() { return Name("databaseFolder", "database"); }
std::string PackPaths::MediaFolderName() { return Name("mediaFolder", "media"); }
std::string PackPaths::CategoryPictureFolderName() { return Name("categoryPictureFolder", "categories"); }
std::string PackPaths::LetterPictureFolderName() { return Name("letterPictureFolder", "letters"); }
std::string PackPaths::MediaItemFolderName() { return Name("mediaItemFolder", "mediaitems"); }
std::string PackPaths::WordMediaFolderName() { return Name("wordMediaFolder", "words"); }
std::string PackPaths::GroupMediaFolderName() { return Name("groupMediaFolder", "groups"); }
std::string PackPaths::PackDatabaseSuffix() { return Name("packDatabaseSuffix", ".db"); }
std::string PackPaths::ManagerNameSuffix() { return Name("managerNameSuffix", "_user"); }
std::string PackPaths::WorkingDatabaseSuffix() {
  return ManagerNameSuffix() + std::string(engine::DbManager::kFileExtension);
}

void PackPaths::InitSingleton() {
  if (PackPaths* current = Instance(); current != nullptr && current != this) {
    engine::Destroy(gameObject());
    return;
  }
  SetInstance(this);
}

// ---- pack tree ----

std::optional<std::string> PackPaths::GetPackFilePath(const std::optional<std::string>& fileName) const {
  if (activePackFolder.empty()) {
    Debug::LogError("No active pack folder for a pack file");
    return std::nullopt;
  }
  if (Missing(fileName)) {
    Debug::LogError("No file name for a pack file");
    return std::nullopt;
  }
  return Path::Combine(engine::Application::persistentDataPath(), activePackFolder, *fileName);
}

std::optional<std::string> PackPaths::PackKindPath(std::string_view kindFolder,
                                                   const std::optional<std::string>& fileName,
                                                   std::string_view folderMessage, std::string_view nameMessage) const {
  if (activePackFolder.empty()) {
    Debug::LogError(folderMessage);
    return std::nullopt;
  }
  if (Missing(fileName)) {
    Debug::LogWarning(nameMessage);
    return std::string();
  }
  return Path::Combine(engine::Application::persistentDataPath(), activePackFolder, MediaFolderName(), kindFolder,
                       *fileName);
}

std::optional<std::string> PackPaths::GetCategoryPicturePath(const std::optional<std::string>& fileName) const {
  return PackKindPath(CategoryPictureFolderName(), fileName, "No active pack folder for a category picture",
                      "No file name for a category picture");
}
std::optional<std::string> PackPaths::GetLetterPicturePath(const std::optional<std::string>& fileName) const {
  return PackKindPath(LetterPictureFolderName(), fileName, "No active pack folder for a letter picture",
                      "No file name for a letter picture");
}
std::optional<std::string> PackPaths::GetMediaItemPath(const std::optional<std::string>& fileName) const {
  return PackKindPath(MediaItemFolderName(), fileName, "No active pack folder for a media item",
                      "No file name for a media item");
}
std::optional<std::string> PackPaths::GetWordMediaPath(const std::optional<std::string>& fileName) const {
  return PackKindPath(WordMediaFolderName(), fileName, "No active pack folder for word media",
                      "No file name for word media");
}
std::optional<std::string> PackPaths::GetGroupMediaPath(const std::optional<std::string>& fileName) const {
  return PackKindPath(GroupMediaFolderName(), fileName, "No active pack folder for item-group media",
                      "No file name for item-group media");
}

// ---- user-data tree ----

std::optional<std::string> PackPaths::UserPackRoot() const {
  if (activePackFolder.empty()) return std::nullopt;
  return Path::Combine(engine::Application::persistentDataPath(), UserDataRootName(), activePackFolder);
}

bool PackPaths::IsInUserTree(std::string_view path) const {
  const auto root = UserPackRoot();
  return root && Path::IsInside(path, *root);
}

std::optional<std::string> PackPaths::GetUserMediaRoot() const {
  if (activePackFolder.empty()) {
    Debug::LogError("No active pack folder for the user media folder");
    return std::nullopt;
  }
  std::string root = Path::Combine(*UserPackRoot(), MediaFolderName());
  if (!EnsureFolder(root)) return std::nullopt;
  return root;
}

std::optional<std::string> PackPaths::UserKindFolder(std::string_view kindFolder) const {
  auto root = GetUserMediaRoot();
  if (!root) return std::nullopt;
  std::string folder = Path::Combine(*root, kindFolder);
  if (!EnsureFolder(folder)) return std::nullopt;
  return folder;
}

std::optional<std::string> PackPaths::UserKindPath(std::string_view kindFolder,
                                                   const std::optional<std::string>& fileName,
                                                   std::string_view folderMessage, std::string_view nameMessage) const {
  if (activePackFolder.empty()) {
    Debug::LogError(folderMessage);
    return std::nullopt;
  }
  if (Missing(fileName)) {
    Debug::LogWarning(nameMessage);
    return std::string();
  }
  auto folder = UserKindFolder(kindFolder);
  if (!folder) return std::nullopt;
  return Path::Combine(*folder, *fileName);
}

std::optional<std::string> PackPaths::GetUserCategoryPicturePath(const std::optional<std::string>& fileName) const {
  if (activePackFolder.empty()) {
    Debug::LogError("No active pack folder for a user category picture");
    return std::nullopt;
  }
  if (Missing(fileName)) {
    Debug::LogWarning("No file name for a user category picture");
    return std::string();
  }
  auto root = GetUserMediaRoot();
  if (!root) return std::nullopt;
  const std::string kindFolder = Path::Combine(*root, CategoryPictureFolderName());
  std::string path = Path::Combine(kindFolder, *fileName);
  // The folder that holds the file is made, sub-folders of the name included, but never outside
  // the pack's user-data tree: a full path or a name that climbs out is only read.
  std::string parent = Path::GetDirectoryName(path);
  if (!IsInUserTree(parent)) {
    if (parent != kindFolder)
      Debug::LogWarning("A category picture outside the user-data folder is only read: " + path);
    parent = kindFolder;
  }
  if (!EnsureFolder(parent)) return std::nullopt;
  return path;
}

std::optional<std::string> PackPaths::GetUserMediaItemPath(const std::optional<std::string>& fileName) const {
  return UserKindPath(MediaItemFolderName(), fileName, "No active pack folder for a user media item",
                      "No file name for a user media item");
}
std::optional<std::string> PackPaths::GetUserWordMediaPath(const std::optional<std::string>& fileName) const {
  return UserKindPath(WordMediaFolderName(), fileName, "No active pack folder for user word media",
                      "No file name for user word media");
}
std::optional<std::string> PackPaths::GetUserGroupMediaPath(const std::optional<std::string>& fileName) const {
  return UserKindPath(GroupMediaFolderName(), fileName, "No active pack folder for user item-group media",
                      "No file name for user item-group media");
}

std::optional<std::string> PackPaths::GetUserMediaItemFolder() const {
  if (activePackFolder.empty()) {
    Debug::LogError("No active pack folder for a user media folder");
    return std::nullopt;
  }
  return UserKindFolder(MediaItemFolderName());
}
std::optional<std::string> PackPaths::GetUserWordMediaFolder() const {
  if (activePackFolder.empty()) {
    Debug::LogError("No active pack folder for a user media folder");
    return std::nullopt;
  }
  return UserKindFolder(WordMediaFolderName());
}

}  // namespace wp
