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

  // The fixed names of both trees. Each is a setting ("PackPaths.<name>") with its default in code.
  static std::string UserDataRootName();           // "userdata"
  static std::string DatabaseFolderName();         // "database"
  static std::string MediaFolderName();            // "media"
  static std::string CategoryPictureFolderName();  // "categories"
  static std::string LetterPictureFolderName();    // "letters"
  static std::string MediaItemFolderName();        // "mediaitems"
  static std::string WordMediaFolderName();        // "words"
  static std::string GroupMediaFolderName();       // "groups"
  // The pack database: <pack><PackDatabaseSuffix> in the pack tree's database folder.
  static std::string PackDatabaseSuffix();  // ".db"
  // The database kit's name of the working database; the kit appends its file extension, so
  // WorkingDatabaseSuffix() == ManagerNameSuffix() + DbManager::kFileExtension.
  static std::string ManagerNameSuffix();      // "_user"
  static std::string WorkingDatabaseSuffix();  // "_user.db"

  // ---- pack tree (nothing is created) ----
  std::optional<std::string> GetPackFilePath(const std::optional<std::string>& fileName) const;
  std::optional<std::string> GetCategoryPicturePath(const std::optional<std::string>& fileName) const;
  std::optional<std::string> GetLetterPicturePath(const std::optional<std::string>& fileName) const;
  std::optional<std::string> GetMediaItemPath(const std::optional<std::string>& fileName) const;
  std::optional<std::string> GetWordMediaPath(const std::optional<std::string>& fileName) const;
  std::optional<std::string> GetGroupMediaPath(const std::optional<std::string>& fileName) const;

  // ---- user-data tree (folders created on every call) ----
  // P/<userdata>/<pack>/<media>, created with every missing level.
  std::optional<std::string> GetUserMediaRoot() const;
  // Creates the folder that contains the joined path (a sub-folder part of the name included).
  std::optional<std::string> GetUserCategoryPicturePath(const std::optional<std::string>& fileName) const;
  // These create the kind folder only.
  std::optional<std::string> GetUserMediaItemPath(const std::optional<std::string>& fileName) const;
  std::optional<std::string> GetUserWordMediaPath(const std::optional<std::string>& fileName) const;
  std::optional<std::string> GetUserGroupMediaPath(const std::optional<std::string>& fileName) const;
  std::optional<std::string> GetUserMediaItemFolder() const;
  std::optional<std::string> GetUserWordMediaFolder() const;

  // P/<userdata>/<pack>; nullopt without an active pack. Nothing is created or logged.
  std::optional<std::string> UserPackRoot() const;
  // Whether path lies strictly inside the active pack's user-data tree (false without a pack).
  bool IsInUserTree(std::string_view path) const;

  // Set-up: the first live behaviour becomes the instance; a later one destroys its own object.
  void InitSingleton();
  void Awake() override { InitSingleton(); }

 private:
  std::optional<std::string> PackKindPath(std::string_view kindFolder, const std::optional<std::string>& fileName,
                                          std::string_view folderMessage, std::string_view nameMessage) const;
  std::optional<std::string> UserKindPath(std::string_view kindFolder, const std::optional<std::string>& fileName,
                                          std::string_view folderMessage, std::string_view nameMessage) const;
  std::optional<std::string> UserKindFolder(std::string_view kindFolder) const;

  static inline engine::Ref<PackPaths> instance_;
};

}  // namespace wp
