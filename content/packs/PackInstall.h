#pragma once
// Installation of a downloaded pack archive into the persistent data folder P, with the merge of
// the user's data, in an order that never loses the installed pack or the user's work:
//
//   1. the archive is extracted into P/.staging-<pack> (bounded: the entries' declared sizes must
//      fit the limit setting and the free space of P's file system, less a margin)
//   2. the staged pack database must open and hold every pack table
//   3. when the pack has a working database (under its folder name, or under the folder name of
//      the installed record with the same identifier when the service renamed the pack), the
//      merge builds the new working database from the staged pack database; it holds the working
//      database's write lock from its first read until step 5
//   4. the staged folder replaces the pack folder (an exchange of the two folders)
//   5. the merged working database is renamed into place
//
// The staged pack database must also pass SQLite's quick check (every page of every table), so a
// revision damaged in a table the merge never reads is refused before anything is replaced.
//
// A failure in steps 1-3 leaves the pack folder, the user-data tree and the working database as
// they were; the installed record is the caller's and is changed by it only after a success. The
// steps 4 and 5 are renames, each whole. The archive file is deleted in every case.
//
// A renamed pack (same identifier, new name) moves through more steps, each reversible until the
// installed record names the new pack, which is the commit point:
//   a. an intent file (P/.wordpacks-rename.json, written whole) names both folder names, the
//      merged database's temporary name and the new record
//   b. the staged folder becomes the pack folder under the new name
//   c. the user-data tree moves to the new name (the old working database goes along unchanged)
//   d. the merged database is renamed to the working database of the new name
//   e. the installed record is replaced by the new one and saved (the commit point)
//   f. the old working database and the old name's pack folder are removed, then the intent file
// A failure at any step before e, e included, undoes the steps done (a failed save of the record
// leaves the old record and the old folders). A kill at any step is finished by
// RecoverInterruptedPackRename at the next start: rolled forward when the saved record names the
// new pack, rolled back otherwise; either way the user's work is in the pack the record names.
//
// Synchronous; its cost is that of inflating and writing every entry plus the merge.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "content/packs/PackInfo.h"

namespace engine {
class DbManager;
}

namespace wp {

// What went wrong, for the screen to name; the text says it in full for the log.
enum class PackInstallError {
  None,
  Busy,             // the same pack (or one of the same name) is being installed already
  Refused,          // the pack's name or identifier does not form a folder name
  Download,         // the transfer failed
  Stalled,          // the service stopped sending for longer than the stall timeout
  TooLarge,         // the archive would expand beyond the limit or the free disk space
  BadArchive,       // damaged, or an entry would leave its folder
  BadPackDatabase,  // the archive holds no usable pack database
  MergeFailed,      // the user's data could not be carried into the new revision
  NotReplaced,      // the folders could not be swapped or renamed
};

// The outcome of an installation: ok, or the reason (for the log and the user).
struct [[nodiscard]] PackInstallResult {
  bool ok = false;
  std::string error;
  PackInstallError kind = PackInstallError::None;

  static PackInstallResult Ok() { return {true, {}, PackInstallError::None}; }
  static PackInstallResult Failed(PackInstallError kind, std::string error) { return {false, std::move(error), kind}; }
  explicit operator bool() const { return ok; }
};

// The setting that bounds what one archive may expand to, its default, and the disk space an
// installation always leaves free.
inline constexpr const char* kMaxExpandedBytesSetting = "PackInstall.maxExpandedMiB";
inline constexpr int kDefaultMaxExpandedMiB = 8 * 1024;
inline constexpr std::uint64_t kKeepFreeBytes = 64ull * 1024 * 1024;

struct PackInstallRequest {
  PackInfo pack;
  // The installed record with the same identifier, when there is one (an update or a rename).
  std::optional<PackInfo> installed;
  // The merge's connections to the work copy and to the working database. Needed only when the
  // pack has a working database; without them such an installation fails.
  engine::DbManager* workManager = nullptr;
  engine::DbManager* userManager = nullptr;
};

PackInstallResult InstallPackArchive(const PackInstallRequest& request, const std::filesystem::path& archivePath);
// A pack without working database and without an installed record (a first installation).
PackInstallResult InstallPackArchive(const PackInfo& pack, const std::filesystem::path& archivePath);

// The moments of an installation, in order, reported to an observer that tests set (the kill tests
// stop the process at each of them). Merging comes in the middle of the merge's statements.
// The renamed pack's steps come between Swapped and Finished.
enum class PackInstallStep {
  Staged,
  Merging,
  Merged,
  IntentWritten,
  Swapped,
  UserDataMoved,
  WorkingDatabaseReplaced,
  RecordSaved,
  Finished
};
void SetPackInstallObserverForTests(std::function<void(PackInstallStep)> observer);
void ReportPackInstallStep(PackInstallStep step);

// The names of staging folders beside the pack folders (never a pack folder: those start with the
// folder-name prefix), and of an old pack folder set aside while the file system cannot exchange
// two folders in one step.
inline constexpr std::string_view kStagingPrefix = ".staging-";
inline constexpr std::string_view kRetiredPrefix = ".retired-";

// The application's own folder for downloads, in the persistent data folder: an archive arrives
// there as <percent-encoded idText>-<revision>.zip.part and is renamed to .zip once complete.
std::filesystem::path SpoolFolder(const std::filesystem::path& dataFolder);
// The intent file of a renamed pack's update, in the persistent data folder.
std::filesystem::path RenameIntentFile(const std::filesystem::path& dataFolder);

// Whether name is one the writers of a working database give their temporary files beside the
// working database <packFolder><working-db suffix>: that name, ".tmp-", then letters, digits and
// '-' (the merged database waiting for its rename, or a first copy of the pack database).
bool IsWorkingDatabaseTemporaryName(std::string_view name, std::string_view packFolder);

// Finishes a renamed pack's update that a kill interrupted (see the top of this file), before
// anything is loaded. Reads the installed list from the preferences; may save it. Nothing to do
// without an intent file. Logs what it did.
void RecoverInterruptedPackRename(const std::filesystem::path& dataFolder);

}  // namespace wp
