#include "content/packs/PackInstall.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <system_error>

#include "content/data/PackPaths.h"
#include "content/packs/UserDatabaseMerge.h"
#include "content/records/ContentRecords.h"
#include "engine/archive/ZipArchive.h"
#include "engine/dbkit/SqliteConnection.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/io/Settings.h"

namespace wp {
namespace fs = std::filesystem;
namespace {

// The merged working database waits under this suffix (plus a unique part) beside its target.
constexpr std::string_view kPendingSuffix = ".tmp-";

constexpr std::string_view kTableNames = "SELECT name FROM sqlite_master WHERE type = 'table'";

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

  // 4: the pack folder.
  if (const auto error = SwapIn(target.staging, target.folder, target.retired)) {
    RemoveTree(target.staging);
    dropPending();
    return Failed(PackInstallError::NotReplaced, "the pack folder could not be replaced: " + error.message());
  }
  engine::Debug::Log("Pack folder installed: " + target.folder.string());
  ReportPackInstallStep(PackInstallStep::Swapped);
  if (!working) {
    ReportPackInstallStep(PackInstallStep::Finished);
    return PackInstallResult::Ok();
  }

  // 5: the user-data tree under the new name, then the working database.
  if (renamed) {
    fs::rename(renamed->userTree, target.userTree, ec);
    if (ec) {
      dropPending();
      return Failed(PackInstallError::NotReplaced,
                    "the user data could not move to the pack's new name: " + ec.message());
    }
    pending = target.userTree / PackPaths::DatabaseFolderName() / pending.filename();
    engine::Debug::Log("The user's data moved to the pack's new name: " + target.userTree.string());
  }
  if (!merge.Finish(pending.string())) return Failed(PackInstallError::NotReplaced, merge.error());
  if (renamed) {
    fs::remove(target.userTree / PackPaths::DatabaseFolderName() / renamed->workingDatabase.filename(), ec);
    RemoveTree(renamed->folder);
    engine::Debug::Log("The pack's folder under its old name was removed: " + renamed->folder.string());
  }
  engine::Debug::Log(std::string(kPackReadyLogPrefix) + request.pack.name.value_or("") +
                     " (the user's data were merged)");
  ReportPackInstallStep(PackInstallStep::Finished);
  return PackInstallResult::Ok();
}

}  // namespace wp
