#pragma once
// The download spool: <persistent data>/.wordpacks-spool/ (SpoolFolder in PackInstall.h). One pack
// revision's download is
//
//   <percent-encoded idText>-<percent-encoded versionText>.zip.part        while it arrives; kept
//                                                                          after an interruption so
//                                                                          that the next installation
//                                                                          of that revision resumes it
//   <same>.zip.part.validator                                              the ETag (or Last-Modified)
//                                                                          of the part's bytes, sent as
//                                                                          If-Range when resuming
//   <same>.zip                                                             complete and checked, until
//                                                                          it is extracted
//
// The names hold only unreserved characters and %XX escapes, so no identifier forms a path.

#include <filesystem>
#include <optional>
#include <string>

#include "content/packs/PackInfo.h"

namespace wp {

inline constexpr std::string_view kSpoolFolderName = ".wordpacks-spool";
inline constexpr std::string_view kSpoolPartSuffix = ".zip.part";
inline constexpr std::string_view kSpoolValidatorSuffix = ".zip.part.validator";
inline constexpr std::string_view kSpoolArchiveSuffix = ".zip";

struct SpoolPaths {
  std::filesystem::path part;
  std::filesystem::path validator;
  std::filesystem::path archive;
};

// The spool files of pack's revision below dataFolder; nullopt when the pack has no identifier.
std::optional<SpoolPaths> PackSpoolPaths(const std::filesystem::path& dataFolder, const PackInfo& pack);

}  // namespace wp
