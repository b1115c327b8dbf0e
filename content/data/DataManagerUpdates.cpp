// DataManager: updates (with the media-file step), deletes and unlinks.
#include <algorithm>

#include "content/data/DataManager.h"
#include "content/data/DataManagerMessages.h"
#include "content/data/PackPaths.h"
#include "content/records/PackSchema.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"

namespace wp {
namespace {

using engine::Debug;
using engine::File;

using PathOperation = std::optional<std::string> (PackPaths::*)(const std::optional<std::string>&) const;

// How the files of one editable kind are found in both trees, and what a missing file logs
// (nullptr: nothing).
struct MediaKind {
  PathOperation packPath;
  PathOperation userPath;
  const char* missingUserFile;
  const char* missingPackFile;
};

constexpr MediaKind kWordMedia{&PackPaths::GetWordMediaPath, &PackPaths::GetUserWordMediaPath, nullptr, nullptr};
constexpr MediaKind kCategoryPicture{&PackPaths::GetCategoryPicturePath, &PackPaths::GetUserCategoryPicturePath,
                                     "The category picture is missing: ", "The category picture is missing: "};
constexpr MediaKind kMediaItemFile{&PackPaths::GetMediaItemPath, &PackPaths::GetUserMediaItemPath, nullptr,
                                   "The media item's pack file is missing: "};

void Warn(const char* message, const std::string& path) {
  if (message != nullptr) Debug::LogWarning(message + path);
}

// Makes the user-data tree hold exactly the files the updated record names, for one media field:
// a custom record's user file that the field no longer names is deleted; an unchanged file of a
// pack record is copied from the pack tree (a copy already there is kept). Only files inside the
// active pack's user-data tree are ever deleted or written. A failed delete or copy raises.
void SyncMediaFile(const PackPaths& paths, const MediaKind& kind, bool storedIsCustom, const OptText& stored,
                   const OptText& passed) {
  if (storedIsCustom && stored != passed) {
    const std::string user = (paths.*kind.userPath)(stored).value_or("");
    if (!File::Exists(user)) return Warn(kind.missingUserFile, user);
    if (!paths.IsInUserTree(user)) {
      Debug::LogWarning("A file outside the user-data folder is left in place: " + user);
      return;
    }
    if (!File::Delete(user)) throw ContentWriteError("cannot delete the replaced user file " + user);
    return;
  }
  if (storedIsCustom || stored != passed) return;
  const std::string pack = (paths.*kind.packPath)(stored).value_or("");
  if (!File::Exists(pack)) return Warn(kind.missingPackFile, pack);
  const std::string user = (paths.*kind.userPath)(stored).value_or("");
  if (user.empty() || !paths.IsInUserTree(user)) {
    Debug::LogWarning("A pack file is not copied outside the user-data folder: " + user);
    return;
  }
  if (File::Exists(user)) return;  // copied by an earlier update
  if (!File::Copy(pack, user, engine::Overwrite::No)) {
    throw ContentWriteError("cannot copy the pack file " + pack + " to " + user);
  }
}

// A pack row the user changed now designates itself for the merge (the update statement does the
// same in the database).
template <class R>
void DesignateChangedRow(const R& stored, R& passed) {
  if (stored.firstMergeFlag == 1 && stored.secondMergeFlag == 0) passed.secondMergeFlag = passed.id;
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

void DataManager::UpdateWord(const WordPtr& word) {
  if (!word) {
    Debug::LogError("No word to update");
    return;
  }
  PackPaths* paths = RequirePaths();
  if (paths == nullptr) return;
  auto found = Db().QueryFirst<WordEntry>(sql::kWordById, word->id);
  if (!found) {
    Debug::LogError(std::string(messages::kStoredRecordMissing) + std::to_string(word->id));
    return;
  }
  const WordEntry& stored = **found;
  const bool custom = stored.isCustom != 0;
  SyncMediaFile(*paths, kWordMedia, custom, stored.pictureFile, word->pictureFile);
  SyncMediaFile(*paths, kWordMedia, custom, stored.videoFile, word->videoFile);
  SyncMediaFile(*paths, kWordMedia, custom, stored.secondVideoFile, word->secondVideoFile);
  (void)Db().Execute(sql::kUpdateWord, word->text, word->pictureFile, word->videoFile, word->secondVideoFile, 1,
                     engine::DateTime::Now(), word->id);
  DesignateChangedRow(stored, *word);
  SetSearchKey(*word);
  word->isCustom = 1;
  if (std::find(words.begin(), words.end(), word) == words.end()) return;  // not a cached record
  Index().Rekey(word);
  // A new first letter moves the word to that letter's list; the same letter keeps its place.
  if (InitialOf(stored.text) == InitialOf(word->text)) return;
  RemoveFromInitials(word.get(), stored.text);
  AddToInitials(word);
}

void DataManager::UpdateCategory(const CategoryPtr& category) {
  if (!category) {
    Debug::LogError("No category to update");
    return;
  }
  PackPaths* paths = RequirePaths();
  if (paths == nullptr) return;
  const CategoryPtr stored = FirstWithId(categories, category->id);
  if (!stored) {
    Debug::LogError("No cached category to update with id " + std::to_string(category->id));
    return;
  }
  SyncMediaFile(*paths, kCategoryPicture, stored->isCustom != 0, stored->pictureFile, category->pictureFile);
  (void)Db().Execute(sql::kUpdateCategory, category->name, category->pictureFile, 1, engine::DateTime::Now(),
                     category->id);
  DesignateChangedRow(*stored, *category);
  RemoveRecord(categories, stored.get());
  categories.push_back(category);
  SortCategories();
}

void DataManager::UpdateMediaItem(const MediaItemPtr& item) {
  if (!item) {
    Debug::LogError("No media item to update");
    return;
  }
  PackPaths* paths = RequirePaths();
  if (paths == nullptr) return;
  const MediaItemPtr stored = FirstWithId(mediaItems, item->id);
  if (!stored) {
    Debug::LogError(std::string(messages::kStoredRecordMissing) + std::to_string(item->id));
    return;
  }
  Debug::Log("Updating the media item " + item->name.value_or("") + " (" + std::to_string(item->id) + ")");
  Debug::Log("Stored media item " + stored->name.value_or("") + " (" + std::to_string(stored->id) + ")");
  SyncMediaFile(*paths, kMediaItemFile, stored->isCustom != 0, stored->videoFile, item->videoFile);
  (void)Db().Execute(sql::kUpdateMediaItem, item->name, item->videoFile, 1, engine::DateTime::Now(), item->id);
  DesignateChangedRow(*stored, *item);
  RemoveRecord(mediaItems, stored.get());
  mediaItems.push_back(item);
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
