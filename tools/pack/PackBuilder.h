#pragma once
// The pack builder: turns a source folder described by a manifest into a pack folder, its ZIP
// archive and its entry in the pack web service's list.
//
// Manifest: docs/pack-format.md describes every member (docs/pack-manifest.schema.json is its JSON
// Schema); PackCheck.h finds its faults, and a build refuses a manifest with any. Every file is
// named relative to the manifest's folder (the source folder); a name that is absolute, has a ".."
// component or resolves outside the folder (through a symbolic link) is refused. Records keep the
// file's own name, so two different sources with the same name in one media folder are refused too.
//
// Output, in the output folder (pack folder name as the application forms it from name and idText):
//
//   <pack folder>/                      what installation extracts: the root pictures, the
//                                       database folder with <pack folder>.db, the media folders
//   packs/<idText>                      the archive of the pack folder's contents, where the
//                                       application asks for it (its default item path)
//   <idText>.json                       the list entry (PackInfo; sizeBytes and sha256 are the
//                                       archive's size and SHA-256)
//
// and, when a list file is given, the entry replaces the one with the same idText in that list or
// is appended to it (other entries and their members kept as written). A new list is the bare JSON
// array the application reads; an existing one keeps its form (the array, or {"packs": [...]}).
//
// Rows are pack content: firstMergeFlag 1, secondMergeFlag 0, isCustom 0. A member's extraNumber
// holds its group's identifier. The merge finds the pack rows a user changed by their identifiers,
// so every row keeps the identifier it had in the previous revision (matched by text or name, see
// StableIds.h): the pack database named by previous, else the one of the same pack already in the
// output folder. New rows, and all rows of a first revision, are numbered in manifest order.
//
// Every output file is replaced only once its successor is complete: the pack folder is built
// beside its old copy and swapped in, the archive and the list are written to temporary files and
// renamed. A failed build leaves the previous outputs as they were.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "content/packs/PackInfo.h"

namespace tools {

struct PackBuildOptions {
  std::filesystem::path manifest;
  std::filesystem::path outputFolder;
  std::optional<std::filesystem::path> listFile;
  // The previous revision's pack database; see above for the default.
  std::optional<std::filesystem::path> previous;
  // A draft: texts the application looks up may be missing (see PackCheck.h, which every build runs).
  bool allowMissingTexts = false;
};

struct [[nodiscard]] PackBuildResult {
  bool ok = false;
  std::string error;  // set when !ok: what failed, naming the manifest member or file; one line per fault
  std::filesystem::path packFolder;
  std::filesystem::path archive;
  std::filesystem::path entryFile;
  // The pack database whose identifiers were kept, when there was one.
  std::optional<std::filesystem::path> previous;
  wp::PackInfo entry;
};

PackBuildResult BuildPack(const PackBuildOptions& options);

// The file a manifest names, as a canonical path inside sourceFolder, or nullopt with error set
// (absolute, "..", outside after resolving links, missing, not a regular file).
std::optional<std::filesystem::path> ResolveSourceFile(const std::filesystem::path& sourceFolder, std::string_view name,
                                                       std::string& error);

// Puts entry into the list file (see above), creating it when missing. False with error set when
// the file is not a pack list or cannot be written; the file is unchanged then.
[[nodiscard]] bool AddToPackList(const std::filesystem::path& listFile, const wp::PackInfo& entry, std::string& error);

std::string PackToolUsage();

}  // namespace tools
