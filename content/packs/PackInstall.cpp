#include "content/packs/PackInstall.h"

#include <fcntl.h>
#include <sqlite3.h>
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

// Puts staging in the place of folder. With an existing folder both are exchanged in one step, so
// at every moment either the old or the new folder is in place; the old one ends up at staging,
// added to leftovers. Where the file system cannot exchange, the old folder is moved aside first
// and put back when the second rename fails.
std::error_code SwapIn(const fs::path& staging, const fs::path& folder, const fs::path& retired,
                       std::vector<fs::path>& leftovers) {
  std::error_code error;
  if (!fs::exists(folder, error)) {
    fs::rename(staging, folder, error);
    return error;
  }
  if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE) == 0) {
    leftovers.push_back(staging);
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

// SQLite's quick check of file; nullopt when stop was set while it ran. Read-only; the stop is
// looked at every few thousand virtual-machine steps.
std::optional<std::string> QuickCheck(const fs::path& file, const std::atomic<bool>& stop) {
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
  if (opened != SQLITE_OK) return std::string(raw != nullptr ? sqlite3_errmsg(raw) : "cannot be opened");
  sqlite3_progress_handler(
      raw, 4096,
      [](void* flag) -> int { return static_cast<const std::atomic<bool>*>(flag)->load(std::memory_order_relaxed); },
      const_cast<std::atomic<bool>*>(&stop));
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(raw, kQuickCheck.data(), static_cast<int>(kQuickCheck.size()), &statement, nullptr) !=
      SQLITE_OK) {
    return std::string(sqlite3_errmsg(raw));
  }
  const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> owned(statement, &sqlite3_finalize);
  std::vector<std::string> lines;
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(statement, 0);
    lines.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "");
  }
  if (step == SQLITE_INTERRUPT && stop.load()) return std::nullopt;
  if (step != SQLITE_DONE) return std::string(sqlite3_errmsg(raw));  // a page so damaged that the check stops
  if (lines.size() == 1) return lines[0];
  return std::to_string(lines.size()) + " faults";
}

// Empty when the file opens as a database that holds every table of a pack, else the reason;
// nullopt when stopped.
std::optional<std::string> CheckPackDatabase(const fs::path& file, const std::atomic<bool>& stop) {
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
    db.Close();
    const auto verdict = QuickCheck(file, stop);
    if (!verdict) return std::nullopt;
    if (*verdict != "ok") return "the pack database is damaged: " + *verdict;
  } catch (const std::exception& e) {
    return std::string("the pack database cannot be read: ") + e.what();
  }
  return std::string();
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
  return InstallPackArchive(PackInstallRequest{pack, std::nullopt}, archivePath);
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

// Step f: what only the old name still had. With leftovers, the old pack folder only moves to its
// staging name and is added there, for a later Tidy.
void RemoveOldName(const Layout& from, const Layout& to, std::vector<fs::path>* leftovers = nullptr) {
  RemoveFileQuietly(to.userTree / PackPaths::DatabaseFolderName() / WorkingName(from.folderName));
  std::error_code ec;
  if (leftovers != nullptr) {
    RemoveTree(from.staging);
    fs::rename(from.folder, from.staging, ec);
    if (!ec) leftovers->push_back(from.staging);
  }
  if (leftovers == nullptr || ec) RemoveTree(from.folder);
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

struct PackInstallation::State {
  PackInstallRequest request;
  fs::path archivePath;
  fs::path data;
  engine::ZipExtractLimits limits;
  std::optional<Layout> target;
  // The installed record's folders when the service renamed the pack and its user data move along.
  std::optional<Layout> renamed;
  std::optional<fs::path> working;  // the working database to merge
  UserDatabaseMerge merge;
  fs::path pending;  // the merged database, beside the working database it replaces
  bool staged = false;
  std::vector<fs::path> leftovers;  // for Tidy
  bool archiveRemoved = false;
};

PackInstallation::PackInstallation(PackInstallRequest request, fs::path archivePath)
    : state_(std::make_unique<State>()) {
  state_->request = std::move(request);
  state_->archivePath = std::move(archivePath);
  state_->data = engine::Application::persistentDataPath();
  state_->limits = ExtractLimits();
}

PackInstallation::~PackInstallation() {
  State& s = *state_;
  if (s.staged) {
    s.merge.Abandon();
    std::error_code ignored;
    if (!s.pending.empty()) fs::remove(s.pending, ignored);
    if (s.target) RemoveTree(s.target->staging);
    engine::Debug::Log("A staged pack installation was abandoned; the installed pack is as it was");
  }
  RemoveArchive();
}

void PackInstallation::RemoveArchive() {
  State& s = *state_;
  if (s.archiveRemoved) return;
  s.archiveRemoved = true;
  std::error_code ignored;
  fs::remove(s.archivePath, ignored);
  engine::Debug::Log("Pack archive deleted");
}

PackInstallResult PackInstallation::Stage(PackInstallProgress& progress) {
  State& s = *state_;
  const auto folderName = PackFolderName(s.request.pack);
  if (!folderName)
    return Failed(PackInstallError::Refused, "the pack's name or identifier does not form a folder name");
  s.target.emplace(s.data, *folderName);
  const Layout& target = *s.target;

  // The working database to merge: the pack's own, or the one under the installed record's folder
  // name when the service renamed the pack; that user-data tree then moves to the new name.
  if (s.request.installed) {
    const auto installedName = PackFolderName(*s.request.installed);
    if (installedName && *installedName != *folderName) s.renamed.emplace(s.data, *installedName);
  }
  std::error_code ec;
  if (fs::exists(target.workingDatabase, ec)) {
    s.working = target.workingDatabase;
    s.renamed.reset();  // the new name already has the user's data; the old folders are left alone
  } else if (s.renamed && fs::exists(s.renamed->workingDatabase, ec)) {
    s.working = s.renamed->workingDatabase;
    if (fs::exists(target.userTree, ec)) {
      return Failed(PackInstallError::NotReplaced, "the user data of the pack's old name cannot move to " +
                                                       target.userTree.string() + ": that folder exists");
    }
  } else {
    s.renamed.reset();
  }
  const auto stopped = [&] {
    RemoveTree(target.staging);
    engine::Debug::Log("The installation of " + target.folderName + " was stopped before anything was replaced");
    return Failed(PackInstallError::Stopped, "the installation was stopped");
  };

  // 1-2: staged and checked. A staging folder left by an interrupted installation is never a pack.
  RemoveTree(target.staging);
  const auto extracted = engine::ZipArchive::ExtractToDirectory(
      s.archivePath, target.staging, s.limits, [&progress](std::uint64_t written, std::uint64_t total) {
        progress.totalBytes.store(total, std::memory_order_relaxed);
        progress.extractedBytes.store(written, std::memory_order_relaxed);
        return !progress.stop.load(std::memory_order_relaxed);
      });
  if (!extracted) {
    if (extracted.stopped) return stopped();
    RemoveTree(target.staging);
    return Failed(extracted.tooLarge ? PackInstallError::TooLarge : PackInstallError::BadArchive, extracted.error);
  }
  const auto bad = CheckPackDatabase(target.StagedDatabase(), progress.stop);
  if (!bad) return stopped();
  if (!bad->empty()) {
    RemoveTree(target.staging);
    return Failed(PackInstallError::BadPackDatabase, *bad);
  }
  ReportPackInstallStep(PackInstallStep::Staged);

  // 3: the new working database, under the write lock of the old one until it is renamed.
  if (s.working) {
    const MergeFiles files{target.StagedDatabase().string(), target.StagedWorkCopy().string(), s.working->string(),
                           target.workingDatabase.string()};
    if (!s.merge.Prepare(files, &progress.stop)) {
      if (s.merge.stopped()) return stopped();
      RemoveTree(target.staging);
      return Failed(PackInstallError::MergeFailed, s.merge.error());
    }
    const fs::path pending = s.working->parent_path() /
                             (target.workingDatabase.filename().string() + std::string(kPendingSuffix) + UniquePart());
    fs::rename(target.StagedWorkCopy(), pending, ec);
    if (ec) {
      s.merge.Abandon();
      RemoveTree(target.staging);
      return Failed(PackInstallError::NotReplaced, "the merged working database cannot be set aside: " + ec.message());
    }
    s.pending = pending;
  }
  s.staged = true;
  return PackInstallResult::Ok();
}

PackInstallResult PackInstallation::Commit() {
  State& s = *state_;
  if (!s.staged || !s.target) return Failed(PackInstallError::NotReplaced, "nothing was staged");
  s.staged = false;  // from here every failure undoes its own steps
  const Layout& target = *s.target;
  const auto& renamed = s.renamed;
  fs::path& pending = s.pending;
  std::error_code ec;
  if (s.working) ReleaseDataManagerConnection(s.working->string());
  const auto dropPending = [&] {
    s.merge.Abandon();
    if (!pending.empty()) fs::remove(pending, ec);
  };

  // a: a renamed pack's intent, before its first rename.
  const fs::path intentFile = RenameIntentFile(s.data);
  if (renamed) {
    const RenameIntent intent{renamed->folderName, target.folderName, pending.filename().string(), s.request.pack};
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
  if (const auto error = SwapIn(target.staging, target.folder, target.retired, s.leftovers)) {
    return rollBack(PackInstallError::NotReplaced, "the pack folder could not be replaced: " + error.message());
  }
  engine::Debug::Log("Pack folder installed: " + target.folder.string());
  ReportPackInstallStep(PackInstallStep::Swapped);
  if (!s.working) {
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
  if (!s.merge.Finish(pending.string())) return rollBack(PackInstallError::NotReplaced, s.merge.error());
  ReportPackInstallStep(PackInstallStep::WorkingDatabaseReplaced);
  if (renamed) {
    // e, the commit point, then f.
    if (!SaveInstalledRecord(s.request.pack)) {
      return rollBack(PackInstallError::NotReplaced,
                      "the list of installed packs could not be saved; the pack keeps its old name");
    }
    ReportPackInstallStep(PackInstallStep::RecordSaved);
    RemoveOldName(*renamed, target, &s.leftovers);
    RemoveFileQuietly(intentFile);
  }
  engine::Debug::Log(std::string(kPackReadyLogPrefix) + s.request.pack.name.value_or("") +
                     " (the user's data were merged)");
  ReportPackInstallStep(PackInstallStep::Finished);
  return PackInstallResult::Ok();
}

void PackInstallation::Tidy(const std::atomic<bool>& stop) {
  RemoveArchive();  // a large file's unlink is not free either
  for (const fs::path& folder : state_->leftovers) {
    std::error_code ec;
    // Entry by entry, children first, so that a stop is heard between two files.
    std::vector<fs::path> entries;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec), end; !ec && it != end;
         it.increment(ec)) {
      entries.push_back(it->path());
    }
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
      if (stop.load(std::memory_order_relaxed)) return;
      fs::remove(*it, ec);
    }
    RemoveTree(folder);
  }
  state_->leftovers.clear();
}

PackInstallResult InstallPackArchive(const PackInstallRequest& request, const fs::path& archivePath) {
  PackInstallation installation(request, archivePath);
  PackInstallProgress progress;
  PackInstallResult result = installation.Stage(progress);
  if (result) result = installation.Commit();
  installation.Tidy(progress.stop);
  return result;
}

}  // namespace wp
