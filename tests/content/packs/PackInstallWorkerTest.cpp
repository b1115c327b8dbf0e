// The installation's worker thread, end to end from the pack web service on 127.0.0.1: an update
// stopped while the worker runs (the application quits, the scene goes, the routine is cancelled)
// leaves the installed pack, the user's working database and the installed list byte for byte as
// they were, with the worker joined; an update left to run gives its result once, on the main
// thread.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "content/data/DataManager.h"
#include "content/data/PackPaths.h"
#include "content/packs/ContentApiClient.h"
#include "content/packs/PackInstall.h"
#include "content/root/RootBuilder.h"
#include "engine/archive/ZipArchive.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/dbkit/SqliteConnection.h"
#include "engine/io/Application.h"
#include "engine/net/WebRequest.h"
#include "tests/content/packs/InstallerFixture.h"
#include "tests/support/content/PackGenerator.h"
#include "tests/tools/TestServers.h"

using namespace engine;
using namespace wp;
namespace fs = std::filesystem;

namespace {

constexpr const char* kFolder = "pack_Demo_demo";

// Every file of the data folder with its bytes, less the download spool (the transfer's own), and
// the preferences file.
std::map<std::string, std::string> Snapshot(const fs::path& dataFolder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dataFolder)) {
    const auto relative = fs::relative(entry.path(), dataFolder);
    if (relative.begin()->string() == SpoolFolder(dataFolder).filename().string()) continue;
    files[relative.string()] = entry.is_regular_file() ? testing_servers::ReadFile(entry.path()) : "<folder>";
  }
  files["<prefs>"] = testing_servers::ReadFile(fs::path(Application::configPath()) / "prefs.json");
  return files;
}

class PackInstallWorkerTest : public packtest::InstallerFixture {
 protected:
  void SetUp() override {
    InstallerFixture::SetUp();
    if (HasFatalFailure()) return;
    mainThread = std::this_thread::get_id();
    pack.name = "Demo";
    pack.idText = "demo";
  }
  void TearDown() override { SetPackInstallObserverForTests({}); }

  // A generated revision of words words with per-record pictures, served by the pack web service;
  // the listed size is the archive's.
  void Publish(int words) {
    testing_servers::ScratchFolder build;
    testdata::PackSpec spec;
    spec.folderName = kFolder;
    spec.words = words;
    spec.pictures = testdata::FileMode::PerRecord;
    spec.videos = testdata::FileMode::NamesOnly;
    testdata::GeneratePack(build.path().string(), spec);
    SqliteConnection db;
    db.Open((build.path() / kFolder / "database" / (std::string(kFolder) + ".db")).string(), OpenMode::MustExist);
    publishedWords =
        static_cast<std::size_t>(db.QueryRows("SELECT count(*) FROM Words", Params{}).At(0)->Value(0)->ToInt64());
    db.Close();
    ZipWriter writer;
    ASSERT_TRUE(writer.AddFolderTree(build.path() / kFolder));
    ASSERT_TRUE(writer.Save(serverRoot.path() / "demo.zip"));
    pack.sizeBytes = static_cast<std::int64_t>(fs::file_size(serverRoot.path() / "demo.zip"));
  }

  // A new installer object (the fixture's goes with a quit or a scene load), in a world that has
  // the persistent root.
  void MakeInstaller() {
    if (DataManager::Instance() == nullptr) {
      SceneManager::Register("Pack", [] { BuildPersistentRoot(); });
      h.LoadScene("Pack");
    }
    client = GameObject::Create("Installer")->AddComponent<ContentApiClient>();
    client->baseAddress = server.baseAddress();
  }

  // Starts the update as the pack manager does; every call of the two receivers is recorded with
  // the thread it came on.
  CoroutineHandle StartInstall() {
    PackInstallContext context;
    context.installed = installed;
    return client->StartCoroutine(client->PackDownloadRoutine(
        pack,
        [this](float bytes) {
          progress.push_back(bytes);
          progressThreads.push_back(std::this_thread::get_id());
        },
        [this](const PackInstallResult& outcome) {
          outcomes.push_back(outcome);
          doneThreads.push_back(std::this_thread::get_id());
        },
        context));
  }

  void RunUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < end) {
      WebRequest::PollAll();
      h.Step();
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  }

  // The installed revision with a word the user added, its record saved as the pack manager does.
  void InstallFirstWithTheUsersWord() {
    Publish(12);
    StartInstall();
    RunUntil([&] { return !outcomes.empty(); });
    ASSERT_EQ(outcomes.size(), 1u);
    ASSERT_TRUE(outcomes[0].ok) << outcomes[0].error << h.log.Dump();
    installed = pack;
    ASSERT_TRUE(SaveInstalledPacks(PackList{{pack}}));
    Load();
    auto word = std::make_shared<WordEntry>();
    word->text = "gato";
    data().AddWord(word);
    data().dbManager.Get()->Release();
    outcomes.clear();
    doneThreads.clear();
  }

  void Load() {
    PackPaths::Instance()->activePackFolder = kFolder;
    data().InstallDatabase(
        (fs::path(folders.dataPath()) / kFolder / "database" / (std::string(kFolder) + ".db")).string());
    ASSERT_TRUE(data().IsReady()) << h.log.Dump();
  }

  bool HasWord(const std::string& text) {
    return std::any_of(data().words.begin(), data().words.end(), [&](const WordPtr& w) { return w->text == text; });
  }

  std::thread::id mainThread;
  std::size_t publishedWords = 0;  // in the last revision published
  PackInfo pack;
  std::optional<PackInfo> installed;
  std::vector<float> progress;
  std::vector<std::thread::id> progressThreads;
  std::vector<PackInstallResult> outcomes;
  std::vector<std::thread::id> doneThreads;
};

TEST_F(PackInstallWorkerTest, AnUpdateStoppedWhileTheWorkerRunsLeavesTheInstalledPackAsItWas) {
  InstallFirstWithTheUsersWord();
  if (HasFatalFailure()) return;
  const fs::path dataFolder = folders.dataPath();
  const auto before = Snapshot(dataFolder);
  ASSERT_TRUE(before.count("userdata/pack_Demo_demo/database/pack_Demo_demo_user.db"));
  Publish(30);

  enum class Teardown { Quit, SceneLoad, Cancel };
  struct Case {
    const char* label;
    PackInstallStep holdAt;  // where the worker waits until the stop was asked
    Teardown how;
    const char* logged;  // how the installation ended
  };
  const Case cases[] = {
      {"a quit during the merge", PackInstallStep::Merging, Teardown::Quit, "Merging the user's data was stopped"},
      {"a quit with everything staged", PackInstallStep::Merged, Teardown::Quit,
       "A staged pack installation was abandoned"},
      {"the scene torn down during the merge", PackInstallStep::Merging, Teardown::SceneLoad,
       "Merging the user's data was stopped"},
      {"a cancel with the pack staged, before the merge", PackInstallStep::Staged, Teardown::Cancel,
       "Merging the user's data was stopped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::atomic<bool> held{false};
    std::atomic<bool> stopAsked{false};
    SetPackInstallObserverForTests([&, at = c.holdAt](PackInstallStep now) {
      if (now == PackInstallStep::StopAsked) stopAsked = true;
      if (now != at) return;
      held = true;
      while (!stopAsked) std::this_thread::yield();
    });
    h.log.Clear();
    const CoroutineHandle routine = StartInstall();
    RunUntil([&] { return held.load(); });
    ASSERT_TRUE(held) << h.log.Dump();
    switch (c.how) {
      case Teardown::Quit:
        World::Get().Quit();
        break;
      case Teardown::SceneLoad:
        h.LoadScene("Pack");
        break;
      case Teardown::Cancel:
        client->StopCoroutine(routine);
        break;
    }
    // The worker was still running when the stop came, and is joined once the teardown returns.
    EXPECT_TRUE(stopAsked);
    SetPackInstallObserverForTests({});
    EXPECT_EQ(Snapshot(dataFolder), before);
    EXPECT_TRUE(h.log.Contains(c.logged)) << h.log.Dump();
    EXPECT_TRUE(outcomes.empty()) << "a stopped routine reports nothing";
    MakeInstaller();
  }

  // Left to run, the update goes through: its result comes once, on the main thread, and so does
  // every progress report, none beyond the listed size.
  progress.clear();
  StartInstall();
  RunUntil([&] { return !outcomes.empty(); });
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_TRUE(outcomes[0].ok) << outcomes[0].error << h.log.Dump();
  h.Step(3);
  EXPECT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(doneThreads, std::vector<std::thread::id>{mainThread});
  EXPECT_FALSE(progress.empty());
  EXPECT_TRUE(std::all_of(progressThreads.begin(), progressThreads.end(),
                          [&](std::thread::id id) { return id == mainThread; }));
  EXPECT_TRUE(std::all_of(progress.begin(), progress.end(),
                          [&](float bytes) { return bytes >= 0 && bytes <= static_cast<float>(pack.sizeBytes); }));
  // Nothing of the installation is left beside the pack: the replaced folder is gone too, and the
  // archive leaves the spool (which the download removes once empty; the tidying of the archive
  // may end after it, leaving the empty folder).
  const fs::path spool = SpoolFolder(dataFolder);
  const auto spoolIsEmpty = [&] {
    std::error_code missing;
    return !fs::exists(spool, missing) || fs::is_empty(spool, missing);
  };
  RunUntil(spoolIsEmpty);
  EXPECT_TRUE(spoolIsEmpty());
  std::vector<std::string> top;
  for (const auto& entry : fs::directory_iterator(dataFolder)) {
    if (entry.path() != spool) top.push_back(entry.path().filename().string());
  }
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, (std::vector<std::string>{kFolder, "userdata"}));
  Load();
  EXPECT_TRUE(HasWord("gato"));
  EXPECT_EQ(data().words.size(), publishedWords + 1);
}

}  // namespace
