// A pack database's bytes through the data manager's full load, as the pack manager runs it for a
// freshly installed pack: the load completes or fails with a reported error; it never crashes,
// and after a completed load the lookups that screens make first work on what was loaded.

#include <filesystem>
#include <string>

#include "content/data/DataManager.h"
#include "content/data/PackPaths.h"
#include "content/root/RootBuilder.h"
#include "engine/core/SceneManager.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/content/ScratchFolders.h"
#include "tests/support/engine/core/Harness.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::QuietLog();
  static const wp::testdata::ScratchFolders folders;
  const std::string pack = "pack_Fuzz_1";
  const fs::path database = fs::path(folders.dataPath()) / pack / "database" / (pack + ".db");
  fs::remove_all(folders.dataPath());
  fs::create_directories(database.parent_path());
  fuzzing::WriteBytes(database, data, size);

  engine::testkit::Harness h;
  engine::SceneManager::Register("Pack", [] { wp::BuildPersistentRoot(); });
  h.LoadScene("Pack");
  wp::DataManager* manager = wp::DataManager::Instance();
  fuzzing::Require(manager != nullptr && wp::PackPaths::Instance() != nullptr, "the persistent root is built");
  wp::PackPaths::Instance()->activePackFolder = pack;
  try {
    manager->InstallDatabase(database.string());
  } catch (const std::exception&) {
    // A reported failure: what the pack manager shows as a failed load.
  }
  if (manager->IsReady()) {
    (void)manager->GetAllLetters();
    (void)manager->SearchWords(std::string("a"));
    (void)manager->GetRandomWord();
    (void)manager->GetText("title");
  }
  manager->CloseDatabase();
  return 0;
}
