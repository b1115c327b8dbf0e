#include "content/packs/PackInstall.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <system_error>

#include "content/data/PackPaths.h"
#include "content/packs/PackSpool.h"
#include "content/packs/UserDatabaseMerge.h"
#include "content/records/ContentRecords.h"
#include "engine/archive/ZipArchive.h"
#include "engine/dbkit/SqliteConnection.h"
#include "engine/io/Application.h"
#include "engine/io/AtomicFile.h"
#include "engine/io/JsonUtility.h"
#include "engine/io/Log.h"
#include "engine/io/Settings.h"

namespace wp {
namespace fs = std::filesystem;
namespace {

// The merged working database waits under this suffix (plus a unique part) beside its target.
constexpr std::string_view kPendingSuffix = ".tmp-";

constexpr std::string_view kTableNames = "SELECT name FROM sqlite_master WHERE type = 'table'";
// Reads every page of every table and index once; one row "ok" when the file is sound.
constexpr std::string_view kQuickCheck = "PRAGMA quick_check";

constexpr std::string_view kRenameIntentName = ".wordpacks-rename.json";

void RemoveTree(const fs::path& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

// Deletes the downloaded archive whatever the outcome.
class ArchiveFile {
 public:
  explicit ArchiveFile(fs::path path) : path_(std::move(path)) {}
  ~ArchiveFile() {
    std::error_code ignored;
    fs::remove(path_, ignored);
    engine::Debug::Log("Pack archive deleted");
  }
  ArchiveFile(const ArchiveFile&) = delete;
  ArchiveFile& operator=(const ArchiveFile&) = delete;

 private:
  fs::path path_;
};

// Puts staging in the place of folder. With an existing folder both are exchanged in one step, so
// at every moment either the old or the new folder is in place; the old one ends up at staging.
// Where the file system cannot exchange, the old folder is moved aside first and put back when the
// second rename fails.
std::error_code SwapIn(const fs::path& staging, const fs::path& folder, const fs::path& retired) {
  std::error_code error;
  if (!fs::exists(folder, error)) {
    fs::rename(staging, folder, error);
    return error;
  }
  if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE) == 0) {
    RemoveTree(staging);
    return {};
  }
  RemoveTree(retired);
  fs::rename(folder, retired, error);
  if (error) return error;
  fs::rename(staging, folder, error);
  if (error) {
    std::error_code ignored;
    fs::rename(retired, folder, ignored);
    return error;
  }
  RemoveTree(retired);
  return {};
}

// Empty when the file opens as a database that holds every table of a pack, else the reason.
std::string CheckPackDatabase(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return "the archive holds no pack database " + file.filename().string();
  try {
    engine::SqliteConnection db;
    db.Open(file.string(), engine::OpenMode::MustExist);
    const engine::Rows rows = db.QueryRows(kTableNames, engine::Params{});
    std::vector<std::string> tables;
    for (std::size_t i = 0; i < rows.size(); ++i) tables.push_back(rows.At(i)->Value(0)->ToText());
    for (const std::string& needed :
         {WordEntry::Describe().table(), TextEntry::Describe().table(), LetterInfo::Describe().table(),
          Category::Describe().table(), MediaItem::Describe().table(), ItemGroup::Describe().table(),
          GroupMember::Describe().table(), WordCategoryLink::Describe().table(),
          WordMediaItemLink::Describe().table()}) {
      if (std::find(tables.begin(), tables.end(), needed) == tables.end()) {
        return "the pack database has no table " + needed;
      }
    }
    std::string verdict;
    try {
      const engine::Rows check = db.QueryRows(kQuickCheck, engine::Params{});
      verdict = check.size() == 1 ? check.At(0)->Value(0)->ToText() : std::to_string(check.size()) + " faults";
    } catch (const std::exception& e) {
      verdict = e.what();  // a page so damaged that the check itself stops
    }
    if (verdict != "ok") return "the pack database is damaged: " + verdict;
  } catch (const std::exception& e) {
    return std::string("the pack database cannot be read: ") + e.what();
  }
  return {};
}

engine::ZipExtractLimits ExtractLimits() {
  const int mib = engine::Settings::GetInt(kMaxExpandedBytesSetting, kDefaultMaxExpandedMiB);
  return {static_cast<std::uint64_t>(std::max(mib, 0)) * 1024 * 1024, true, kKeepFreeBytes};
}

std::string UniquePart() {
  static std::atomic<unsigned> counter{0};
  return std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// The folders of one installation, all in the persistent data folder P.
struct Layout {
  fs::path data;
  std::string folderName;
  fs::path folder;
  fs::path staging;
  fs::path retired;
  fs::path userTree;  // P/<userdata>/<pack>
  fs::path workingDatabase;

  Layout(const fs::path& dataFolder, const std::string& name)
      : data(dataFolder),
        folderName(name),
        folder(dataFolder / name),
        staging(dataFolder / (std::string(kStagingPrefix) + name)),
        retired(dataFolder / (std::string(kRetiredPrefix) + name)),
        userTree(dataFolder / PackPaths::UserDataRootName() / name),
        workingDatabase(userTree / PackPaths::DatabaseFolderName() / (name + PackPaths::WorkingDatabaseSuffix())) {}

  fs::path StagedDatabase() const {
    return staging / PackPaths::DatabaseFolderName() / (folderName + PackPaths::PackDatabaseSuffix());
  }
  fs::path StagedWorkCopy() const {
    return staging / PackPaths::DatabaseFolderName() / (folderName + PackPaths::WorkingDatabaseSuffix());
  }
};

PackInstallResult Failed(PackInstallError kind, std::string error) {
  return PackInstallResult::Failed(kind, std::move(error));
}

std::function<void(PackInstallStep)>& Observer() {
  static std::function<void(PackInstallStep)> observer;
  return observer;
}

}  // namespace

void SetPackInstallObserverForTests(std::function<void(PackInstallStep)> observer) { Observer() = std::move(observer); }

void ReportPackInstallStep(PackInstallStep step) {
  if (Observer()) Observer()(step);
}

PackInstallResult InstallPackArchive(const PackInfo& pack, const fs::path& archivePath) {
  return InstallPackArchive(PackInstallRequest{pack, std::nullopt, nullptr, nullptr}, archivePath);
}

namespace {

// What a renamed pack's update has under way, for the next start when a kill stops it.
struct RenameIntent {
  std::string oldFolder;
  std::string newFolder;
  std::string pending;  // file name of the merged database in the database folder
  PackInfo pack;        // the record that replaces the old one

  static const engine::Schema<RenameIntent>& Describe() {
    static const auto schema = engine::Schema<RenameIntent>("RenameIntent")
                                   .Field("oldFolder", &RenameIntent::oldFolder)
                                   .Field("newFolder", &RenameIntent::newFolder)
                                   .Field("pending", &RenameIntent::pending)
                                   .Field("pack", &RenameIntent::pack);
    return schema;
  }
};

std::string WorkingName(const std::string& folder) { return folder + PackPaths::WorkingDatabaseSuffix(); }

void RemoveFileQuietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

// Undoes the steps b-d of a renamed pack's update that were done, in reverse order; the old
// folders, the old working database and the installed record are as before it. Each step is
// taken only when its result is there, so the same code rolls back a failure and a kill.
void RollBackRename(const Layout& from, const Layout& to, const std::string& pending) {
  std::error_code ec;
  const fs::path movedDatabases = to.userTree / PackPaths::DatabaseFolderName();
  const bool treeMoved =
      fs::exists(movedDatabases / WorkingName(from.folderName), ec) && !fs::exists(from.userTree, ec);
  if (treeMoved) {
    // The merged database (never the user's own, which keeps its old name) goes first.
    RemoveFileQuietly(movedDatabases / WorkingName(to.folderName));
    RemoveFileQuietly(movedDatabases / pending);
    fs::rename(to.userTree, from.userTree, ec);
    if (ec) engine::Debug::LogWarning("The user's data could not move back to " + from.userTree.string());
  }
  RemoveFileQuietly(from.userTree / PackPaths::DatabaseFolderName() / pending);
  if (fs::is_directory(from.folder, ec) && fs::exists(to.folder, ec)) RemoveTree(to.folder);
}

// Step f: what only the old name still had.
void RemoveOldName(const Layout& from, const Layout& to) {
  RemoveFileQuietly(to.userTree / PackPaths::DatabaseFolderName() / WorkingName(from.folderName));
  RemoveTree(from.folder);
  engine::Debug::Log("The pack's folder under its old name was removed: " + from.folder.string());
}

bool IsTemporarySuffix(std::string_view rest) {
  if (rest.empty() || rest.size() > 32) return false;
  return std::all_of(rest.begin(), rest.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

}  // namespace

fs::path SpoolFolder(const fs::path& dataFolder) { return dataFolder / kSpoolFolderName; }
fs::path RenameIntentFile(const fs::path& dataFolder) { return dataFolder / kRenameIntentName; }

bool IsWorkingDatabaseTemporaryName(std::string_view name, std::string_view packFolder) {
  const std::string prefix = std::string(packFolder) + PackPaths::WorkingDatabaseSuffix() + std::string(kPendingSuffix);
  return name.size() > prefix.size() && name.starts_with(prefix) && IsTemporarySuffix(name.substr(prefix.size()));
}

void RecoverInterruptedPackRename(const fs::path& dataFolder) {
  const fs::path file = RenameIntentFile(dataFolder);
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(file, ec))) return;
  const auto text = engine::File::ReadAllText(file.string());
  RenameIntent intent;
  try {
    if (!text) throw engine::JsonError("unreadable");
    intent = engine::JsonUtility::FromJson<RenameIntent>(*text);
  } catch (const engine::JsonError& e) {
    engine::Debug::LogWarning("An interrupted pack update's notes cannot be read; nothing is changed: " +
                              std::string(e.what()));
    return;
  }
  const auto newFolder = PackFolderName(intent.pack);
  if (!newFolder || *newFolder != intent.newFolder || !engine::Path::IsPlainFileName(intent.oldFolder) ||
      !intent.oldFolder.starts_with(kPackFolderPrefix) ||
      !IsWorkingDatabaseTemporaryName(intent.pending, intent.newFolder)) {
    engine::Debug::LogWarning("An interrupted pack update's notes name no pack folders; nothing is changed");
    return;
  }
  const Layout from(dataFolder, intent.oldFolder);
  const Layout to(dataFolder, intent.newFolder);
  const auto stored = StoredInstalledRecord(intent.pack);
  const bool committed = stored && PackFolderName(*stored) == intent.newFolder;
  if (committed) {
    RemoveOldName(from, to);
    engine::Debug::Log("An interrupted update of a renamed pack was completed: " + to.folder.string());
  } else {
    RollBackRename(from, to, intent.pending);
    engine::Debug::Log("An interrupted update of a renamed pack was undone: " + from.folder.string());
  }
  RemoveFileQuietly(file);
}

PackInstallResult InstallPackArchive(const PackInstallRequest& request, const fs::path& archivePath) {
  const ArchiveFile archive(archivePath);
  const auto folderName = PackFolderName(request.pack);
  if (!folderName)
    return Failed(PackInstallError::Refused, "the pack's name or identifier does not form a folder name");
  const fs::path data = engine::Application::persistentDataPath();
  const Layout target(data, *folderName);

  // The working database to merge: the pack's own, or the one under the installed record's folder
  // name when the service renamed the pack; that user-data tree then moves to the new name.
  std::optional<Layout> renamed;
  if (request.installed) {
    const auto installedName = PackFolderName(*request.installed);
    if (installedName && *installedName != *folderName) renamed.emplace(data, *installedName);
  }
  std::error_code ec;
  std::optional<fs::path> working;
  if (fs::exists(target.workingDatabase, ec)) {
    working = target.workingDatabase;
    renamed.reset();  // the new name already has the user's data; the old folders are left alone
  } else if (renamed && fs::exists(renamed->workingDatabase, ec)) {
    working = renamed->workingDatabase;
    if (fs::exists(target.userTree, ec)) {
      return Failed(PackInstallError::NotReplaced, "the user data of the pack's old name cannot move to " +
                                                       target.userTree.string() + ": that folder exists");
    }
  } else {
    renamed.reset();
  }
  if (working && (request.workManager == nullptr || request.userManager == nullptr)) {
    return Failed(PackInstallError::MergeFailed, "the merge has no database connections");
  }

  // 1-2: staged and checked. A staging folder left by an interrupted installation is never a pack.
  RemoveTree(target.staging);
  const auto extracted = engine::ZipArchive::ExtractToDirectory(archivePath, target.staging, ExtractLimits());
  if (!extracted) {
    RemoveTree(target.staging);
    return Failed(extracted.tooLarge ? PackInstallError::TooLarge : PackInstallError::BadArchive, extracted.error);
  }
  if (const std::string bad = CheckPackDatabase(target.StagedDatabase()); !bad.empty()) {
    RemoveTree(target.staging);
    return Failed(PackInstallError::BadPackDatabase, bad);
  }
  ReportPackInstallStep(PackInstallStep::Staged);

  // 3: the new working database, under the write lock of the old one until it is renamed.
  UserDatabaseMerge merge;
  fs::path pending;  // the merged database, beside the working database it replaces
  if (working) {
    const MergeFiles files{target.StagedDatabase().string(), target.StagedWorkCopy().string(), working->string(),
                           target.workingDatabase.string()};
    if (!merge.Prepare(files, *request.workManager, *request.userManager)) {
      RemoveTree(target.staging);
      return Failed(PackInstallError::MergeFailed, merge.error());
    }
    pending = working->parent_path() /
              (target.workingDatabase.filename().string() + std::string(kPendingSuffix) + UniquePart());
    fs::rename(target.StagedWorkCopy(), pending, ec);
    if (ec) {
      merge.Abandon();
      RemoveTree(target.staging);
      return Failed(PackInstallError::NotReplaced, "the merged working database cannot be set aside: " + ec.message());
    }
    ReleaseDataManagerConnection(working->string());
  }
  const auto dropPending = [&] {
    merge.Abandon();
    if (!pending.empty()) fs::remove(pending, ec);
  };

  // a: a renamed pack's intent, before its first rename.
  const fs::path intentFile = RenameIntentFile(data);
  if (renamed) {
    const RenameIntent intent{renamed->folderName, target.folderName, pending.filename().string(), request.pack};
    if (const auto written = engine::AtomicFile::Write(intentFile.string(), engine::JsonUtility::ToJson(intent));
        !written) {
      RemoveTree(target.staging);
      dropPending();
      return Failed(PackInstallError::NotReplaced, "the update of the renamed pack cannot begin: " + written.error);
    }
    ReportPackInstallStep(PackInstallStep::IntentWritten);
  }
  // Undoes a renamed pack's steps after a failure; the merge is abandoned first.
  const auto rollBack = [&](PackInstallError kind, std::string error) {
    dropPending();
    RemoveTree(target.staging);
    if (renamed) {
      RollBackRename(*renamed, target, pending.filename().string());
      RemoveFileQuietly(intentFile);
    }
    return Failed(kind, std::move(error));
  };

  // 4 (b): the pack folder.
  if (const auto error = SwapIn(target.staging, target.folder, target.retired)) {
    return rollBack(PackInstallError::NotReplaced, "the pack folder could not be replaced: " + error.message());
  }
  engine::Debug::Log("Pack folder installed: " + target.folder.string());
  ReportPackInstallStep(PackInstallStep::Swapped);
  if (!working) {
    ReportPackInstallStep(PackInstallStep::Finished);
    return PackInstallResult::Ok();
  }

  // c: the user-data tree under the new name.
  if (renamed) {
    fs::rename(renamed->userTree, target.userTree, ec);
    if (ec) {
      return rollBack(PackInstallError::NotReplaced,
                      "the user data could not move to the pack's new name: " + ec.message());
    }
    pending = target.userTree / PackPaths::DatabaseFolderName() / pending.filename();
    engine::Debug::Log("The user's data moved to the pack's new name: " + target.userTree.string());
    ReportPackInstallStep(PackInstallStep::UserDataMoved);
  }
  // 5 (d): the working database.
  if (!merge.Finish(pending.string())) return rollBack(PackInstallError::NotReplaced, merge.error());
  ReportPackInstallStep(PackInstallStep::WorkingDatabaseReplaced);
  if (renamed) {
    // e, the commit point, then f.
    if (!SaveInstalledRecord(request.pack)) {
      return rollBack(PackInstallError::NotReplaced,
                      "the list of installed packs could not be saved; the pack keeps its old name");
    }
    ReportPackInstallStep(PackInstallStep::RecordSaved);
    RemoveOldName(*renamed, target);
    RemoveFileQuietly(intentFile);
  }
  engine::Debug::Log(std::string(kPackReadyLogPrefix) + request.pack.name.value_or("") +
                     " (the user's data were merged)");
  ReportPackInstallStep(PackInstallStep::Finished);
  return PackInstallResult::Ok();
}

}  // namespace wp
