/*
 * Runs the pack client against test servers and checks installing, failing, cancelling, progress,
 * request headers and the pack list. A test puts an archive into the served folder or points the
 * client at a fault server, starts a coroutine and runs frames until a callback has fired; then it
 * compares the outcome, the disk and the log. Transfers are polled from those frames, so a test
 * that waits must keep running them. The client's addresses, paths and credential are plain fields
 * that tests overwrite.
 */
#include "content/packs/ContentApiClient.h"
#include "content/packs/PackInstall.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/archive/ZipArchive.h"
#include "engine/core/GameObject.h"
#include "engine/io/JsonUtility.h"
#include "engine/io/Settings.h"
#include "engine/net/FileDownload.h"
#include "engine/net/WebRequest.h"
#include "tests/content/packs/PackTestSupport.h"
#include "tests/support/content/ScratchFolders.h"
#include "tests/support/engine/core/Harness.h"
#include "tests/tools/TestServers.h"

using namespace engine;
using namespace wp;
namespace fs = std::filesystem;
using testing_servers::FaultServer;
using testing_servers::ReadFile;
using testing_servers::RequestRecorder;
using testing_servers::RunningPackServer;
using testing_servers::WriteFile;

namespace {

// The names in the tests follow from these fields: name and idText give the folder pack_Demo_demo,
// idText and versionText give the spool file demo-1.zip, and idText alone is what the server is
// asked for.
PackInfo DemoPack() {
  PackInfo pack;
  pack.name = "Demo";
  pack.idText = "demo";
  pack.versionText = "1";
  return pack;
}

// Every file below folder, relative, with its contents; the pack database and the (empty) media
// folders every generated pack has are left out unless asked for.
std::map<std::string, std::string> Tree(const fs::path& folder, bool withPackFiles = false) {
  std::map<std::string, std::string> files;
  // The iterator below would throw on a missing folder; here that counts as an empty tree.
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const auto relative = fs::relative(entry.path(), folder).string();
    // This compares the start of the relative path, so a top-level file such as media.txt would be
    // left out as well.
    if (!withPackFiles && (relative.starts_with("database") || relative.starts_with("media"))) continue;
    // Folders get an entry too, so an empty folder that was left behind or lost makes two trees
    // differ.
    files[relative] = entry.is_regular_file() ? ReadFile(entry.path()) : "<dir>";
  }
  return files;
}

// The names of the download spool files in folder.
std::vector<std::string> SpoolFiles(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    // Only the last extension counts: demo-1.zip.part is listed, demo-1.zip.part.validator is not.
    if (entry.path().extension() == ".part") names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no defined order, and the callers compare the whole list.
  std::sort(names.begin(), names.end());
  return names;
}

// What the callbacks of one installation reported. doneCalls is a count and not a flag, so that a
// second call of done shows; result and kind hold what the latest call brought.
struct Outcome {
  int doneCalls = 0;
  bool result = false;
  PackInstallError kind = PackInstallError::None;
  int progressCalls = 0;
  std::vector<float> progress;
};

class ContentApiClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.bindError().empty()) << server.bindError();
    // Set before the client is created, so the credential is there whenever the client reads its
    // settings.
    Settings::SetForTests(kCredentialSetting, testing_servers::kTestCredential);
    auto* object = GameObject::Create("Client");
    client = object->AddComponent<ContentApiClient>();
    client->baseAddress = server.baseAddress();
    data = scratch.dataPath();
    packFolder = data / "pack_Demo_demo";
  }

  // The server finds an archive by its file name, id plus .zip. Serving the same id again replaces
  // the archive, and removing the file makes the pack unknown.
  void Serve(const std::string& id, const std::string& archiveBytes) {
    WriteFile(serverRoot.path() / (id + ".zip"), archiveBytes);
  }

  // Runs frames (polling the transfers as the frame loop does) until pred holds; false on time-out.
  bool RunUntil(const std::function<bool()>& pred, double seconds = 15) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The predicate is tested before the first frame, so a condition that already holds costs
    // none.
    while (!pred()) {
      if (std::chrono::steady_clock::now() > end) return false;
      // Polling comes before the step, so a routine can notice a finished transfer in the same
      // frame.
      WebRequest::PollAll();
      h.Step();
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return true;
  }

  // Runs an installation to its end and returns a copy of its outcome. A time-out is recorded as a
  // failure but does not stop the test, and the copy then has doneCalls at 0.
  Outcome Install(const PackInfo& pack, std::function<void(bool)> extra = {}) {
    const auto outcome = Start(pack, extra);
    EXPECT_TRUE(RunUntil([&] { return outcome->doneCalls > 0; })) << "done never called";
    for (int i = 0; i < 5; ++i) {  // done must not come again
      WebRequest::PollAll();
      h.Step();
    }
    return *outcome;
  }

  // Starts an installation; its outcome fills in as frames run.
  std::shared_ptr<Outcome> Start(const PackInfo& pack, std::function<void(bool)> extra = {}) {
    // Both callbacks hold a share of the outcome, so it stays valid if the routine is still
    // running after the caller has let go of it.
    auto outcome = std::make_shared<Outcome>();
    client->StartCoroutine(client->PackDownloadRoutine(
        pack,
        [outcome](float bytes) {
          ++outcome->progressCalls;
          outcome->progress.push_back(bytes);
        },
        [outcome, extra](const PackInstallResult& result) {
          ++outcome->doneCalls;
          outcome->result = result.ok;
          outcome->kind = result.kind;
          // Called last, so the outcome is already recorded when a receiver throws.
          if (extra) extra(result.ok);
        }));
    return outcome;
  }

  // Gives a test an installed pack to lose. A failed ASSERT in here leaves only this helper, not
  // the calling test. The log is cleared at the end so that the lines of this installation are not
  // counted later.
  void InstallFirstRevision() {
    Serve("demo", packtest::PackZipOf("pack_Demo_demo", {{"a.txt", "one"}, {"sub/b.txt", "two"}}));
    const auto outcome = Install(DemoPack());
    ASSERT_TRUE(outcome.result);
    h.log.Clear();
  }

  // The order of these members matters. The server takes the path of serverRoot, which must be
  // built first, and destruction runs backwards: the server goes before its folder, and the
  // harness before the scratch folders the client writes to.
  testdata::ScratchFolders scratch;
  testkit::Harness h;
  testing_servers::ScratchFolder serverRoot;
  RunningPackServer server{serverRoot.path()};
  ContentApiClient* client = nullptr;
  fs::path data;
  fs::path packFolder;
};

TEST_F(ContentApiClientTest, InstallsThenReinstallReplacesTheWholeFolder) {
  Serve("demo", packtest::PackZipOf("pack_Demo_demo", {{"a.txt", "one"}, {"sub/b.txt", "two"}}));
  auto outcome = Install(DemoPack());
  EXPECT_TRUE(outcome.result);
  EXPECT_EQ(outcome.doneCalls, 1);
  EXPECT_GE(outcome.progressCalls, 1);
  EXPECT_EQ(ReadFile(packFolder / "a.txt"), "one");
  EXPECT_EQ(ReadFile(packFolder / "sub/b.txt"), "two");
  EXPECT_EQ(h.log.Count(LogLevel::Info, "Pack archive written: " + (data / ".wordpacks-spool" / "demo-1.zip").string()),
            1);
  EXPECT_EQ(h.log.Count(LogLevel::Info, "Pack folder installed: " + packFolder.string()), 1);
  EXPECT_EQ(h.log.Count(LogLevel::Info, "Pack archive deleted"), 1);

  // The second revision lacks sub/b.txt: it is gone afterwards, and only the pack folder remains.
  Serve("demo", packtest::PackZipOf("pack_Demo_demo", {{"a.txt", "one, revised"}, {"c.txt", "three"}}));
  outcome = Install(DemoPack());
  EXPECT_TRUE(outcome.result);
  EXPECT_EQ(outcome.doneCalls, 1);
  EXPECT_EQ(Tree(packFolder), (std::map<std::string, std::string>{{"a.txt", "one, revised"}, {"c.txt", "three"}}));
  // Checked by itself because Tree leaves the database out by default.
  EXPECT_TRUE(fs::is_regular_file(packFolder / "database/pack_Demo_demo.db"));
  std::set<std::string> top;
  for (const auto& entry : fs::directory_iterator(data)) top.insert(entry.path().filename().string());
  EXPECT_EQ(top, (std::set<std::string>{"pack_Demo_demo"})) << "no archive, spool or staging folder is left";
  // The log has not been cleared since the start, so this covers both installations.
  EXPECT_EQ(h.log.Count(LogLevel::Warning), 0) << h.log.Dump();
  EXPECT_EQ(h.log.Count(LogLevel::Error), 0) << h.log.Dump();
}

// Every failure: done(false) once, one line naming the reason, the installed pack exactly as it
// was, no file left in the data folder and nothing written beside it.
TEST_F(ContentApiClientTest, FailuresLeaveTheInstalledPackAsItWas) {
  FaultServer faults;
  // The process id keeps test runs at the same time from seeing each other's file.
  const std::string absoluteTarget = "/tmp/wordpacks-escape-" + std::to_string(::getpid()) + ".txt";
  struct Case {
    const char* label;
    std::function<void()> arrange;
    LogLevel level;
    std::string fragment;
  };
  // The arrange functions capture by reference and run inside the loop, after the common state has
  // been reset, so each one changes only what its failure needs.
  const std::vector<Case> cases = {
      {"wrong credential", [&] { client->credential = "wrong"; }, LogLevel::Error, "401"},
      {"unknown pack", [&] { fs::remove(serverRoot.path() / "demo.zip"); }, LogLevel::Error, "404"},
      {"server error",
       [&] {
         client->baseAddress = faults.url("");
         client->itemPath = "/status/500?id=";
       },
       LogLevel::Error, "500"},
      {"connection dropped mid-archive",
       [&] {
         client->baseAddress = faults.url("");
         client->itemPath = "/truncated?id=";
       },
       LogLevel::Error, "Pack download failed: "},
      {"damaged archive", [&] { Serve("demo", testing_servers::RandomBytes(4096)); }, LogLevel::Warning,
       "Pack installation failed: "},
      {"entry with ..",
       [&] {
         // A harmless entry comes first, so it may already be unpacked when the bad one is met,
         // and it must not remain either.
         Serve("demo", packtest::RawStoredZip({{"ok.txt", "x"}, {"../escaped.txt", "x"}}));
       },
       LogLevel::Warning, "Pack installation failed: "},
      {"absolute entry",
       [&] {
         Serve("demo", packtest::RawStoredZip({{"ok.txt", "x"}, {absoluteTarget, "x"}}));
       },
       LogLevel::Warning, "Pack installation failed: "},
      {"no pack database",
       [&] {
         Serve("demo", packtest::ZipOf({{"a.txt", "new"}}));
       },
       LogLevel::Warning, "Pack installation failed: the archive holds no pack database"},
      {"pack database that is no database",
       [&] {
         Serve("demo", packtest::ZipOf({{"database/pack_Demo_demo.db", "not a database"}}));
       },
       LogLevel::Warning, "Pack installation failed: the pack database cannot be read"},
      {"pack database of another pack", [&] { Serve("demo", packtest::PackZipOf("pack_Other_other")); },
       LogLevel::Warning, "Pack installation failed: the archive holds no pack database"},
      {"expands beyond the limit",
       [&] {
         // The limit is in MiB, while the file has 2 << 20 = 2,097,152 bytes, which is 2 MiB and
         // twice what is allowed.
         Settings::SetForTests(kMaxExpandedBytesSetting, "1");
         Serve("demo", packtest::PackZipOf("pack_Demo_demo", {{"big.txt", std::string(2 << 20, 'x')}}));
       },
       LogLevel::Warning, "more than the limit of 1 MiB"},
  };
  InstallFirstRevision();
  // Taken with the pack files, so a changed or missing database counts as damage too.
  const auto installed = Tree(packFolder, true);
  const fs::path root = fs::path(scratch.root());
  std::set<std::string> besideData;
  // The parent of the data folder is listed as well, since an entry with .. could land there.
  for (const auto& entry : fs::directory_iterator(root)) besideData.insert(entry.path().filename().string());

  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Serve("demo", packtest::PackZipOf("pack_Demo_demo", {{"a.txt", "new"}}));
    Settings::SetForTests(kMaxExpandedBytesSetting, std::to_string(kDefaultMaxExpandedMiB));
    // The loop has no other step that brings back a credential or itemPath changed by an earlier
    // case. The base address is assigned afterwards, so it stays the test server's whatever the
    // settings hold.
    client->LoadSettings();
    client->baseAddress = server.baseAddress();
    c.arrange();
    h.log.Clear();
    const auto outcome = Install(DemoPack());
    EXPECT_FALSE(outcome.result);
    EXPECT_EQ(outcome.doneCalls, 1);
    EXPECT_EQ(h.log.Count(c.level, c.fragment), 1) << h.log.Dump();
    // Together with the check above, this means the line naming the reason is the only warning or
    // error of the run.
    EXPECT_EQ(h.log.Count(LogLevel::Warning) + h.log.Count(LogLevel::Error), 1) << h.log.Dump();
    EXPECT_EQ(Tree(packFolder, true), installed);
    std::set<std::string> top;
    for (const auto& entry : fs::directory_iterator(data)) top.insert(entry.path().filename().string());
    EXPECT_EQ(top, std::set<std::string>{"pack_Demo_demo"});
    std::set<std::string> beside;
    for (const auto& entry : fs::directory_iterator(root)) beside.insert(entry.path().filename().string());
    EXPECT_EQ(beside, besideData);
    EXPECT_FALSE(fs::exists(absoluteTarget));
  }
  // The credential never reaches the log.
  for (const auto& entry : h.log.entries())
    EXPECT_EQ(entry.message.find(testing_servers::kTestCredential), std::string::npos);
}

TEST_F(ContentApiClientTest, FailingSuccessReceiverDoesNotTurnSuccessIntoFailure) {
  Serve("demo", packtest::PackZipOf("pack_Demo_demo", {{"a.txt", "one"}}));
  // Throws only on success. If the client took the exception for a failed installation, it would
  // call done again with false and doneCalls would be 2.
  const auto outcome = Install(DemoPack(), [](bool ok) {
    if (ok) throw std::runtime_error("receiver broke");
  });
  EXPECT_EQ(outcome.doneCalls, 1);
  EXPECT_TRUE(outcome.result);
  EXPECT_EQ(ReadFile(packFolder / "a.txt"), "one");
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "receiver broke"), 1) << h.log.Dump();
}

TEST_F(ContentApiClientTest, RefusedPackNameTouchesNothing) {
  PackInfo pack = DemoPack();
  pack.name = "../Demo";
  const auto outcome = Install(pack);
  EXPECT_FALSE(outcome.result);
  EXPECT_EQ(outcome.doneCalls, 1);
  // Empty means that not even the spool folder was created, so the name is refused before any work
  // on disk.
  EXPECT_TRUE(fs::is_empty(data));
}

// Progress comes in the frame of the call and then a few times a second, with a growing byte count,
// while the transfer runs on its worker; stopping the routine cancels the transfer at once and keeps
// the part that arrived (with its validator) for the next installation to resume.
TEST_F(ContentApiClientTest, ProgressWhileTheTransferRunsAndStopCancelsIt) {
  FaultServer faults;
  client->baseAddress = faults.url("");
  client->itemPath = "/trickle?id=";
  std::vector<float> progress;
  bool doneCalled = false;
  const auto handle = client->StartCoroutine(client->PackDownloadRoutine(
      DemoPack(), [&](float bytes) { progress.push_back(bytes); },
      [&](const PackInstallResult&) { doneCalled = true; }));
  // No frame has run yet, so this report was made inside StartCoroutine.
  EXPECT_EQ(progress.size(), 1u) << "the first report comes in the frame of the call";
  // Waits for a report above 65,536 bytes, so that there is a part worth keeping when the routine
  // is stopped.
  ASSERT_TRUE(RunUntil([&] { return progress.size() >= 3 && progress.back() > 64 * 1024; }));
  for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
  const fs::path spool = data / ".wordpacks-spool";
  ASSERT_EQ(SpoolFiles(spool), std::vector<std::string>{"demo-1.zip.part"});

  client->StopCoroutine(handle);
  EXPECT_EQ(engine::FileDownload::runningCount(), 0) << "the worker is gone when the routine is";
  EXPECT_FALSE(doneCalled);
  // At least the amount already reported must be on disk, yet less than the whole, which shows
  // that the transfer was cut off and not completed.
  const auto kept = fs::file_size(spool / "demo-1.zip.part");
  EXPECT_GE(kept, 64u * 1024);
  EXPECT_LT(kept, FaultServer::kTrickleBytes);
  // The quotes belong to the stored text.
  EXPECT_EQ(ReadFile(spool / "demo-1.zip.part.validator"), "\"trickle\"");
  // The server notices the closed connection in its own time, hence the wait of up to five
  // seconds.
  EXPECT_TRUE(RunUntil([&] { return faults.clientLeft(); }, 5));
}

TEST_F(ContentApiClientTest, RequestCarriesHeaderAndEncodedIdentifier) {
  struct Case {
    const char* label;
    std::string credential;
    std::string id;
    std::string requestLine;
    std::string header;
  };
  // In the second identifier the space becomes %20, the slashes %2F, ? %3F, # %23 and % %25, while
  // letters and dots stay. Encoded like this, the .. is part of one path segment and cannot lead
  // to another address.
  const std::vector<Case> cases = {
      {"empty credential", "", "demo", "GET /packs/demo HTTP", "Authorization: Bearer"},
      {"identifier with separators", "c", "a b/../c?d#e%", "GET /packs/a%20b%2F..%2Fc%3Fd%23e%25 HTTP",
       "Authorization: Bearer c\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    RequestRecorder recorder;
    // The recorder's address ends in /recorded; without that suffix it is a base to which the
    // client can add its own path.
    client->baseAddress = recorder.url().substr(0, recorder.url().size() - std::string("/recorded").size());
    client->credential = c.credential;
    bool finished = false;
    client->StartCoroutine(client->ApiGetRoutine(c.id, [&](const auto&) { finished = true; }));
    ASSERT_TRUE(RunUntil([&] { return finished; }));
    const std::string head = recorder.head();
    EXPECT_TRUE(head.starts_with(c.requestLine)) << head;
    EXPECT_NE(head.find(c.header), std::string::npos) << head;
  }
}

TEST_F(ContentApiClientTest, ListFromTheServiceAndListsThatAreNotPackLists) {
  PackList list;
  list.packs.push_back(DemoPack());
  list.packs.back().homepage = "https://example.org/demo";
  // The served folder's packs.json is what the pack service answers a list request with.
  WriteFile(serverRoot.path() / "packs.json", JsonUtility::ToJson(list));
  FaultServer faults;

  struct Case {
    const char* label;
    std::string base;
    std::string path;
    bool parses;
  };
  const std::vector<Case> cases = {
      {"pack service", server.baseAddress(), "/packs", true},
      {"not JSON", faults.url(""), "/notjson", false},
      {"an object", faults.url(""), "/object", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    client->baseAddress = c.base;
    client->listPath = c.path;
    // Holding the request here keeps it alive after the callback, so its result and body can be
    // read below.
    std::shared_ptr<WebRequest> finished;
    client->StartCoroutine(client->ApiListRoutine([&](const auto& request) { finished = request; }));
    ASSERT_TRUE(RunUntil([&] { return finished != nullptr; }));
    // A body that is no pack list still arrives as a successful request; it is ReadRemotePackList
    // that refuses it.
    ASSERT_EQ(finished->result(), WebRequestResult::Success) << finished->error();
    const std::string body = finished->downloadHandler()->text();
    if (c.parses) {
      const PackList read = ReadRemotePackList(body);
      ASSERT_EQ(read.packs.size(), 1u);
      EXPECT_EQ(read.packs[0].idText, "demo");
      EXPECT_EQ(read.packs[0].homepage, "https://example.org/demo");
    } else {
      EXPECT_THROW(ReadRemotePackList(body), JsonError);
    }
  }
  // Without the credential the list is refused, and the callback still gets the request.
  client->baseAddress = server.baseAddress();
  client->listPath = "/packs";
  client->credential = "";
  std::shared_ptr<WebRequest> refused;
  client->StartCoroutine(client->ApiListRoutine([&](const auto& request) { refused = request; }));
  ASSERT_TRUE(RunUntil([&] { return refused != nullptr; }));
  EXPECT_EQ(refused->result(), WebRequestResult::ProtocolError);
  EXPECT_EQ(refused->responseCode(), 401);
}

// A second installation of a pack that is being installed (a double click) is refused at once,
// before it touches anything, and the first one goes through; the pack can be installed again once
// the first is done. Downloads of two packs at once spool into files of their own.
TEST_F(ContentApiClientTest, SecondInstallOfAPackBeingInstalledIsRefused) {
  Serve("demo", packtest::PackZipOf("pack_Demo_demo", {{"a.txt", "one"}}));
  const auto first = Start(DemoPack());
  // No frame has run since Start, so the pack is marked as being installed within the call itself.
  EXPECT_TRUE(IsPackInstalling(DemoPack()));
  PackInfo sameName = DemoPack();
  sameName.idText = "other";  // the same archive path and a folder of the same name
  for (const PackInfo& again : {DemoPack(), sameName}) {
    const auto second = Start(again);
    // Checked without running a frame: the refusal reaches done before Start returns.
    EXPECT_EQ(second->doneCalls, 1);
    EXPECT_FALSE(second->result);
    EXPECT_EQ(second->kind, PackInstallError::Busy);
  }
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "is being installed already"), 2) << h.log.Dump();
  ASSERT_TRUE(RunUntil([&] { return first->doneCalls > 0; }));
  EXPECT_TRUE(first->result);
  // The mark must be gone by the time done has been called, or the pack could not be installed
  // again.
  EXPECT_FALSE(IsPackInstalling(DemoPack()));
  EXPECT_EQ(ReadFile(packFolder / "a.txt"), "one");
  EXPECT_TRUE(Install(DemoPack()).result);

  FaultServer faults;
  client->baseAddress = faults.url("");
  client->itemPath = "/slow?id=";
  // This pack has no version text, which is why its spool file below is named second-.zip.part.
  PackInfo second;
  second.name = "Second";
  second.idText = "second";
  const auto one = Start(DemoPack());
  const auto two = Start(second);
  // A fixed number of short frames instead of RunUntil, because the state wanted is two transfers
  // still under way and no callback announces that.
  for (int frame = 0; frame < 5; ++frame) {
    WebRequest::PollAll();
    h.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(SpoolFiles(data / ".wordpacks-spool"), (std::vector<std::string>{"demo-1.zip.part", "second-.zip.part"}));
  // Neither may have finished, otherwise the two spool files would not have been in use at the
  // same time.
  EXPECT_EQ(one->doneCalls + two->doneCalls, 0);
}

}  // namespace
