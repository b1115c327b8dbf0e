// A pack manifest's bytes through the pack builder, over a source folder with a few media files:
// the build succeeds or fails with a reason; it never crashes, never writes outside its output
// folder, and a pack it builds has the archive its list entry describes (size and SHA-256).

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/io/Files.h"
#include "engine/net/FileDownload.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tools/pack/PackBuilder.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::QuietLog();
  static const fuzzing::ProcessFolder scratch("wordpacks-fuzz-manifest");
  static const fs::path root = [] {
    const fs::path folder = scratch.path();
    for (const char* file : {"root/list.png", "root/home.png", "letters/a.png", "cat.png", "clip.mp4", "w/ala.png",
                             "w/ala.mp4", "g/m1.png", "g/m1.mp4"}) {
      fs::create_directories((folder / "src" / file).parent_path());
      const std::string bytes = std::string("bytes of ") + file;
      fuzzing::WriteBytes(folder / "src" / file, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    return folder;
  }();
  fs::remove_all(root / "out");
  fuzzing::WriteBytes(root / "src" / "manifest.json", data, size);

  tools::PackBuildOptions options;
  options.manifest = root / "src" / "manifest.json";
  options.outputFolder = root / "out";
  options.listFile = root / "out" / "packs.json";
  const tools::PackBuildResult result = tools::BuildPack(options);
  fuzzing::Require(result.ok || !result.error.empty(), "a failed build says why");
  // Only the output folder and the source folder exist below the scratch root.
  for (const auto& entry : fs::directory_iterator(root)) {
    const auto name = entry.path().filename();
    fuzzing::Require(name == "src" || name == "out", "nothing is written beside the output folder");
  }
  if (result.ok) {
    std::error_code ec;
    fuzzing::Require(static_cast<std::int64_t>(fs::file_size(result.archive, ec)) == result.entry.sizeBytes,
                     "the entry's size is the archive's");
    fuzzing::Require(result.entry.sha256 == engine::FileSha256(result.archive), "the entry's SHA-256 is the archive's");
    const auto relative = fs::relative(result.archive, fs::canonical(root / "out"), ec);
    fuzzing::Require(!ec && !relative.empty() && *relative.begin() != "..", "the archive lies in the output folder");
  }
  return 0;
}
