#pragma once
// What an interrupted run (a kill, a power cut) leaves in the application's folders, handled at the
// next start before anything is loaded. Only regular files (never a link, never a folder a user or
// a pack owns) with the names the application's own writers give them, in the places they write
// them, are removed; P is the data folder:
//
//   P/.wordpacks-spool/                   *.zip, *.part older than kSpoolDays  downloads (a younger
//                                                                              one is resumed)
//   P/.staging-pack_*  (a folder)         a pack being extracted; the application's own folder
//   P/userdata/<pack>/database/           <pack>_user.db.tmp-<letters, digits, '-'>, <pack>_user.db.part
//                                                                              a working database being written
//   P/ and the preferences folder         prefs.json.tmp-<six letters or digits>  preferences being written
//
// Before that, a renamed pack's update that was interrupted is completed or undone
// (RecoverInterruptedPackRename). A pack folder an installation set aside (P/.retired-<pack>) is
// put back when its pack folder is missing, and removed when the pack folder is in place.

#include <filesystem>
#include <string_view>

namespace wp {

// Days a download stays in the spool for a later installation to resume or use.
inline constexpr int kSpoolDays = 14;

// Whether path (below dataFolder or in configFolder) is one of the forms above, as a file to
// remove; its age is not looked at.
bool IsCrashLeftover(const std::filesystem::path& path, const std::filesystem::path& dataFolder,
                     const std::filesystem::path& configFolder);

// Handles every leftover, logging each one; returns how many were removed. A folder that is
// missing is skipped.
int RemoveCrashLeftovers(const std::filesystem::path& dataFolder, const std::filesystem::path& configFolder);

}  // namespace wp
