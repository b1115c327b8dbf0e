// A reinstall from the pack web service killed at any moment, end to end: download, installation,
// merge and a fresh load. (What the user's content becomes across an update is the table of
// PackUpdateTest.)

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "content/data/DataManager.h"
#include "content/data/PackPaths.h"
#include "content/packs/ContentApiClient.h"
#include "content/packs/CrashLeftovers.h"
#include "content/packs/PackInstall.h"
#include "content/packs/UserDatabaseMerge.h"
#include "content/root/RootBuilder.h"
#include "engine/archive/ZipArchive.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/dbkit/DbManager.h"
#include "engine/io/Application.h"
#include "engine/io/Settings.h"
#include "engine/net/WebRequest.h"
#include "engine/text/Culture.h"
#include "tests/content/packs/InstallerFixture.h"
#include "tests/content/packs/PackTestSupport.h"
#include "tests/support/content/PackGenerator.h"
#include "tests/support/content/ScratchFolders.h"
#include "tests/support/engine/core/Harness.h"
#include "tests/tools/TestServers.h"

using namespace engine;
using namespace wp;
namespace fs = std::filesystem;

namespace {

class PackReinstallTest : public packtest::InstallerFixture {
 protected:
  void SetUp() override {
    InstallerFixture::SetUp();
    if (HasFatalFailure()) return;
    pack.name = "Demo";
    pack.idText = "demo";
  }

  // Generates revision words-long of the pack in a build folder and serves its archive; bulk bytes
  // of stored data make the transfer and the extraction take a while.
  void Publish(int words, std::size_t bulkBytes = 0) {
    testing_servers::ScratchFolder build;
    testdata::PackSpec spec;
    spec.folderName = "pack_Demo_demo";
    spec.words = words;
    spec.pictures = testdata::FileMode::Shared;
    spec.videos = testdata::FileMode::NamesOnly;
    if (bulkBytes > 0) spec.pictures = testdata::FileMode::PerRecord;
    testdata::GeneratePack(build.path().string(), spec);
    if (bulkBytes > 0) {
      testing_servers::WriteFile(build.path() / spec.folderName / "media" / "bulk.bin",
                                 testing_servers::RandomBytes(bulkBytes, static_cast<unsigned>(words)));
    }
    ZipWriter writer;
    ASSERT_TRUE(writer.AddFolderTree(build.path() / spec.folderName, {},
                                     bulkBytes > 0 ? ZipCompression::Store : ZipCompression::Deflate));
    ASSERT_TRUE(writer.Save(serverRoot.path() / "demo.zip"));
  }

  bool Install() {
    int calls = 0;
    bool result = false;
    // As the pack manager runs it: the installed record goes along, the merge runs inside.
    PackInstallContext context{installed, work, user};
    client->StartCoroutine(client->PackDownloadRoutine(
        pack, {},
        [&](const PackInstallResult& outcome) {
          ++calls;
          result = outcome.ok;
          if (result) installed = pack;
        },
        context));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (calls == 0 && std::chrono::steady_clock::now() < end) {
      WebRequest::PollAll();
      h.Step();
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    EXPECT_EQ(calls, 1);
    return result;
  }

  void Load() {
    PackPaths::Instance()->activePackFolder = "pack_Demo_demo";
    data().InstallDatabase((fs::path(folders.dataPath()) / "pack_Demo_demo/database/pack_Demo_demo.db").string());
    ASSERT_TRUE(data().IsReady()) << h.log.Dump();
  }

  PackInfo pack;
  std::optional<PackInfo> installed;  // the installed record, as the pack manager keeps it
};

// Every file below folder with its contents, less the merge's work copy (scratch that the next
// merge overwrites).
std::map<std::string, std::string> Tree(const fs::path& folder) {
  std::map<std::string, std::string> files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().filename().string().find("_user.db") != std::string::npos) continue;
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), folder).string()] = testing_servers::ReadFile(entry.path());
  }
  return files;
}

std::string InstalledVersion(const fs::path& prefsFile) {
  const auto prefs = nlohmann::json::parse(testing_servers::ReadFile(prefsFile), nullptr, false);
  if (prefs.is_discarded()) return "damaged preferences";
  const auto list = nlohmann::json::parse(prefs.value("installedPacks", std::string()), nullptr, false);
  if (list.is_discarded() || !list.contains("packs") || list["packs"].size() != 1) return "damaged list";
  return list["packs"][0].value("versionText", std::string("?"));
}

// A child process installs the second revision and is killed at several moments; after each kill
// the pack folder, the working database and the installed list are each whole: old or new.
TEST_F(PackReinstallTest, KilledMidInstallationLeavesOldOrNew) {
  if (!packtest::kForkedChildrenAreTraced) GTEST_SKIP() << "a forked child that starts threads";
  const fs::path dataFolder = folders.dataPath();
  const fs::path folder = dataFolder / "pack_Demo_demo";
  const fs::path working = dataFolder / "userdata/pack_Demo_demo/database/pack_Demo_demo_user.db";
  const fs::path prefsFile = fs::path(Application::configPath()) / "prefs.json";
  Publish(40, 8u << 20);
  pack.versionText = "1";
  ASSERT_TRUE(Install());
  Load();
  auto word = std::make_shared<WordEntry>();
  word->text = "gato";
  data().AddWord(word);
  DataManager::Instance()->dbManager.Get()->Release();
  ASSERT_TRUE(SaveInstalledPacks(PackList{{pack}}));
  const auto oldTree = Tree(folder);
  const auto oldWorking = testing_servers::ReadFile(working);

  // Snapshot of the old state, restored before each child.
  testing_servers::ScratchFolder saved;
  fs::copy(dataFolder, saved.path() / "data", fs::copy_options::recursive);
  fs::copy_file(prefsFile, saved.path() / "prefs.json");
  const auto restore = [&] {
    fs::remove_all(dataFolder);
    fs::copy(saved.path() / "data", dataFolder, fs::copy_options::recursive);
    fs::copy_file(saved.path() / "prefs.json", prefsFile, fs::copy_options::overwrite_existing);
  };

  Publish(60, 12u << 20);
  // step: where the child kills itself; nullopt: only the parent's kill stops it.
  const auto runChild = [&](std::optional<PackInstallStep> step = std::nullopt) {
    const pid_t child = ::fork();
    if (child == 0) {
      if (step) {
        SetPackInstallObserverForTests([at = *step](PackInstallStep now) {
          if (now == at) ::raise(SIGKILL);
        });
      }
      pack.versionText = "2";
      bool ok = Install();
      if (ok) {
        PackList list{{pack}};
        ok = SaveInstalledPacks(list);
      }
      ::_exit(ok ? 0 : 1);
    }
    return child;
  };

  // A full run gives the new state and the time the kills are spread over.
  const auto start = std::chrono::steady_clock::now();
  pid_t child = runChild();
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const auto full = std::chrono::steady_clock::now() - start;
  const auto newTree = Tree(folder);
  const auto newWorking = testing_servers::ReadFile(working);
  ASSERT_NE(newTree, oldTree);
  ASSERT_NE(newWorking, oldWorking);
  EXPECT_EQ(InstalledVersion(prefsFile), "2");

  // After a kill, the next start removes the leftovers: none of their forms remains anywhere.
  const auto restart = [&] {
    (void)RemoveCrashLeftovers(dataFolder, Application::configPath());
    for (const auto& entry : fs::recursive_directory_iterator(dataFolder)) {
      if (entry.path().parent_path() == SpoolFolder(dataFolder)) continue;  // kept to be resumed
      EXPECT_FALSE(IsCrashLeftover(entry.path(), dataFolder, Application::configPath())) << entry.path();
    }
    for (const auto& entry : fs::directory_iterator(Application::configPath())) {
      EXPECT_FALSE(entry.path().filename().string().starts_with("prefs.json.tmp-")) << entry.path();
    }
  };

  // Kills spread over a full run, then kills at the installation's own steps: during the merge,
  // after it, and around the swap.
  struct Kill {
    std::string label;
    int eighths;  // of a full run, when step is not set
    std::optional<PackInstallStep> step;
  };
  std::vector<Kill> kills;
  for (int moment = 1; moment <= 7; ++moment)
    kills.push_back({std::to_string(moment) + "/8 of a full run", moment, {}});
  kills.push_back({"the pack staged", 0, PackInstallStep::Staged});
  kills.push_back({"during the merge", 0, PackInstallStep::Merging});
  kills.push_back({"the merge done", 0, PackInstallStep::Merged});
  kills.push_back({"at the swap", 0, PackInstallStep::Swapped});
  kills.push_back({"before the record is saved", 0, PackInstallStep::Finished});
  for (const Kill& kill : kills) {
    SCOPED_TRACE("kill at " + kill.label);
    restore();
    child = runChild(kill.step);
    if (kill.step) {
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the step was never reached";
    } else {
      std::this_thread::sleep_for(full * kill.eighths / 8);
      ::kill(child, SIGKILL);
      ASSERT_EQ(::waitpid(child, &status, 0), child);
    }
    restart();
    const auto tree = Tree(folder);
    EXPECT_TRUE(tree == oldTree || tree == newTree) << tree.size() << " files";
    const auto bytes = testing_servers::ReadFile(working);
    EXPECT_TRUE(bytes == oldWorking || bytes == newWorking);
    const auto version = InstalledVersion(prefsFile);
    EXPECT_TRUE(version == "1" || version == "2") << version;
    // The list names the new revision only once the folder and the database are new.
    if (version == "2") {
      EXPECT_TRUE(tree == newTree && bytes == newWorking);
    }
  }

  // After the last kill a new installation goes through and leaves nothing behind.
  pack.versionText = "2";
  ASSERT_TRUE(Install()) << h.log.Dump();
  EXPECT_EQ(Tree(folder), newTree);
  for (const auto& entry : fs::directory_iterator(dataFolder)) {
    const auto name = entry.path().filename().string();
    EXPECT_TRUE(name == "pack_Demo_demo" || name == "userdata" || entry.path() == SpoolFolder(dataFolder)) << name;
  }
}

}  // namespace
