#pragma once
// Where the files of the active content pack lie. Two parallel trees sit in the persistent data
// folder P:
//
//   pack tree       P/<pack>/                       home-screen pictures, the pack-list picture
//                   P/<pack>/<database>/<pack><pack-db suffix>
//                   P/<pack>/<media>/<kind>/<file>   the pack's media, never changed after install
//   user-data tree  P/<userdata>/<pack>/<database>/<pack><working-db suffix>   the working database
//                   P/<userdata>/<pack>/<media>/<kind>/<file>                  the user's imports
//
// A record whose custom flag is non-zero keeps its files in the user-data tree, otherwise in the
// pack tree; callers pick the operation by that flag.
//
// Results: std::nullopt is the absent text, "" the empty one. No operation throws: a missing
// active pack folder logs an error and gives nullopt; a missing file name logs a warning and gives
// "" (GetPackFilePath: an error and nullopt). The folder test comes first.
//
// Parts are joined with Path::Combine, so a rooted file name (a full path) comes back unchanged;
// such a name is kept for reading. The user-tree operations create their folders on every call
// (also when the caller only reads); a folder that cannot be created is logged and gives the
// missing-folder result. Nothing here tests whether a file exists.
//
// Writers that copy or delete by a stored file name confine themselves with IsInUserTree().
// Main thread only.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace wp {

class PackPaths : public engine::Behaviour {
 public:
  // Folder name of the active pack; empty until the pack manager sets it before it installs the
  // pack's database. Nothing clears it.
  std::string activePackFolder;

  static PackPaths* Instance() { return instance_.Get(); }
  static void SetInstance(PackPaths* paths) { instance_ = paths; }

  // The kinds of media file, each with a folder of its own below <media> in both trees.
  enum class MediaKind { CategoryPicture, LetterPicture, MediaItem, WordMedia, GroupMedia };

  // The fixed names of both trees. Each is a setting ("PackPaths.<name>") with its default in code.
  static std::string UserDataRootName();    // "userdata"
  static std::string DatabaseFolderName();  // "database"
  static std::string MediaFolderName();     // "media"
  // "categories", "letters", "mediaitems", "words", "groups"
  static std::string KindFolderName(MediaKind kind);
  static std::string CategoryPictureFolderName() { return KindFolderName(MediaKind::CategoryPicture); }
  static std::string LetterPictureFolderName() { return KindFolderName(MediaKind::LetterPicture); }
  static std::string MediaItemFolderName() { return KindFolderName(MediaKind::MediaItem); }
  static std::string WordMediaFolderName() { return KindFolderName(MediaKind::WordMedia); }
  static std::string GroupMediaFolderName() { return KindFolderName(MediaKind::GroupMedia); }
  // The pack database: <pack><PackDatabaseSuffix> in the pack tree's database folder.
  static std::string PackDatabaseSuffix();  // ".db"
  // The database kit's name of the working database; the kit appends its file extension, so
  // WorkingDatabaseSuffix() == ManagerNameSuffix() + DbManager::kFileExtension.
  static std::string ManagerNameSuffix();      // "_user"
  static std::string WorkingDatabaseSuffix();  // "_user.db"

  // ---- pack tree (nothing is created) ----
  std::optional<std::string> GetPackFilePath(const std::optional<std::string>& fileName) const;
  // P/<pack>/<media>/<kind folder>/<fileName>.
  std::optional<std::string> GetPackMediaPath(MediaKind kind, const std::optional<std::string>& fileName) const;
  std::optional<std::string> GetCategoryPicturePath(const std::optional<std::string>& fileName) const {
    return GetPackMediaPath(MediaKind::CategoryPicture, fileName);
  }
  std::optional<std::string> GetLetterPicturePath(const std::optional<std::string>& fileName) const {
    return GetPackMediaPath(MediaKind::LetterPicture, fileName);
  }
  std::optional<std::string> GetMediaItemPath(const std::optional<std::string>& fileName) const {
    return GetPackMediaPath(MediaKind::MediaItem, fileName);
  }
  std::optional<std::string> GetWordMediaPath(const std::optional<std::string>& fileName) const {
    return GetPackMediaPath(MediaKind::WordMedia, fileName);
  }
  std::optional<std::string> GetGroupMediaPath(const std::optional<std::string>& fileName) const {
    return GetPackMediaPath(MediaKind::GroupMedia, fileName);
  }

  // ---- user-data tree (folders created on every call) ----
  // P/<userdata>/<pack>/<media>, created with every missing level.
  std::optional<std::string> GetUserMediaRoot() const;
  // P/<userdata>/<pack>/<media>/<kind folder>/<fileName>. Category pictures: creates the folder
  // that contains the joined path (a sub-folder part of the name included, never outside the
  // user-data tree); every other kind: creates the kind folder only.
  std::optional<std::string> GetUserMediaPath(MediaKind kind, const std::optional<std::string>& fileName) const;
  // P/<userdata>/<pack>/<media>/<kind folder>, created.
  std::optional<std::string> GetUserMediaFolder(MediaKind kind) const;
  std::optional<std::string> GetUserCategoryPicturePath(const std::optional<std::string>& fileName) const {
    return GetUserMediaPath(MediaKind::CategoryPicture, fileName);
  }
  std::optional<std::string> GetUserMediaItemPath(const std::optional<std::string>& fileName) const {
    return GetUserMediaPath(MediaKind::MediaItem, fileName);
  }
  std::optional<std::string> GetUserWordMediaPath(const std::optional<std::string>& fileName) const {
    return GetUserMediaPath(MediaKind::WordMedia, fileName);
  }
  std::optional<std::string> GetUserGroupMediaPath(const std::optional<std::string>& fileName) const {
    return GetUserMediaPath(MediaKind::GroupMedia, fileName);
  }
  std::optional<std::string> GetUserMediaItemFolder() const { return GetUserMediaFolder(MediaKind::MediaItem); }
  std::optional<std::string> GetUserWordMediaFolder() const { return GetUserMediaFolder(MediaKind::WordMedia); }

  // P/<userdata>/<pack>; nullopt without an active pack. Nothing is created or logged.
  std::optional<std::string> UserPackRoot() const;
  // Whether path lies strictly inside the active pack's user-data tree (false without a pack).
  bool IsInUserTree(std::string_view path) const;

  // Set-up: the first live behaviour becomes the instance; a later one destroys its own object.
  void InitSingleton();
  void Awake() override { InitSingleton(); }

 private:
  std::optional<std::string> UserKindFolder(MediaKind kind) const;

  static inline engine::Ref<PackPaths> instance_;
};

}  // namespace wp
