// DataManager: updates (with the media-file step), deletes and unlinks.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

#include "content/data/DataManager.h"
#include "content/data/DataManagerMessages.h"
#include "content/data/PackPaths.h"
#include "content/records/PackSchema.h"
#include "engine/io/AtomicFile.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"

namespace wp {
namespace {

using engine::Debug;
using engine::Directory;
using engine::File;

using PathOperation = std::optional<std::string> (PackPaths::*)(const std::optional<std::string>&) const;

// How the files of one editable kind are found in both trees, how many rows (and how many custom
// rows, whose files lie in the user-data tree) name a file, and what a missing file logs (nullptr:
// nothing).
struct MediaKind {
  PathOperation packPath;
  PathOperation userPath;
  std::string_view rowsNamingFile;
  std::string_view customRowsNamingFile;
  const char* missingUserFile;
  const char* missingPackFile;
};

constexpr MediaKind kWordMedia{&PackPaths::GetWordMediaPath,
                               &PackPaths::GetUserWordMediaPath,
                               sql::kWordsNamingFile,
                               sql::kCustomWordsNamingFile,
                               nullptr,
                               nullptr};
constexpr MediaKind kCategoryPicture{&PackPaths::GetCategoryPicturePath,  &PackPaths::GetUserCategoryPicturePath,
                                     sql::kCategoriesNamingFile,          sql::kCustomCategoriesNamingFile,
                                     "The category picture is missing: ", "The category picture is missing: "};
constexpr MediaKind kMediaItemFile{&PackPaths::GetMediaItemPath,
                                   &PackPaths::GetUserMediaItemPath,
                                   sql::kMediaItemsNamingFile,
                                   sql::kCustomMediaItemsNamingFile,
                                   nullptr,
                                   "The media item's pack file is missing: "};

// A stored name the updates copy and delete by: relative, made of plain components (sub-folders
// allowed), none of them "." or "..", no control character. Anything else could name the working
// database or any file of the user.
bool IsConfinedName(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    if (!engine::Path::IsPlainFileName(name.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

void Warn(const char* message, const std::string& path) {
  if (message != nullptr) Debug::LogWarning(message + path);
}

// What an update does with the files of one media field. Copies run before the row is written,
// deletes only after it was.
struct FileStep {
  enum class Action { None, CopyFromPack, DeleteIfUnnamed };
  Action action = Action::None;
  const MediaKind* kind = nullptr;
  std::string name;                                     // the stored file name, confined to the kind folder
  std::string packPath;                                 // CopyFromPack: the source
  std::string userPath;                                 // in the kind folder of the user-data tree
  engine::Overwrite overwrite = engine::Overwrite::No;  // Yes: replaces a broken earlier copy
};

// The files of one update, worked out before anything is touched.
class FileSteps {
 public:
  FileSteps(const PackPaths& paths, engine::DbManager& db) : paths_(paths), db_(db) {}

  // Plans one media field, with S the stored value and N the passed one: a custom record's user
  // file that N no longer names is to be deleted; an unchanged file of a pack record is to be
  // copied from the pack tree. False (logged) when the user folder cannot be made: the update
  // must stop before its statement.
  bool Plan(const MediaKind& kind, bool storedIsCustom, const OptText& stored, const OptText& passed) {
    const bool deleting = storedIsCustom && stored != passed;
    const bool copying = !storedIsCustom && stored == passed;
    if ((!deleting && !copying) || !stored || stored->empty()) return true;
    if (!IsConfinedName(*stored)) {
      Debug::LogWarning("A stored file name that does not stay inside its folder is left alone: " + *stored);
      return true;
    }
    const auto user = (paths_.*kind.userPath)(stored);
    if (!user) {
      Debug::LogError("The user-data folder for " + *stored + " cannot be made; the update is not written");
      return false;
    }
    if (!paths_.IsInUserTree(*user)) {
      Debug::LogWarning("A file outside the user-data folder is left in place: " + *user);
      return true;
    }
    if (deleting) {
      if (!File::Exists(*user)) {
        Warn(kind.missingUserFile, *user);
        return true;
      }
      steps_.push_back({FileStep::Action::DeleteIfUnnamed, &kind, *stored, {}, *user});
      return true;
    }
    const std::string pack = (paths_.*kind.packPath)(stored).value_or("");
    if (!File::Exists(pack)) {
      Warn(kind.missingPackFile, pack);
      return true;
    }
    // Copied by an earlier update only when the copy is whole; an empty, truncated or unreadable
    // file (a full disk, a kill) is copied again, unless a custom row names it: then it is the
    // user's own file of that name and stays as it is.
    if (engine::AtomicFile::IsWholeCopyOf(*user, pack)) return true;
    engine::Overwrite overwrite = engine::Overwrite::No;
    if (std::error_code error; std::filesystem::exists(std::filesystem::symlink_status(*user, error))) {
      if (NamedByCustomRow(kind, *stored)) {
        Debug::LogWarning("A user file of the pack file's name is kept as it is: " + *user);
        return true;
      }
      Debug::LogWarning("An incomplete earlier copy is replaced: " + *user);
      overwrite = engine::Overwrite::Yes;
    }
    steps_.push_back({FileStep::Action::CopyFromPack, &kind, *stored, pack, *user, overwrite});
    return true;
  }

  // Runs the copies; on a failure (logged) removes the copies made and returns false.
  bool Copy() {
    for (const FileStep& step : steps_) {
      if (step.action != FileStep::Action::CopyFromPack) continue;
      const std::string folder = engine::Path::GetDirectoryName(step.userPath);
      const auto copied = Directory::CreateDirectory(folder)
                              ? engine::AtomicFile::Copy(step.packPath, step.userPath, step.overwrite)
                              : engine::AtomicFileResult{false, "the folder " + folder + " cannot be made"};
      if (!copied) {
        Debug::LogError("Could not copy the pack file " + step.packPath + " to " + step.userPath + " (" + copied.error +
                        "); the update is not written");
        UndoCopies();
        return false;
      }
      copied_.push_back(step.userPath);
    }
    return true;
  }

  // After a failed statement: the user-data tree goes back to what it held before the update.
  void UndoCopies() {
    for (const std::string& path : copied_) {
      if (!File::Delete(path)) Debug::LogWarning("Could not remove the copied file " + path);
    }
    copied_.clear();
  }

  // After the row is written: deletes each user file no row of its kind names any longer. A file
  // that cannot be deleted, or whose use cannot be counted, stays (a warning).
  void DeleteUnnamed(engine::DbManager& db) {
    for (const FileStep& step : steps_) {
      if (step.action != FileStep::Action::DeleteIfUnnamed || !File::Exists(step.userPath)) continue;
      std::int64_t naming = 1;
      try {
        naming = db.QueryRows(step.kind->rowsNamingFile, step.name).At(0)->Value(0)->ToInt64();
      } catch (const engine::DbError& e) {
        Debug::LogWarning("The user file " + step.userPath + " is kept: its use could not be counted: " + e.what());
        continue;
      }
      if (naming > 0) continue;  // another record still shows it
      if (!File::Delete(step.userPath)) Debug::LogWarning("Could not delete the replaced user file " + step.userPath);
    }
  }

 private:
  // Whether a custom row of the kind names the file; a count that fails counts as named (the
  // file is then left alone).
  bool NamedByCustomRow(const MediaKind& kind, const std::string& name) const {
    try {
      return db_.QueryRows(kind.customRowsNamingFile, name).At(0)->Value(0)->ToInt64() > 0;
    } catch (const engine::DbError& e) {
      Debug::LogWarning("The use of " + name + " could not be counted: " + e.what());
      return true;
    }
  }

  const PackPaths& paths_;
  engine::DbManager& db_;
  std::vector<FileStep> steps_;
  std::vector<std::string> copied_;
};

// Runs an update's statement between its copies and its deletes; false (logged, copies undone)
// when the copies or the statement fail.
template <class Write>
bool WriteRow(engine::DbManager& db, FileSteps& files, std::string_view what, Write&& write) {
  if (!files.Copy()) return false;
  try {
    write();
  } catch (const engine::DbError& e) {
    Debug::LogError("The " + std::string(what) + " could not be written: " + e.what());
    files.UndoCopies();
    return false;
  }
  files.DeleteUnnamed(db);
  return true;
}

// A pack row the user changed now designates itself for the merge (the update statement does the
// same in the database).
template <class R>
void DesignateChangedRow(const R& stored, R& passed) {
  // secondMergeFlag is the stored name of the replaced pack row's identifier.
  if (ComesFromPack(stored) && ReplacedPackRowId(stored) == 0) passed.secondMergeFlag = passed.id;
}

template <class R>
std::shared_ptr<R> FirstWithId(const std::vector<std::shared_ptr<R>>& list, int id) {
  auto it = std::find_if(list.begin(), list.end(), [id](const auto& r) { return r && r->id == id; });
  return it == list.end() ? nullptr : *it;
}

template <class R>
void RemoveRecord(std::vector<std::shared_ptr<R>>& list, const R* record) {
  auto it = std::find_if(list.begin(), list.end(), [record](const auto& r) { return r.get() == record; });
  if (it != list.end()) list.erase(it);
}

PackPaths* RequirePaths() {
  PackPaths* paths = PackPaths::Instance();
  if (paths == nullptr) Debug::LogError("No pack paths: the update cannot place its files");
  return paths;
}

}  // namespace

// ---- updates ----

bool DataManager::UpdateWord(const WordPtr& word) {
  if (!word) {
    Debug::LogError("No word to update");
    return false;
  }
  PackPaths* paths = RequirePaths();
  if (paths == nullptr) return false;
  auto found = Db().QueryFirst<WordEntry>(sql::kWordById, word->id);
  if (!found) {
    Debug::LogError(std::string(messages::kStoredRecordMissing) + std::to_string(word->id));
    return false;
  }
  const WordEntry& stored = **found;
  const bool custom = stored.isCustom != 0;
  FileSteps files(*paths, Db());
  const bool written = files.Plan(kWordMedia, custom, stored.pictureFile, word->pictureFile) &&
                       files.Plan(kWordMedia, custom, stored.videoFile, word->videoFile) &&
                       files.Plan(kWordMedia, custom, stored.secondVideoFile, word->secondVideoFile) &&
                       WriteRow(Db(), files, "word " + word->text.value_or(""), [&] {
                         (void)Db().Execute(sql::kUpdateWord, word->text, word->pictureFile, word->videoFile,
                                            word->secondVideoFile, 1, engine::DateTime::Now(), word->id);
                       });
  if (!written) {
    // The caller changed the cached record already: it goes back to what the row still holds.
    word->text = stored.text;
    word->pictureFile = stored.pictureFile;
    word->videoFile = stored.videoFile;
    word->secondVideoFile = stored.secondVideoFile;
    return false;
  }
  DesignateChangedRow(stored, *word);
  SetSearchKey(*word);
  word->isCustom = 1;
  if (std::find(words.begin(), words.end(), word) == words.end()) return true;  // not a cached record
  Index().Rekey(word);
  // A new first letter moves the word to that letter's list; the same letter keeps its place.
  if (InitialOf(stored.text) == InitialOf(word->text)) return true;
  RemoveFromInitials(word.get(), stored.text);
  AddToInitials(word);
  return true;
}

bool DataManager::UpdateCategory(const CategoryPtr& category) {
  if (!category) {
    Debug::LogError("No category to update");
    return false;
  }
  PackPaths* paths = RequirePaths();
  if (paths == nullptr) return false;
  const CategoryPtr stored = FirstWithId(categories, category->id);
  if (!stored) {
    Debug::LogError("No cached category to update with id " + std::to_string(category->id));
    return false;
  }
  FileSteps files(*paths, Db());
  if (!files.Plan(kCategoryPicture, stored->isCustom != 0, stored->pictureFile, category->pictureFile)) return false;
  if (!WriteRow(Db(), files, "category " + category->name.value_or(""), [&] {
        (void)Db().Execute(sql::kUpdateCategory, category->name, category->pictureFile, 1, engine::DateTime::Now(),
                           category->id);
      })) {
    return false;
  }
  DesignateChangedRow(*stored, *category);
  RemoveRecord(categories, stored.get());
  categories.push_back(category);
  SortCategories();
  return true;
}

bool DataManager::UpdateMediaItem(const MediaItemPtr& item) {
  if (!item) {
    Debug::LogError("No media item to update");
    return false;
  }
  PackPaths* paths = RequirePaths();
  if (paths == nullptr) return false;
  const MediaItemPtr stored = FirstWithId(mediaItems, item->id);
  if (!stored) {
    Debug::LogError(std::string(messages::kStoredRecordMissing) + std::to_string(item->id));
    return false;
  }
  Debug::Log("Updating the media item " + item->name.value_or("") + " (" + std::to_string(item->id) + ")");
  Debug::Log("Stored media item " + stored->name.value_or("") + " (" + std::to_string(stored->id) + ")");
  FileSteps files(*paths, Db());
  if (!files.Plan(kMediaItemFile, stored->isCustom != 0, stored->videoFile, item->videoFile)) return false;
  if (!WriteRow(Db(), files, "media item " + item->name.value_or(""), [&] {
        (void)Db().Execute(sql::kUpdateMediaItem, item->name, item->videoFile, 1, engine::DateTime::Now(), item->id);
      })) {
    return false;
  }
  DesignateChangedRow(*stored, *item);
  RemoveRecord(mediaItems, stored.get());
  mediaItems.push_back(item);
  return true;
}

// ---- deletes ----

void DataManager::DeleteWord(const WordPtr& word) {
  if (!word) {
    Debug::LogWarning("No word to delete");
    return;
  }
  (void)Db().Execute(sql::kDeleteWord, word->id);
  if (const WordPtr cached = FirstWithId(words, word->id)) {
    searchIndex_.Remove(cached.get());
    RemoveRecord(words, cached.get());
  }
  RemoveFromInitials(word.get(), word->text);
}

void DataManager::DeleteCategory(const CategoryPtr& category) {
  if (!category) {
    Debug::LogError(messages::kNoCategory);
    return;
  }
  (void)Db().Execute(sql::kDeleteCategory, category->id);
  RemoveRecord(categories, category.get());
}

void DataManager::DeleteMediaItem(const MediaItemPtr& item) {
  if (!item) {
    Debug::LogWarning("No media item to delete");
    return;
  }
  (void)Db().Execute(sql::kDeleteMediaItem, item->id);
  RemoveRecord(mediaItems, item.get());
}

// ---- unlinks ----

int DataManager::UnlinkWordFromCategory(const WordPtr& word, const CategoryPtr& category) {
  if (!word || !category) {
    Debug::LogError(messages::kNoWordOrCategory);
    return 0;
  }
  return Db().Execute(sql::kUnlinkWordFromCategory, word->id, category->id);
}

int DataManager::UnlinkWordFromMediaItem(const WordPtr& word, const MediaItemPtr& item) {
  if (!word || !item) {
    Debug::LogError(messages::kNoWordOrMediaItem);
    return 0;
  }
  return Db().Execute(sql::kUnlinkWordFromMediaItem, word->id, item->id);
}

}  // namespace wp
