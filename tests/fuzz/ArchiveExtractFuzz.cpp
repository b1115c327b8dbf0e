// Archive extraction into a staging folder, as an installation does: whatever the archive holds,
// nothing appears outside the staging folder, no link is made, and a failed extraction leaves no
// staging folder behind.

#include <filesystem>
#include <string>

#include "engine/archive/ZipArchive.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/content/ScratchFolders.h"

namespace fs = std::filesystem;

namespace {

// Whether path lies at or below folder (both made absolute and normal by the caller).
bool IsBelow(const fs::path& path, const fs::path& folder) {
  const fs::path relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::QuietLog();
  static const wp::testdata::ScratchFolders folders;
  // Three empty levels between the walked folder and the staging folder, so that an entry climbing
  // out with ".." still lands where the walk below looks; beyond it, the scratch root holds only
  // the archive and the application's folders.
  const fs::path root = folders.root();
  const fs::path walked = root / "area";
  const fs::path above = walked / "one" / "two" / "three";
  const fs::path staging = above / "pack.staging";
  const fs::path archive = root / "download.zip";
  fs::create_directories(above);
  fuzzing::WriteBytes(archive, data, size);

  const engine::ZipResult result = engine::ZipArchive::ExtractToDirectory(archive, staging);

  for (const auto& entry : fs::recursive_directory_iterator(walked)) {
    const fs::path& path = entry.path();
    if (path == above || IsBelow(above, path)) continue;  // the levels above the staging folder
    fuzzing::Require(IsBelow(path, staging), "nothing appears outside the staging folder");
    fuzzing::Require(!entry.is_symlink(), "extraction makes no link");
  }
  for (const auto& entry : fs::directory_iterator(root)) {
    const fs::path name = entry.path().filename();
    fuzzing::Require(name == "area" || name == "download.zip" || name == "data" || name == "cache" || name == "config",
                     "nothing appears beside the archive");
  }
  if (!result) fuzzing::Require(!fs::exists(staging), "a failed extraction leaves no staging folder");
  fs::remove_all(walked);
  return 0;
}
