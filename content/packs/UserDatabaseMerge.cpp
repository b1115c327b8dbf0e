#include "content/packs/UserDatabaseMerge.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <vector>

#include "content/data/DataManager.h"
#include "content/data/PackPaths.h"
#include "content/packs/PackInstall.h"
#include "content/records/ContentRecords.h"
#include "content/records/PackSchema.h"
#include "content/records/UserRemovals.h"
#include "engine/dbkit/DbManager.h"
#include "engine/dbkit/SqliteConnection.h"
#include "engine/io/Application.h"
#include "engine/io/AtomicFile.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"

namespace wp {
namespace {

// ---- statements; the designation column of every table is id ----

constexpr std::string_view kCategoryById = "SELECT * FROM Categories WHERE id = ?1";
constexpr std::string_view kMediaItemById = "SELECT * FROM MediaItems WHERE id = ?1";
// second merge flag of a working-database row
constexpr std::string_view kWordByKey = "SELECT * FROM Words WHERE id = ?1";
constexpr std::string_view kCategoryByKey = "SELECT * FROM Categories WHERE id = ?1";
constexpr std::string_view kMediaItemByKey = "SELECT * FROM MediaItems WHERE id = ?1";

// The updates also write the designating value back into secondMergeFlag, so the row stays marked
// as changed by the user and a later reinstallation carries the change over again.
// text, pictureFile, videoFile, secondVideoFile, firstMergeFlag, isCustom, createdAt, updatedAt, key
constexpr std::string_view kUpdateWord =
    "UPDATE Words SET text = ?1, pictureFile = ?2, videoFile = ?3, secondVideoFile = ?4, firstMergeFlag = ?5, "
    "isCustom = ?6, createdAt = ?7, updatedAt = ?8, secondMergeFlag = ?9 WHERE id = ?9";
// the first eight values of kUpdateWord
constexpr std::string_view kInsertWord =
    "INSERT INTO Words (text, pictureFile, videoFile, secondVideoFile, firstMergeFlag, isCustom, createdAt, "
    "updatedAt, secondMergeFlag) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 0)";
// name, pictureFile, baseLetter, createdAt, updatedAt, isCustom, firstMergeFlag, key
constexpr std::string_view kUpdateCategory =
    "UPDATE Categories SET name = ?1, pictureFile = ?2, baseLetter = ?3, createdAt = ?4, updatedAt = ?5, "
    "isCustom = ?6, firstMergeFlag = ?7, secondMergeFlag = ?8 WHERE id = ?8";
// name, pictureFile, firstMergeFlag, baseLetter, createdAt, updatedAt, isCustom
constexpr std::string_view kInsertCategory =
    "INSERT INTO Categories (name, pictureFile, firstMergeFlag, baseLetter, createdAt, updatedAt, isCustom, "
    "secondMergeFlag) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0)";
// name, videoFile, firstMergeFlag, extraText, createdAt, updatedAt, isCustom, key. The custom flag
// goes along: a changed video lies in the user-data tree only.
constexpr std::string_view kUpdateMediaItem =
    "UPDATE MediaItems SET name = ?1, videoFile = ?2, firstMergeFlag = ?3, extraText = ?4, createdAt = ?5, "
    "updatedAt = ?6, isCustom = ?7, secondMergeFlag = ?8 WHERE id = ?8";
// name, pictureFile, baseLetter, createdAt, updatedAt, firstMergeFlag, key
constexpr std::string_view kUpdateLetter =
    "UPDATE Letters SET name = ?1, pictureFile = ?2, baseLetter = ?3, createdAt = ?4, updatedAt = ?5, "
    "firstMergeFlag = ?6, secondMergeFlag = ?7 WHERE id = ?7";
// name, pictureFile, firstMergeFlag, baseLetter, isCustom, createdAt, updatedAt
constexpr std::string_view kInsertLetter =
    "INSERT INTO Letters (name, pictureFile, firstMergeFlag, baseLetter, isCustom, createdAt, updatedAt, "
    "secondMergeFlag) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0)";
// wordId, categoryId, createdAt, updatedAt, firstMergeFlag, extraNumber, key
constexpr std::string_view kUpdateWordCategoryLink =
    "UPDATE WordCategoryLinks SET wordId = ?1, categoryId = ?2, createdAt = ?3, updatedAt = ?4, "
    "firstMergeFlag = ?5, extraNumber = ?6, secondMergeFlag = ?7 WHERE id = ?7";
constexpr std::string_view kInsertWordCategoryLink =
    "INSERT INTO WordCategoryLinks (wordId, categoryId, createdAt, updatedAt, firstMergeFlag, extraNumber, "
    "secondMergeFlag) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0)";
// wordId, mediaItemId, createdAt, updatedAt, firstMergeFlag, extraNumber, key
constexpr std::string_view kUpdateWordMediaItemLink =
    "UPDATE WordMediaItemLinks SET wordId = ?1, mediaItemId = ?2, createdAt = ?3, updatedAt = ?4, "
    "firstMergeFlag = ?5, extraNumber = ?6, secondMergeFlag = ?7 WHERE id = ?7";
constexpr std::string_view kInsertWordMediaItemLink =
    "INSERT INTO WordMediaItemLinks (wordId, mediaItemId, createdAt, updatedAt, firstMergeFlag, extraNumber, "
    "secondMergeFlag) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0)";
constexpr std::string_view kAllWordMediaItemLinks = "SELECT * FROM WordMediaItemLinks";

constexpr std::string_view kInsertNotOneRow = " was not inserted once; its links keep their old identifiers";

std::span<const std::string_view> RemovalStatements(std::string_view table) {
  if (table == "Words") return sql::kRemovePackWord;
  if (table == "Categories") return sql::kRemovePackCategory;
  if (table == "MediaItems") return sql::kRemovePackMediaItem;
  if (table == "WordCategoryLinks") return sql::kRemovePackWordCategoryLink;
  if (table == "WordMediaItemLinks") return sql::kRemovePackWordMediaItemLink;
  engine::Debug::LogWarning("A removal of an unknown kind is ignored: " + std::string(table));
  return {};
}

// A row of the pack that the user left as it is.
template <class R>
bool IsPackContent(const R& row) {
  return ComesFromPack(row) && ReplacedPackRowId(row) == 0;
}

// Old identifier in the working database -> identifier of the inserted row in the work copy.
using IdMap = std::map<int, int>;

// Raised between two rows once the caller asked the merge to stop.
struct MergeStopped {};

class Merge {
 public:
  Merge(engine::SqliteConnection& work, engine::SqliteConnection& user, const std::atomic<bool>* stop)
      : work_(work), user_(user), stop_(stop) {}

  // The user's removals of pack rows: each removed row leaves the fresh pack's rows (with the
  // pack's links to it) before the user's rows go in, and the removals go along into the new
  // working database, with the triggers that record the next ones. Without the table (a working
  // database from before it) nothing is removed.
  void Removals() {
    std::vector<std::tuple<std::string, std::int64_t, std::int64_t>> removals;
    if (user_.QueryRows(sql::kHasUserRemovals, engine::Params{}).size() > 0) {
      const engine::Rows rows = user_.QueryRows(sql::kAllUserRemovals, engine::Params{});
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto row = rows.At(i);
        removals.emplace_back(row->Value(0)->ToText(), row->Value(1)->ToInt64(), row->Value(2)->ToInt64());
      }
    }
    for (const auto& [table, packId, otherPackId] : removals) {
      Checkpoint();
      for (const std::string_view statement : RemovalStatements(table)) {
        if (statement.find("?2") == std::string_view::npos) {
          (void)work_.Execute(statement, packId);
        } else {
          (void)work_.Execute(statement, packId, otherPackId);
        }
      }
    }
    EnsureUserRemovalLog(work_);
    for (const auto& [table, packId, otherPackId] : removals) {
      (void)work_.Execute(sql::kInsertUserRemoval, table, packId, otherPackId);
    }
  }

  void Words() {
    for (const auto& w : user_.Query<WordEntry>(sql::kAllWords)) {
      Checkpoint();
      if (IsPackContent(*w)) continue;
      if (ReplacedPackRowId(*w) != 0) {
        work_.Execute(kUpdateWord, w->text, w->pictureFile, w->videoFile, w->secondVideoFile, w->firstMergeFlag,
                      w->isCustom, w->createdAt, w->updatedAt, w->secondMergeFlag);
        continue;
      }
      const int changed = work_.Execute(kInsertWord, w->text, w->pictureFile, w->videoFile, w->secondVideoFile,
                                        w->firstMergeFlag, w->isCustom, w->createdAt, w->updatedAt);
      Renumber(changed, w->id, wordIds_, "Word \"" + w->text.value_or("") + "\"");
    }
  }

  void Categories() {
    for (const auto& c : user_.Query<Category>(sql::kAllCategories)) {
      Checkpoint();
      if (IsPackContent(*c)) continue;
      if (ReplacedPackRowId(*c) != 0) {
        work_.Execute(kUpdateCategory, c->name, c->pictureFile, c->baseLetter, c->createdAt, c->updatedAt, c->isCustom,
                      c->firstMergeFlag, c->secondMergeFlag);
        continue;
      }
      const int changed = work_.Execute(kInsertCategory, c->name, c->pictureFile, c->firstMergeFlag, c->baseLetter,
                                        c->createdAt, c->updatedAt, c->isCustom);
      Renumber(changed, c->id, categoryIds_, "Category \"" + c->name.value_or("") + "\"");
    }
  }

  void MediaItems() {
    for (const auto& m : user_.Query<MediaItem>(sql::kAllMediaItems)) {
      Checkpoint();
      if (IsPackContent(*m)) continue;
      if (ReplacedPackRowId(*m) != 0) {
        work_.Execute(kUpdateMediaItem, m->name, m->videoFile, m->firstMergeFlag, m->extraText, m->createdAt,
                      m->updatedAt, m->isCustom, m->secondMergeFlag);
        continue;
      }
      const int changed = work_.Execute(sql::kInsertMediaItem, m->name, m->videoFile, m->firstMergeFlag, m->extraText,
                                        m->createdAt, m->updatedAt, m->isCustom);
      Renumber(changed, m->id, mediaItemIds_, "Media item \"" + m->name.value_or("") + "\"");
    }
  }

  void Letters() {
    for (const auto& l : user_.Query<LetterInfo>(sql::kAllLetters)) {
      Checkpoint();
      if (IsPackContent(*l)) continue;
      if (ReplacedPackRowId(*l) != 0) {
        work_.Execute(kUpdateLetter, l->name, l->pictureFile, l->baseLetter, l->createdAt, l->updatedAt,
                      l->firstMergeFlag, l->secondMergeFlag);
      } else {
        work_.Execute(kInsertLetter, l->name, l->pictureFile, l->firstMergeFlag, l->baseLetter, l->isCustom,
                      l->createdAt, l->updatedAt);
      }
    }
  }

  void WordCategoryLinks() {
    for (const auto& link : user_.Query<WordCategoryLink>(sql::kAllWordCategoryLinks)) {
      Checkpoint();
      if (IsPackContent(*link)) continue;
      const auto ends = Resolve<Category>(link->id, "word-category", link->wordId, link->categoryId, categoryIds_,
                                          kCategoryById, kCategoryByKey, "category");
      if (!ends) continue;
      if (ReplacedPackRowId(*link) != 0) {
        work_.Execute(kUpdateWordCategoryLink, ends->word, ends->other, link->createdAt, link->updatedAt,
                      link->firstMergeFlag, link->extraNumber, link->secondMergeFlag);
      } else {
        work_.Execute(kInsertWordCategoryLink, ends->word, ends->other, link->createdAt, link->updatedAt,
                      link->firstMergeFlag, link->extraNumber);
      }
    }
  }

  void WordMediaItemLinks() {
    for (const auto& link : user_.Query<WordMediaItemLink>(kAllWordMediaItemLinks)) {
      Checkpoint();
      if (IsPackContent(*link)) continue;
      const auto ends = Resolve<MediaItem>(link->id, "word-media-item", link->wordId, link->mediaItemId, mediaItemIds_,
                                           kMediaItemById, kMediaItemByKey, "media item");
      if (!ends) continue;
      if (ReplacedPackRowId(*link) != 0) {
        work_.Execute(kUpdateWordMediaItemLink, ends->word, ends->other, link->createdAt, link->updatedAt,
                      link->firstMergeFlag, link->extraNumber, link->secondMergeFlag);
      } else {
        work_.Execute(kInsertWordMediaItemLink, ends->word, ends->other, link->createdAt, link->updatedAt,
                      link->firstMergeFlag, link->extraNumber);
      }
    }
  }

 private:
  struct Ends {
    int word = 0;
    int other = 0;
  };

  // After an insert: maps the row's old identifier to the new one. An insert that did not write
  // exactly one row is logged and leaves the row's links on their old identifiers.
  void Renumber(int changed, int oldId, IdMap& ids, const std::string& what) {
    if (changed != 1) {
      engine::Debug::LogWarning(what + std::string(kInsertNotOneRow));
      return;
    }
    if (auto row = work_.QueryFirst<InsertedRow>(sql::kLastInsertId)) ids[oldId] = (*row)->id;
  }

  // The row that a link end names, in the working database. A row missing there was deleted by
  // the user: the work copy's row of that identifier is another one (a new row of the pack, or
  // the pack row the user removed), so the link is left out rather than pointed at it.
  template <class R>
  std::optional<std::shared_ptr<R>> Find(std::string_view byId, int id) {
    return user_.QueryFirst<R>(byId, id);
  }

  // The identifier a link end takes in the work copy: the inserted row's for a renumbered row, the
  // designated row's for a user's change of a pack row, otherwise the stored one.
  template <class R>
  std::optional<int> WorkCopyId(const R& found, int storedId, std::string_view byKey, int linkId,
                                std::string_view linkKind, std::string_view endKind) {
    if (ReplacedPackRowId(found) == 0) return storedId;
    const int replaced = ReplacedPackRowId(found);
    if (auto designated = work_.QueryFirst<R>(byKey, replaced)) return (*designated)->id;
    engine::Debug::LogWarning("The " + std::string(linkKind) + " link " + std::to_string(linkId) +
                              " is left out: the new pack has no " + std::string(endKind) + " " +
                              std::to_string(replaced));
    return std::nullopt;
  }

  template <class Other>
  std::optional<Ends> Resolve(int linkId, std::string_view linkKind, int wordId, int otherId, const IdMap& otherIds,
                              std::string_view otherById, std::string_view otherByKey, std::string_view otherKind) {
    Ends ends;
    const auto newWord = wordIds_.find(wordId);
    const auto newOther = otherIds.find(otherId);
    std::optional<std::shared_ptr<WordEntry>> word;
    std::optional<std::shared_ptr<Other>> other;
    if (newWord == wordIds_.end()) word = Find<WordEntry>(sql::kWordById, wordId);
    if (newOther == otherIds.end()) other = Find<Other>(otherById, otherId);
    if ((newWord == wordIds_.end() && !word) || (newOther == otherIds.end() && !other)) {
      engine::Debug::LogWarning("The " + std::string(linkKind) + " link " + std::to_string(linkId) +
                                " is left out: its word or " + std::string(otherKind) + " no longer exists");
      return std::nullopt;
    }
    if (newWord != wordIds_.end()) {
      ends.word = newWord->second;
    } else if (auto id = WorkCopyId(**word, wordId, kWordByKey, linkId, linkKind, "word")) {
      ends.word = *id;
    } else {
      return std::nullopt;
    }
    if (newOther != otherIds.end()) {
      ends.other = newOther->second;
    } else if (auto id = WorkCopyId(**other, otherId, otherByKey, linkId, linkKind, otherKind)) {
      ends.other = *id;
    } else {
      return std::nullopt;
    }
    return ends;
  }

  // Between two rows: the merge ends here when asked to stop.
  void Checkpoint() const {
    if (stop_ != nullptr && stop_->load(std::memory_order_relaxed)) throw MergeStopped{};
  }

  engine::SqliteConnection& work_;
  engine::SqliteConnection& user_;
  const std::atomic<bool>* stop_;
  IdMap wordIds_;
  IdMap categoryIds_;
  IdMap mediaItemIds_;
};

void RollBack(engine::SqliteConnection& manager) {
  try {
    manager.Rollback();
  } catch (const std::exception& e) {
    engine::Debug::LogWarning(std::string("Rolling back the merge failed: ") + e.what());
  }
}

void RemoveFile(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

// Makes a rename in folder durable.
void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// Takes the database's write lock at once, so no other connection commits between the merge's
// first read and the replacement of the file.
constexpr std::string_view kBeginWrite = "BEGIN IMMEDIATE";

}  // namespace

MergeFiles MergeFiles::InPlace(const std::string& packFolder) {
  const std::string data = engine::Application::persistentDataPath();
  const std::string database = PackPaths::DatabaseFolderName();
  const std::string working = packFolder + PackPaths::WorkingDatabaseSuffix();
  const std::string workingDatabase =
      engine::Path::Combine(data, PackPaths::UserDataRootName(), packFolder, database, working);
  return {engine::Path::Combine(data, packFolder, database, packFolder + PackPaths::PackDatabaseSuffix()),
          engine::Path::Combine(data, packFolder, database, working), workingDatabase, workingDatabase};
}

void ReleaseDataManagerConnection(const std::string& workingDatabase) {
  DataManager* data = DataManager::Instance();
  engine::DbManager* db = data != nullptr ? data->dbManager.Get() : nullptr;
  if (db == nullptr || !db->IsOpen()) return;
  std::error_code error;
  if (std::filesystem::equivalent(db->DatabasePath(), workingDatabase, error)) db->Release();
}

UserDatabaseMerge::~UserDatabaseMerge() { Abandon(); }

bool UserDatabaseMerge::Prepare(const MergeFiles& files, const std::atomic<bool>* stop) {
  files_ = files;
  done_ = false;
  stopped_ = false;
  try {
    if (!engine::File::Exists(files.packDatabase)) {
      throw std::runtime_error("the pack database " + files.packDatabase + " cannot be read");
    }
    if (!engine::Directory::CreateDirectory(engine::Path::GetDirectoryName(files.workCopy))) {
      throw std::runtime_error("the folder of the work copy " + files.workCopy + " cannot be made");
    }
    // A file copy: the pack database never passes through memory whatever its size.
    if (const auto copied = engine::AtomicFile::Copy(files.packDatabase, files.workCopy, engine::Overwrite::Yes);
        !copied) {
      throw std::runtime_error("the work copy cannot be written: " + copied.error);
    }
    workCopyWritten_ = true;

    work_.Open(files.workCopy, engine::OpenMode::MustExist);
    user_.Open(files.workingDatabase, engine::OpenMode::MustExist);
    user_.Execute(kBeginWrite, engine::Params{});
    if (!user_.IsInTransaction()) throw std::runtime_error("the working database cannot be locked for the merge");
    work_.BeginTransaction();

    Merge merge(work_, user_, stop);
    merge.Removals();
    merge.Words();
    ReportPackInstallStep(PackInstallStep::Merging);
    merge.Categories();
    merge.MediaItems();
    merge.Letters();
    merge.WordCategoryLinks();
    merge.WordMediaItemLinks();

    work_.Commit();
    work_.Close();
  } catch (const MergeStopped&) {
    error_ = "Merging the user's data was stopped";
    engine::Debug::Log(error_);
    stopped_ = true;
    Abandon();
    return false;
  } catch (const std::exception& e) {
    error_ = std::string("Merging the user's data failed: ") + e.what();
    engine::Debug::LogWarning(error_);
    Abandon();
    return false;
  }
  prepared_ = true;
  ReportPackInstallStep(PackInstallStep::Merged);
  return true;
}

bool UserDatabaseMerge::Finish(const std::string& workCopy) {
  if (!prepared_) return false;
  // The file is replaced by a rename, so the data manager's own connection would go on reading the
  // unlinked old file: it is released, and its next statement opens the new working database.
  ReleaseDataManagerConnection(files_.workingDatabase);
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(files_.target).parent_path(), error);
  if (!error) std::filesystem::rename(workCopy, files_.target, error);
  if (error) {
    error_ = "Merging the user's data failed: the working database " + files_.target +
             " cannot be replaced: " + error.message();
    engine::Debug::LogWarning(error_);
    files_.workCopy = workCopy;
    Abandon();
    return false;
  }
  SyncFolder(std::filesystem::path(files_.target).parent_path());
  workCopyWritten_ = false;
  prepared_ = false;
  done_ = true;
  // The working database was only read: closing ends its transaction and releases the lock.
  RollBack(user_);
  user_.Close();
  work_.Close();
  return true;
}

void UserDatabaseMerge::Abandon() {
  if (done_) return;
  done_ = true;
  RollBack(user_);
  user_.Close();
  RollBack(work_);
  work_.Close();
  if (workCopyWritten_) RemoveFile(files_.workCopy);
  workCopyWritten_ = false;
  prepared_ = false;
}

bool MergeUserDatabase(const PackInfo& pack) {
  const auto folder = PackFolderName(pack);
  if (!folder) return false;
  const MergeFiles files = MergeFiles::InPlace(*folder);
  if (!engine::File::Exists(files.workingDatabase)) return true;
  UserDatabaseMerge merge;
  if (!merge.Prepare(files) || !merge.Finish(files.workCopy)) return false;
  engine::Debug::Log(std::string(kPackReadyLogPrefix) + pack.name.value_or("") + " (the user's data were merged)");
  return true;
}

}  // namespace wp
