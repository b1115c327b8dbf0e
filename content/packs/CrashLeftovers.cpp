/*
 * Recognises what an interrupted run left behind by its name, its place and its kind on disk, then
 * removes it. RemoveCrashLeftovers drives the work: it settles an interrupted pack rename, scans
 * the data folder, the spool and the packs' database folders, and deletes what it gathered only
 * after those scans. IsCrashLeftover is the one test that the scans share; the spool scan adds an
 * age limit to it. Pack folders set aside are dealt with after that, and a separate preferences
 * folder comes last.
 */
#include "content/packs/CrashLeftovers.h"

#include <chrono>
#include <system_error>
#include <vector>

#include "content/data/PackPaths.h"
#include "content/packs/PackInfo.h"
#include "content/packs/PackInstall.h"
#include "content/packs/PackSpool.h"
#include "engine/io/Log.h"

namespace wp {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kPreferencesTemporary = "prefs.json.tmp-";
constexpr std::string_view kWorkingPartial = ".part";

// Compares plain ASCII ranges, so the locale has no influence. Empty text passes, which is why the
// caller checks the length itself.
bool IsAlphanumeric(std::string_view text) {
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  }
  return true;
}

// The preferences' writer makes prefs.json.tmp-XXXXXX (mkstemp).
bool IsPreferencesTemporary(std::string_view name) {
  // The exact length is tested first, so substr is reached only with the prefix and six more
  // characters present: "prefs.json.tmp-aB3xY9" passes, "prefs.json.tmp-aB3" does not.
  return name.size() == kPreferencesTemporary.size() + 6 && name.starts_with(kPreferencesTemporary) &&
         IsAlphanumeric(name.substr(kPreferencesTemporary.size()));
}

// symlink_status looks at the entry itself and does not follow a link, so a link to a file gives
// false. A missing path or a failed query gives false too.
bool IsRegularFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(fs::symlink_status(path, error));
}

// A link to a folder gives false here as well, which keeps the scans and the recursive removal
// from starting in a folder elsewhere.
bool IsRealFolder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(fs::symlink_status(path, error));
}

bool IsSpooled(std::string_view name) {
  return name.ends_with(kSpoolArchiveSuffix) || name.ends_with(kSpoolPartSuffix) ||
         name.ends_with(kSpoolValidatorSuffix);
}

// The pack folder a working-database folder P/userdata/<pack>/database belongs to, when folder is
// one; empty otherwise.
std::string PackOfDatabaseFolder(const fs::path& folder, const fs::path& dataFolder) {
  if (folder.filename() != PackPaths::DatabaseFolderName()) return {};
  const fs::path pack = folder.parent_path();
  // These comparisons work on the path's text, not on the disk, so folder must be spelled from the
  // same dataFolder. P/userdata/pack_x_1/database gives "pack_x_1"; one level deeper or higher
  // gives an empty text.
  if (pack.parent_path() != dataFolder / PackPaths::UserDataRootName()) return {};
  return pack.filename().string();
}

// The name has to repeat the pack folder it lies in, so in pack_x_1 a partial file named after
// pack_y_2 is kept.
bool IsWorkingDatabaseLeftover(std::string_view name, std::string_view pack) {
  if (!pack.starts_with(kPackFolderPrefix)) return false;
  return IsWorkingDatabaseTemporaryName(name, pack) ||
         name == std::string(pack) + PackPaths::WorkingDatabaseSuffix() + std::string(kWorkingPartial);
}

bool IsStagingFolderName(std::string_view name) {
  return name.starts_with(kStagingPrefix) && name.substr(kStagingPrefix.size()).starts_with(kPackFolderPrefix);
}

// A path that is already gone sets no error and therefore counts as removed.
bool Remove(const fs::path& path, bool folder) {
  std::error_code error;
  if (folder) {
    fs::remove_all(path, error);
  } else {
    fs::remove(path, error);
  }
  if (error) {
    engine::Debug::LogWarning("A leftover of an interrupted run could not be removed: " + path.string() + ": " +
                              error.message());
    return false;
  }
  engine::Debug::Log("Removed a leftover of an interrupted run: " + path.string());
  return true;
}

// Where a file system cannot exchange two folders, an installation moves the old pack folder aside
// before it renames the new one into place; a kill between the two leaves only the old one, which
// is put back. Once the pack folder is in place (a rename is whole) the one set aside is stale.
int TidyRetiredFolders(const fs::path& dataFolder) {
  std::error_code error;
  // Gathered before anything is touched, because the loop below renames and deletes entries of the
  // very folder being listed.
  std::vector<fs::path> retired;
  for (const auto& entry : fs::directory_iterator(dataFolder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(kRetiredPrefix) && name.substr(kRetiredPrefix.size()).starts_with(kPackFolderPrefix) &&
        IsRealFolder(entry.path())) {
      retired.push_back(entry.path());
    }
  }
  int removed = 0;
  for (const auto& path : retired) {
    // Cutting the prefix off gives the pack folder's own name back: ".retired-pack_x_1" belongs to
    // "pack_x_1".
    const fs::path folder = dataFolder / path.filename().string().substr(kRetiredPrefix.size());
    if (IsRealFolder(folder)) {
      removed += Remove(path, true) ? 1 : 0;
      continue;
    }
    // Something that is not a real folder, such as a link, holds the pack's name: neither it nor
    // the folder set aside is changed.
    if (fs::exists(fs::symlink_status(folder, error))) continue;
    fs::rename(path, folder, error);
    if (error) {
      engine::Debug::LogWarning("A pack folder set aside could not be put back: " + path.string() + ": " +
                                error.message());
    } else {
      engine::Debug::Log("A pack folder set aside by an interrupted installation was put back: " + folder.string());
    }
  }
  return removed;
}

}  // namespace

bool IsCrashLeftover(const fs::path& path, const fs::path& dataFolder, const fs::path& configFolder) {
  const std::string name = path.filename().string();
  const fs::path folder = path.parent_path();
  // The staging folder is the one form that is a folder, so it must be tested before the next line
  // turns away everything but regular files.
  if (folder == dataFolder && IsStagingFolderName(name)) return IsRealFolder(path);
  if (!IsRegularFile(path)) return false;
  if (folder == SpoolFolder(dataFolder)) return IsSpooled(name);
  if (folder == dataFolder || folder == configFolder) return IsPreferencesTemporary(name);
  const std::string pack = PackOfDatabaseFolder(folder, dataFolder);
  return !pack.empty() && IsWorkingDatabaseLeftover(name, pack);
}

int RemoveCrashLeftovers(const fs::path& dataFolder, const fs::path& configFolder) {
  std::error_code error;
  int removed = 0;
  if (IsRealFolder(dataFolder)) {
    // First, as it needs the merged database that waits under a temporary name.
    RecoverInterruptedPackRename(dataFolder);

    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dataFolder, error)) {
      if (IsCrashLeftover(entry.path(), dataFolder, configFolder)) found.push_back(entry.path());
    }
    // With kSpoolDays at 14 this lies 336 hours back; a file last written before that moment is
    // stale.
    const auto spoolLimit = fs::file_time_type::clock::now() - std::chrono::hours(24 * kSpoolDays);
    for (const auto& entry : fs::directory_iterator(SpoolFolder(dataFolder), error)) {
      if (!IsCrashLeftover(entry.path(), dataFolder, configFolder)) continue;
      // A validator goes with its part: it ages from the part's last write while the part is there.
      fs::path aging = entry.path();
      if (aging.string().ends_with(kSpoolValidatorSuffix)) {
        fs::path part = aging;
        part.replace_extension();
        if (IsRegularFile(part)) aging = part;
      }
      // A failed last_write_time returns the smallest time, which would pass as stale. The error
      // is tested after the call, so a file of unknown age stays.
      if (fs::last_write_time(aging, error) < spoolLimit && !error) found.push_back(entry.path());
    }
    const fs::path userRoot = dataFolder / PackPaths::UserDataRootName();
    for (const auto& pack : fs::directory_iterator(userRoot, error)) {
      const fs::path databases = pack.path() / PackPaths::DatabaseFolderName();
      // Both levels must be real folders, so a link under the user data root does not lead the
      // scan out of the data folder.
      if (!IsRealFolder(pack.path()) || !IsRealFolder(databases)) continue;
      for (const auto& entry : fs::directory_iterator(databases, error)) {
        if (IsCrashLeftover(entry.path(), dataFolder, configFolder)) found.push_back(entry.path());
      }
    }
    for (const auto& path : found) removed += Remove(path, IsRealFolder(path)) ? 1 : 0;
    removed += TidyRetiredFolders(dataFolder);
  }
  // When both paths are equal, the first scan has already covered the preferences' temporaries. In
  // a separate folder only those regular files can match, hence the plain file removal.
  if (configFolder != dataFolder && IsRealFolder(configFolder)) {
    for (const auto& entry : fs::directory_iterator(configFolder, error)) {
      if (IsCrashLeftover(entry.path(), dataFolder, configFolder)) removed += Remove(entry.path(), false) ? 1 : 0;
    }
  }
  return removed;
}

}  // namespace wp
