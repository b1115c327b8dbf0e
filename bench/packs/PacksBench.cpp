// Pack installation and the user-database merge.
//
//   Install/service     download from the local pack web service, extraction into the staging
//                       folder, swap; counter peakMB: peak resident memory above the idle size
//                       and longestFrameMs: the longest frame meanwhile (the extraction, checks and
//                       merge run on a worker; the frame loop shows progress and commits)
//   Install/one-call    the extraction, checks and swap of the same archive in one call on the
//                       calling thread (what one frame cost when the installation ran in it)
//   Install/curl+unzip  the same archive with curl -o followed by unzip, in the same run
//   Install/resumed     an installation stopped once half the archive has arrived (as a quit stops
//                       it), then the installation again: counters fetchedMB (what the second
//                       download fetched), keptMB (where it resumed) and archiveMB
//   Merge/N             the merge of a working database holding N user words and N user links
//
// The archive size is WP_BENCH_PACK_MB megabytes (200 by default) of stored incompressible data
// in a few hundred files. Run a release build: wp_packs_bench --benchmark_repetitions=5

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "content/packs/ContentApiClient.h"
#include "content/packs/PackInstall.h"
#include "content/packs/UserDatabaseMerge.h"
#include "engine/archive/ZipArchive.h"
#include "engine/core/GameObject.h"
#include "engine/dbkit/DbManager.h"
#include "engine/dbkit/SqliteConnection.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/net/WebRequest.h"
#include "tests/support/content/PackGenerator.h"
#include "tests/support/content/ScratchFolders.h"
#include "tests/support/engine/core/Harness.h"
#include "tests/tools/TestServers.h"

namespace fs = std::filesystem;
using namespace engine;
using namespace wp;

namespace {

long ResidentKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field)) return std::atol(line.c_str() + std::string(field).size());
  }
  return 0;
}

// Resets the peak resident size to the current one.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct InstallSetup {
  testdata::ScratchFolders folders;
  testkit::Harness harness;
  testing_servers::ScratchFolder serverRoot;
  std::unique_ptr<testing_servers::RunningPackServer> server;
  ContentApiClient* client = nullptr;
  PackInfo pack;
  std::size_t archiveBytes = 0;

  InstallSetup() {
    Debug::SetStderrEnabled(false);
    const char* mb = std::getenv("WP_BENCH_PACK_MB");
    const std::size_t total = static_cast<std::size_t>(mb ? std::atoi(mb) : 200) << 20;
    testing_servers::ScratchFolder source;
    const std::size_t files = 400;
    // An installation needs a pack database; the bulk lies beside it.
    testdata::PackSpec spec;
    spec.folderName = "pack_Big_big";
    spec.words = 3;
    spec.pictures = testdata::FileMode::NamesOnly;
    spec.videos = testdata::FileMode::NamesOnly;
    spec.rootPictures = {};
    testdata::GeneratePack(source.path().string(), spec);
    const fs::path packSource = source.path() / spec.folderName;
    for (std::size_t i = 0; i < files; ++i) {
      testing_servers::WriteFile(packSource / "media" / ("file" + std::to_string(i) + ".bin"),
                                 testing_servers::RandomBytes(total / files, static_cast<unsigned>(i)));
    }
    ZipWriter writer;
    if (!writer.AddFolderTree(packSource, {}, ZipCompression::Store) || !writer.Save(serverRoot.path() / "big.zip")) {
      throw std::runtime_error("archive not written");
    }
    archiveBytes = fs::file_size(serverRoot.path() / "big.zip");
    server = std::make_unique<testing_servers::RunningPackServer>(serverRoot.path());
    client = GameObject::Create("Client")->AddComponent<ContentApiClient>();
    client->baseAddress = server->baseAddress();
    client->credential = testing_servers::kTestCredential;
    pack.name = "Big";
    pack.idText = "big";
  }

  // longestFrame: the longest frame of the installation (the frame loop's share of its work).
  bool Install(ContentApiClient::ProgressCallback progress = {},
               std::chrono::duration<double, std::milli>* longestFrame = nullptr) {
    bool finished = false;
    bool result = false;
    client->StartCoroutine(
        client->PackDownloadRoutine(pack, std::move(progress), [&](const PackInstallResult& outcome) {
          finished = true;
          result = outcome.ok;
        }));
    while (!finished) {
      WebRequest::PollAll();
      const auto start = std::chrono::steady_clock::now();
      harness.Step();
      const std::chrono::duration<double, std::milli> frame = std::chrono::steady_clock::now() - start;
      if (longestFrame != nullptr) *longestFrame = std::max(*longestFrame, frame);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return result;
  }
};

InstallSetup& Install() {
  static InstallSetup setup;
  return setup;
}

void BM_InstallFromService(benchmark::State& state) {
  auto& setup = Install();
  long peakAbove = 0;
  std::chrono::duration<double, std::milli> longestFrame{0};
  for (auto _ : state) {
    const long idle = ResidentKb("VmRSS:");
    ResetPeak();
    if (!setup.Install({}, &longestFrame)) state.SkipWithError("installation failed");
    peakAbove = std::max(peakAbove, ResidentKb("VmHWM:") - idle);
  }
  state.counters["peakMB"] = static_cast<double>(peakAbove) / 1024.0;
  state.counters["longestFrameMs"] = longestFrame.count();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * setup.archiveBytes));
}
BENCHMARK(BM_InstallFromService)->Name("Install/service")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_InstallAfterInterruption(benchmark::State& state) {
  auto& setup = Install();
  const fs::path part = fs::path(setup.folders.dataPath()) / ".wordpacks-spool" / "big-.zip.part";
  double fetched = 0;
  double kept = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto handle = setup.client->StartCoroutine(setup.client->PackDownloadRoutine(setup.pack, {}, {}));
    std::error_code ec;
    while (fs::file_size(part, ec) < setup.archiveBytes / 2 || ec) {
      setup.harness.Step();
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    setup.client->StopCoroutine(handle);
    kept = static_cast<double>(fs::file_size(part));
    state.ResumeTiming();
    // The first byte count the resumed download reports, in the frame of its call, is where it
    // continued from (a service that ignored the range would start again from 0). Later reports
    // also count the extraction, from 0 again.
    std::optional<double> first;
    if (!setup.Install([&](float bytes) {
          if (!first) first = static_cast<double>(bytes);
        }))
      state.SkipWithError("installation failed");
    fetched = static_cast<double>(setup.archiveBytes) - first.value_or(0.0);
  }
  state.counters["fetchedMB"] = fetched / (1024.0 * 1024.0);
  state.counters["keptMB"] = kept / (1024.0 * 1024.0);
  state.counters["archiveMB"] = static_cast<double>(setup.archiveBytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_InstallAfterInterruption)
    ->Name("Install/resumed")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The extraction, checks and swap of the downloaded archive in one call, as one frame ran them
// before they moved to a worker: what that frame cost.
void BM_InstallInOneCall(benchmark::State& state) {
  auto& setup = Install();
  const fs::path archive = SpoolFolder(Application::persistentDataPath()) / "big-in-one-call.zip";
  for (auto _ : state) {
    state.PauseTiming();
    fs::create_directories(archive.parent_path());
    fs::copy_file(setup.serverRoot.path() / "big.zip", archive, fs::copy_options::overwrite_existing);
    state.ResumeTiming();
    if (!InstallPackArchive(setup.pack, archive)) state.SkipWithError("installation failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * setup.archiveBytes));
}
BENCHMARK(BM_InstallInOneCall)->Name("Install/one-call")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_InstallWithCurlAndUnzip(benchmark::State& state) {
  auto& setup = Install();
  const fs::path target = fs::path(setup.folders.root()) / "curl-unzip";
  const std::string archive = (fs::path(setup.folders.root()) / "curl.zip").string();
  const std::string command = "curl -s -f -o " + archive + " -H 'Authorization: Bearer " +
                              testing_servers::kTestCredential + "' " + setup.server->baseAddress() +
                              "/packs/big && unzip -q -o " + archive + " -d " + target.string();
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("curl or unzip failed");
    state.PauseTiming();
    fs::remove_all(target);
    fs::remove(archive);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * setup.archiveBytes));
}
BENCHMARK(BM_InstallWithCurlAndUnzip)
    ->Name("Install/curl+unzip")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// ---- merge ----

void BM_Merge(benchmark::State& state) {
  const int userRows = static_cast<int>(state.range(0));
  testdata::ScratchFolders folders;
  testkit::Harness harness;
  Debug::SetStderrEnabled(false);
  testdata::PackSpec spec;
  spec.folderName = "pack_Merge_m1";
  spec.words = 200;
  spec.pictures = testdata::FileMode::NamesOnly;
  spec.videos = testdata::FileMode::NamesOnly;
  spec.rootPictures = {};
  const auto generated = testdata::GeneratePack(folders.dataPath(), spec);
  const fs::path working = fs::path(folders.dataPath()) / "userdata/pack_Merge_m1/database/pack_Merge_m1_user.db";
  fs::create_directories(working.parent_path());
  fs::copy_file(generated.databasePath, working);
  {
    SqliteConnection db;
    db.Open(working.string(), OpenMode::MustExist);
    db.Execute("BEGIN", Params{});
    for (int i = 0; i < userRows; ++i) {
      db.Execute("INSERT INTO Words (text, firstMergeFlag, secondMergeFlag, isCustom) VALUES (?1, 0, 0, 1)",
                 Params{DbValue("user" + std::to_string(i))});
      db.Execute(
          "INSERT INTO WordCategoryLinks (wordId, categoryId, extraNumber, firstMergeFlag, secondMergeFlag) "
          "VALUES (last_insert_rowid(), 1, 1, 0, 0)",
          Params{});
    }
    db.Execute("COMMIT", Params{});
  }
  const fs::path saved = working.string() + ".saved";
  fs::copy_file(working, saved);

  PackInfo pack;
  pack.name = "Merge";
  pack.idText = "m1";
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(saved, working, fs::copy_options::overwrite_existing);
    state.ResumeTiming();
    if (!MergeUserDatabase(pack)) state.SkipWithError("merge failed");
  }
  state.counters["rows"] = userRows;
}
BENCHMARK(BM_Merge)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
