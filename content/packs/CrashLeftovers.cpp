#include "content/packs/CrashLeftovers.h"

#include <system_error>
#include <vector>

#include "content/packs/PackInstall.h"
#include "engine/io/Log.h"

namespace wp {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kWorkingTemporary = "_user.db.tmp-";
constexpr std::string_view kWorkingPartial = "_user.db.part";
constexpr std::string_view kPreferencesTemporary = "prefs.json.tmp-";

bool Contains(std::string_view name, std::string_view part) { return name.find(part) != std::string_view::npos; }

bool IsAnywhereLeftover(std::string_view name) {
  return Contains(name, kWorkingTemporary) || name.ends_with(kWorkingPartial) ||
         name.starts_with(kPreferencesTemporary);
}

bool Remove(const fs::path& path) {
  std::error_code error;
  fs::remove_all(path, error);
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
// is put back.
void RestoreRetiredFolders(const fs::path& dataFolder) {
  std::error_code error;
  if (!fs::is_directory(dataFolder, error)) return;
  std::vector<fs::path> retired;
  for (const auto& entry : fs::directory_iterator(dataFolder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(kRetiredPrefix) && name.size() > kRetiredPrefix.size() && entry.is_directory(error) &&
        !entry.is_symlink(error)) {
      retired.push_back(entry.path());
    }
  }
  for (const auto& path : retired) {
    const fs::path folder = dataFolder / path.filename().string().substr(kRetiredPrefix.size());
    if (fs::exists(fs::symlink_status(folder, error))) continue;
    fs::rename(path, folder, error);
    if (error) {
      engine::Debug::LogWarning("A pack folder set aside could not be put back: " + path.string() + ": " +
                                error.message());
    } else {
      engine::Debug::Log("A pack folder set aside by an interrupted installation was put back: " + folder.string());
    }
  }
}

}  // namespace

bool IsCrashLeftoverName(std::string_view name, bool atTop) {
  if (IsAnywhereLeftover(name)) return true;
  if (!atTop) return false;
  return name.starts_with(kStagingPrefix) || name.ends_with(".part") || name.ends_with(".zip");
}

int RemoveCrashLeftovers(const fs::path& dataFolder, const fs::path& configFolder) {
  std::vector<fs::path> found;
  std::error_code error;
  if (fs::is_directory(dataFolder, error)) {
    // Collected first: removing while iterating would invalidate the walk.
    fs::recursive_directory_iterator walk(dataFolder, fs::directory_options::skip_permission_denied, error);
    for (const fs::recursive_directory_iterator end; !error && walk != end; walk.increment(error)) {
      const bool atTop = walk.depth() == 0;
      const std::string name = walk->path().filename().string();
      // Staging folders and the top-level forms may be folders or files; the others are files.
      if (IsCrashLeftoverName(name, atTop) && (atTop || walk->is_regular_file(error) || walk->is_symlink(error))) {
        found.push_back(walk->path());
        if (walk->is_directory(error) && !walk->is_symlink(error)) walk.disable_recursion_pending();
      }
    }
    if (error) engine::Debug::LogWarning("The data folder could not be searched for leftovers: " + error.message());
  }
  if (fs::is_directory(configFolder, error)) {
    for (const auto& entry : fs::directory_iterator(configFolder, error)) {
      if (entry.path().filename().string().starts_with(kPreferencesTemporary)) found.push_back(entry.path());
    }
  }
  int removed = 0;
  for (const auto& path : found) removed += Remove(path) ? 1 : 0;
  RestoreRetiredFolders(dataFolder);
  return removed;
}

}  // namespace wp
