// Pack downloads against a service that lies, stalls, breaks off or ignores ranges: each bounded,
// checked, and resumed where it broke off.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "content/packs/ContentApiClient.h"
#include "engine/core/GameObject.h"
#include "engine/io/Settings.h"
#include "engine/net/FileDownload.h"
#include "tests/content/packs/PackTestSupport.h"
#include "tests/support/content/ScratchFolders.h"
#include "tests/support/engine/core/Harness.h"
#include "tests/tools/TestServers.h"

using namespace engine;
using namespace wp;
namespace fs = std::filesystem;
using namespace testing_servers;

namespace {

enum class Mode {
  Honest,        // ranges and If-Range honoured
  IgnoresRange,  // always the whole archive with 200
  CutHalfWay,    // the whole length announced, half the bytes sent, the connection closed
  Stalls,        // the whole length announced, half the bytes sent, then silence
  LyingLength,   // 100 GB announced, bytes sent until the client leaves
  NoLength,      // no length, bytes sent until the client leaves
};

constexpr const char* kTag = "\"revision-1\"";

// Serves one archive at any path under /packs/, in the mode set; records the Range and If-Range
// of the last request.
class ArchiveService {
 public:
  explicit ArchiveService(std::string archive)
      : archive_(std::move(archive)),
        server_([this](const ScriptedRequest& request, ScriptedServer::Connection& out) { Answer(request, out); }) {}

  void SetMode(Mode mode) { mode_ = mode; }
  std::string baseAddress() const { return server_.url(""); }
  std::uint64_t bodyBytesSent() const { return server_.bodyBytesSent(); }
  std::pair<std::string, std::string> lastRange() {
    const std::lock_guard lock(mutex_);
    return {range_, ifRange_};
  }

 private:
  void Answer(const ScriptedRequest& request, ScriptedServer::Connection& out) {
    {
      const std::lock_guard lock(mutex_);
      range_ = request.header("Range");
      ifRange_ = request.header("If-Range");
    }
    const std::string size = std::to_string(archive_.size());
    const std::size_t half = archive_.size() / 2;
    const std::string slice(64 * 1024, 'x');
    switch (mode_.load()) {
      case Mode::Honest: {
        std::size_t first = 0;
        if (request.has("Range") && (!request.has("If-Range") || request.header("If-Range") == kTag)) {
          first = static_cast<std::size_t>(std::stoull(request.header("Range").substr(6)));
        }
        if (first > 0) {
          out.SendHead(StatusHead(206, {{"Content-Length", std::to_string(archive_.size() - first)},
                                        {"Content-Range", "bytes " + std::to_string(first) + "-" +
                                                              std::to_string(archive_.size() - 1) + "/" + size},
                                        {"ETag", kTag}}));
        } else {
          out.SendHead(StatusHead(200, {{"Content-Length", size}, {"ETag", kTag}}));
        }
        out.Send(std::string_view(archive_).substr(first));
        break;
      }
      case Mode::IgnoresRange:
        out.SendHead(StatusHead(200, {{"Content-Length", size}}));
        out.Send(archive_);
        break;
      case Mode::CutHalfWay:
        out.SendHead(StatusHead(200, {{"Content-Length", size}, {"ETag", kTag}}));
        out.Send(std::string_view(archive_).substr(0, half));
        break;
      case Mode::Stalls:
        out.SendHead(StatusHead(200, {{"Content-Length", size}, {"ETag", kTag}}));
        out.Send(std::string_view(archive_).substr(0, half));
        out.Wait(std::chrono::seconds(60));
        break;
      case Mode::LyingLength:
        out.SendHead(StatusHead(200, {{"Content-Length", "100000000000"}, {"ETag", kTag}}));
        while (out.Send(slice)) {
        }
        break;
      case Mode::NoLength:
        out.SendHead(StatusHead(200, {{"ETag", kTag}}));
        while (out.Send(slice)) {
        }
        break;
    }
  }

  std::string archive_;
  std::atomic<Mode> mode_{Mode::Honest};
  std::mutex mutex_;
  std::string range_;
  std::string ifRange_;
  ScriptedServer server_;  // last: its threads stop before the rest goes
};

struct Outcome {
  int doneCalls = 0;
  PackInstallResult result;
  float maxProgress = 0;
  float firstProgress = -1;
};

class PackDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings::SetForTests(kCredentialSetting, kTestCredential);
    client = GameObject::Create("Client")->AddComponent<ContentApiClient>();
    client->baseAddress = service.baseAddress();
    client->stallTimeoutSeconds = 1;
    data = scratch.dataPath();
    pack.name = "Demo";
    pack.idText = "demo";
    pack.versionText = "1";
    pack.sizeBytes = static_cast<std::int64_t>(archive.size());
    pack.sha256 = Sha256Of(archive);
  }

  static std::string Sha256Of(const std::string& bytes) {
    ScratchFolder folder;
    WriteFile(folder.path() / "bytes", bytes);
    return engine::FileSha256(folder.path() / "bytes");
  }

  Outcome Install() {
    auto outcome = std::make_shared<Outcome>();
    client->StartCoroutine(client->PackDownloadRoutine(
        pack,
        [outcome](float bytes) {
          if (outcome->firstProgress < 0) outcome->firstProgress = bytes;
          outcome->maxProgress = std::max(outcome->maxProgress, bytes);
        },
        [outcome](const PackInstallResult& result) {
          ++outcome->doneCalls;
          outcome->result = result;
        }));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (outcome->doneCalls == 0 && std::chrono::steady_clock::now() < end) {
      h.Step();
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    EXPECT_EQ(outcome->doneCalls, 1);
    return *outcome;
  }

  fs::path Spool() const { return data / ".wordpacks-spool"; }
  fs::path Part() const { return Spool() / "demo-1.zip.part"; }
  bool Installed() const { return fs::is_regular_file(data / "pack_Demo_demo" / "database" / "pack_Demo_demo.db"); }

  // A pack archive of some size: its database and a stored picture of random bytes.
  std::string archive = packtest::PackZipOf("pack_Demo_demo", {{"media/big.bin", RandomBytes(600 * 1024, 5)}});
  ArchiveService service{archive};
  testdata::ScratchFolders scratch;
  testkit::Harness h;
  ContentApiClient* client = nullptr;
  fs::path data;
  PackInfo pack;
};

// A service that sends more than it listed is cut off within the listed size and the margin,
// whether it announced the length or not, and nothing of the download is left.
TEST_F(PackDownloadTest, MoreThanListedIsRefusedAndRemoved) {
  pack.sizeBytes = 1000;
  pack.sha256.reset();
  for (const Mode mode : {Mode::LyingLength, Mode::NoLength}) {
    SCOPED_TRACE(static_cast<int>(mode));
    service.SetMode(mode);
    const Outcome outcome = Install();
    EXPECT_FALSE(outcome.result.ok);
    EXPECT_EQ(outcome.result.kind, PackInstallError::BadArchive) << outcome.result.error;
    EXPECT_LE(outcome.maxProgress, 1000.0f + 64 * 1024);
    EXPECT_FALSE(fs::exists(Spool()));
    EXPECT_FALSE(Installed());
  }
}

// Without a listed size the expansion limit bounds the download: refused as too large, removed.
TEST_F(PackDownloadTest, AnUnlistedSizeIsBoundedByTheExpansionLimit) {
  pack.sizeBytes = 0;
  pack.sha256.reset();
  Settings::SetForTests(kMaxExpandedBytesSetting, "1");
  service.SetMode(Mode::NoLength);
  const Outcome outcome = Install();
  Settings::SetForTests(kMaxExpandedBytesSetting, std::to_string(kDefaultMaxExpandedMiB));
  EXPECT_FALSE(outcome.result.ok);
  EXPECT_EQ(outcome.result.kind, PackInstallError::TooLarge) << outcome.result.error;
  EXPECT_LE(outcome.maxProgress, 1024.0f * 1024.0f);
  EXPECT_FALSE(fs::exists(Spool()));
}

TEST_F(PackDownloadTest, AChecksumMismatchIsRefusedBeforeExtraction) {
  pack.sha256 = Sha256Of("another archive");
  const Outcome outcome = Install();
  EXPECT_FALSE(outcome.result.ok);
  EXPECT_EQ(outcome.result.kind, PackInstallError::BadArchive);
  EXPECT_NE(outcome.result.error.find("SHA-256"), std::string::npos) << outcome.result.error;
  EXPECT_FALSE(Installed());
  EXPECT_FALSE(fs::exists(Spool()));
  EXPECT_EQ(h.log.Count(LogLevel::Info, "Pack archive written"), 0) << "nothing reached the extraction";
}

// A download broken off half-way (the connection cut, or the service stalled past the timeout)
// keeps its part; the next installation asks for the rest only, and the progress starts there.
TEST_F(PackDownloadTest, ABrokenOffDownloadResumesWithTheRestOnly) {
  struct Case {
    Mode mode;
    PackInstallError kind;
  };
  const std::size_t half = archive.size() / 2;
  for (const Case& c :
       {Case{Mode::CutHalfWay, PackInstallError::Download}, Case{Mode::Stalls, PackInstallError::Stalled}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    fs::remove_all(data / "pack_Demo_demo");
    service.SetMode(c.mode);
    const Outcome broken = Install();
    EXPECT_FALSE(broken.result.ok);
    EXPECT_EQ(broken.result.kind, c.kind) << broken.result.error;
    ASSERT_EQ(fs::file_size(Part()), half);
    EXPECT_FALSE(Installed());

    service.SetMode(Mode::Honest);
    const std::uint64_t sentBefore = service.bodyBytesSent();
    const Outcome resumed = Install();
    ASSERT_TRUE(resumed.result.ok) << resumed.result.error;
    EXPECT_EQ(service.bodyBytesSent() - sentBefore, archive.size() - half);
    EXPECT_EQ(service.lastRange(), std::make_pair("bytes=" + std::to_string(half) + "-", std::string(kTag)));
    EXPECT_EQ(resumed.firstProgress, static_cast<float>(half));
    EXPECT_TRUE(Installed());
    EXPECT_FALSE(fs::exists(Spool()));
  }
}

// A service that ignores ranges sends the whole archive again; it replaces the part and is checked
// like any other. Without a checksum in the list the resumed archive is still checked by its size.
TEST_F(PackDownloadTest, AServiceThatIgnoresRangesStillGivesAWholeCheckedArchive) {
  for (const bool listedSha : {true, false}) {
    SCOPED_TRACE(listedSha);
    if (!listedSha) pack.sha256.reset();
    fs::remove_all(data / "pack_Demo_demo");
    service.SetMode(Mode::CutHalfWay);
    ASSERT_FALSE(Install().result.ok);
    ASSERT_TRUE(fs::exists(Part()));

    service.SetMode(Mode::IgnoresRange);
    const std::uint64_t sentBefore = service.bodyBytesSent();
    const Outcome outcome = Install();
    ASSERT_TRUE(outcome.result.ok) << outcome.result.error;
    EXPECT_EQ(service.bodyBytesSent() - sentBefore, archive.size());
    EXPECT_TRUE(Installed());
    EXPECT_FALSE(fs::exists(Spool()));
  }
}

}  // namespace
