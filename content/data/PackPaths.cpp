#include "content/data/PackPaths.h"

#include <cstddef>
#include <iterator>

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

// One row per media kind: its folder's setting and default, and how messages name its files
// (article and noun apart, so that the user tree's messages read "a user media item").
struct KindRow {
  const char* setting;
  const char* folder;
  const char* article;
  const char* noun;
  // Whether a user file's sub-folders (a name such as "sub/x.png") are created too.
  bool makesSubFolders;
};

constexpr KindRow kKinds[] = {
    {"categoryPictureFolder", "categories", "a ", "category picture", true},
    {"letterPictureFolder", "letters", "a ", "letter picture", false},
    {"mediaItemFolder", "mediaitems", "a ", "media item", false},
    {"wordMediaFolder", "words", "", "word media", false},
    {"groupMediaFolder", "groups", "", "item-group media", false},
};

static_assert(std::size(kKinds) == static_cast<std::size_t>(PackPaths::MediaKind::GroupMedia) + 1,
              "one row per media kind, in the enumeration's order");

const KindRow& Row(PackPaths::MediaKind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

// "a category picture", or with user set "a user category picture".
std::string FileWords(PackPaths::MediaKind kind, bool user) {
  const KindRow& row = Row(kind);
  return std::string(row.article) + (user ? "user " : "") + row.noun;
}

}  // namespace

std::string PackPaths::UserDataRootName() { return Name("userDataRoot", "userdata"); }
std::string PackPaths::DatabaseFolderName() { return Name("databaseFolder", "database"); }
std::string PackPaths::MediaFolderName() { return Name("mediaFolder", "media"); }
std::string PackPaths::KindFolderName(MediaKind kind) { return Name(Row(kind).setting, Row(kind).folder); }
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

std::optional<std::string> PackPaths::GetPackMediaPath(MediaKind kind,
                                                       const std::optional<std::string>& fileName) const {
  if (activePackFolder.empty()) {
    Debug::LogError("No active pack folder for " + FileWords(kind, false));
    return std::nullopt;
  }
  if (Missing(fileName)) {
    Debug::LogWarning("No file name for " + FileWords(kind, false));
    return std::string();
  }
  return Path::Combine(engine::Application::persistentDataPath(), activePackFolder, MediaFolderName(),
                       KindFolderName(kind), *fileName);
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

std::optional<std::string> PackPaths::UserKindFolder(MediaKind kind) const {
  auto root = GetUserMediaRoot();
  if (!root) return std::nullopt;
  std::string folder = Path::Combine(*root, KindFolderName(kind));
  if (!EnsureFolder(folder)) return std::nullopt;
  return folder;
}

std::optional<std::string> PackPaths::GetUserMediaPath(MediaKind kind,
                                                       const std::optional<std::string>& fileName) const {
  if (activePackFolder.empty()) {
    Debug::LogError("No active pack folder for " + FileWords(kind, true));
    return std::nullopt;
  }
  if (Missing(fileName)) {
    Debug::LogWarning("No file name for " + FileWords(kind, true));
    return std::string();
  }
  if (!Row(kind).makesSubFolders) {
    auto folder = UserKindFolder(kind);
    if (!folder) return std::nullopt;
    return Path::Combine(*folder, *fileName);
  }
  auto root = GetUserMediaRoot();
  if (!root) return std::nullopt;
  const std::string kindFolder = Path::Combine(*root, KindFolderName(kind));
  std::string path = Path::Combine(kindFolder, *fileName);
  // The folder that holds the file is made, sub-folders of the name included, but never outside
  // the pack's user-data tree: a full path or a name that climbs out is only read.
  std::string parent = Path::GetDirectoryName(path);
  if (!IsInUserTree(parent)) {
    if (parent != kindFolder)
      Debug::LogWarning("A " + std::string(Row(kind).noun) + " outside the user-data folder is only read: " + path);
    parent = kindFolder;
  }
  if (!EnsureFolder(parent)) return std::nullopt;
  return path;
}

std::optional<std::string> PackPaths::GetUserMediaFolder(MediaKind kind) const {
  if (activePackFolder.empty()) {
    Debug::LogError("No active pack folder for a user media folder");
    return std::nullopt;
  }
  return UserKindFolder(kind);
}

}  // namespace wp
