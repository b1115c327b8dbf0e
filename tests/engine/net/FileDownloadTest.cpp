/*
 * Runs FileDownload against local HTTP servers and checks what ends up in the part file, the
 * checksum and the result. The fixture serves a random archive through a pack server and builds
 * options that point at a part file and a validator file in a second scratch folder. Tests adjust
 * those options, start a download and poll isDone() until it ends or a deadline passes. Scripted
 * servers supply the answers a pack server would not give: a false length, a body without end,
 * silence.
 */
#include "engine/net/FileDownload.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/tools/TestServers.h"

namespace {

using engine::FileDownload;
using engine::FileDownloadOptions;
using engine::FileDownloadResult;
using namespace testing_servers;
using namespace std::chrono_literals;

// Watches without driving the download, so the transfer has to advance on its own. False means the
// limit passed, which callers turn into a failed assertion.
bool WaitUntilDone(const FileDownload& download, std::chrono::seconds limit = 20s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!download.isDone()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

class FileDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(served.path() / "packs.json", R"({"packs":[]})");
    WriteFile(served.path() / "animals.zip", RandomBytes(200 * 1024, 11));
    archive = ReadFile(served.path() / "animals.zip");
    server = std::make_unique<RunningPackServer>(served.path());
    // A fatal failure in SetUp keeps the test body from running, so no test starts without a bound
    // server.
    ASSERT_EQ(server->bindError(), "");
  }
  // Needs the running server for its address. Repeated calls name the same two files, so a later
  // download in a test meets what an earlier one left there.
  FileDownloadOptions Options() const {
    FileDownloadOptions options;
    options.url = server->baseAddress() + "/packs/animals";
    options.headers = {{"Authorization", std::string("Bearer ") + kTestCredential}};
    options.file = local.path() / "animals.part";
    options.validatorFile = local.path() / "animals.validator";
    options.computeSha256 = true;
    return options;
  }

  // Members are destroyed in reverse order: the server goes first, while the folder it serves
  // still exists.
  ScratchFolder served;
  ScratchFolder local;
  std::string archive;
  std::unique_ptr<RunningPackServer> server;
};

// A part of the archive that is kept is continued with a range; one the service no longer has in
// that revision (another validator) is replaced by the whole archive. Either way the file and its
// checksum are the archive's.
TEST_F(FileDownloadTest, AKeptPartIsContinuedOrReplaced) {
  auto first = FileDownload::Start(Options());
  ASSERT_TRUE(WaitUntilDone(*first));
  ASSERT_EQ(first->result(), FileDownloadResult::Success) << first->error();
  const std::string tag = ReadFile(local.path() / "animals.validator");
  EXPECT_FALSE(tag.empty());
  const std::string sha = first->sha256();
  EXPECT_EQ(sha, engine::FileSha256(served.path() / "animals.zip"));
  EXPECT_EQ(sha.size(), 64u);

  struct Case {
    const char* label;
    std::size_t kept;
    std::string validator;
    std::uint64_t resumedFrom;
  };
  // The archive has 204800 bytes, so half is 102400: the first case expects 102400 received with
  // status 206, the other two 204800 with status 200.
  const std::size_t half = archive.size() / 2;
  const Case cases[] = {
      {"same revision", half, tag, half},
      {"another revision", half, "\"not-this-one\"", 0},
      {"nothing kept", 0, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    WriteFile(local.path() / "animals.part", archive.substr(0, c.kept));
    auto options = Options();
    if (!c.validator.empty()) options.validator = c.validator;
    auto download = FileDownload::Start(std::move(options));
    ASSERT_TRUE(WaitUntilDone(*download));
    ASSERT_EQ(download->result(), FileDownloadResult::Success) << download->error();
    EXPECT_EQ(download->resumedFrom(), c.resumedFrom);
    EXPECT_EQ(download->receivedBytes(), archive.size() - c.resumedFrom);
    EXPECT_EQ(download->responseCode(), c.resumedFrom > 0 ? 206 : 200);
    EXPECT_EQ(ReadFile(local.path() / "animals.part"), archive);
    // The checksum has to cover the kept bytes as well as those received now, or the resumed case
    // would differ.
    EXPECT_EQ(download->sha256(), sha);
  }
}

TEST_F(FileDownloadTest, BoundsAndStallsEndTheTransfer) {
  ScriptedServer hostile([](const ScriptedRequest& request, ScriptedServer::Connection& out) {
    if (request.path == "/lying") {
      // Announces 100000000000 bytes against a limit of 307200, so the length alone can give it
      // away; /endless can be caught just by counting what arrives.
      out.SendHead(StatusHead(200, {{"Content-Length", "100000000000"}}));
      while (out.Send(std::string(64 * 1024, 'l'))) {
      }
    } else if (request.path == "/endless") {  // no length: the body ends when the connection does
      out.SendHead(StatusHead(200));
      while (out.Send(std::string(64 * 1024, 'e'))) {
      }
    } else if (request.path == "/stall") {
      out.SendHead(StatusHead(200, {{"Content-Length", "100000"}}));
      out.Send(std::string(1000, 's'));
      // Outlasts both the 1s stall timeout and the 20s wait below, so the client has to end this
      // transfer itself.
      out.Wait(30s);
    }
  });
  struct Case {
    const char* path;
    FileDownloadResult result;
    std::uint64_t maxFileBytes;
  };
  const Case cases[] = {
      {"/lying", FileDownloadResult::TooLarge, 300 * 1024},
      {"/endless", FileDownloadResult::TooLarge, 300 * 1024},
      {"/stall", FileDownloadResult::Stalled, 300 * 1024},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto options = Options();
    options.url = hostile.url(c.path);
    options.maxFileBytes = c.maxFileBytes;
    options.stallTimeout = 1s;
    auto download = FileDownload::Start(std::move(options));
    ASSERT_TRUE(WaitUntilDone(*download));
    EXPECT_EQ(download->result(), c.result) << ToString(download->result()) << " " << download->error();
    EXPECT_LE(download->fileBytes(), c.maxFileBytes);
    EXPECT_LE(fs::file_size(local.path() / "animals.part"), c.maxFileBytes);
  }
}

TEST_F(FileDownloadTest, ACancelEndsABlockedTransferAtOnce) {
  ScriptedServer silent([](const ScriptedRequest&, ScriptedServer::Connection& out) {
    out.SendHead(StatusHead(200, {{"Content-Length", "100000"}}));
    out.Wait(60s);
  });
  auto options = Options();
  options.url = silent.url("/silent");
  auto download = FileDownload::Start(std::move(options));
  while (silent.requests() == 0) std::this_thread::sleep_for(1ms);
  // The loop above has seen the request reach the server, so this cancels a transfer in flight.
  // The server would stay silent for 60s; finishing within 5s is therefore the cancel's doing.
  download->Cancel();
  ASSERT_TRUE(WaitUntilDone(*download, 5s));
  EXPECT_EQ(download->result(), FileDownloadResult::Cancelled);
  // The count is read right after the handle is released, with no waiting in between.
  download.reset();
  EXPECT_EQ(FileDownload::runningCount(), 0);
}

}  // namespace
