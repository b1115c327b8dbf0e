#pragma once
// What an interrupted run (a kill, a power cut) leaves in the application's folders, removed at the
// next start before anything is loaded. Only these names are touched, and only inside the given
// folders (links are never followed):
//
//   anywhere below the data folder   *_user.db.tmp-*, *_user.db.part   a working database being written
//                                    prefs.json.tmp-*                  preferences being written
//   at the data folder's top level   .staging-*                        a pack being extracted
//                                    *.part                            a download being spooled
//                                    *.zip                             a downloaded archive not yet installed
//   at the configuration folder's    prefs.json.tmp-*                  where the preferences are written
//   top level
//
// A pack folder an installation set aside (.retired-<pack>) whose pack folder is missing is put
// back instead.

#include <filesystem>
#include <string_view>

namespace wp {

// Whether name is one of the forms above; atTop: the entry lies at the data folder's top level.
bool IsCrashLeftoverName(std::string_view name, bool atTop);

// Removes every leftover, logging each one; returns how many were removed. A folder that is
// missing is skipped.
int RemoveCrashLeftovers(const std::filesystem::path& dataFolder, const std::filesystem::path& configFolder);

}  // namespace wp
