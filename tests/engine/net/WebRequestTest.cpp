/*
 * Takes WebRequest through its life cycle against local servers and checks how answers and
 * failures map to results. A request is created, given handlers and headers, sent, and then polled
 * with the static PollAll() on the test's own thread until isDone(). Since activeCount() is static
 * too, it is state shared between tests, and several of them check that it returns to zero. The
 * pack server gives ordinary answers, FaultServer gives broken, redirected and slow ones, and
 * RequestRecorder shows the request head as it was sent.
 */
#include "engine/net/WebRequest.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/io/Log.h"
#include "tests/tools/TestServers.h"

namespace {

using engine::DownloadHandlerBuffer;
using engine::WebRequest;
using engine::WebRequestResult;
using namespace testing_servers;
using namespace std::chrono_literals;

// The frame loop, as the engine core runs it: one poll per frame until the request is done.
bool PollUntilDone(const WebRequest& request, std::chrono::seconds limit = 20s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Tested before the first poll, so a request that is already finished returns true without one,
  // even if the deadline has passed.
  while (!request.isDone()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    WebRequest::PollAll();
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Stops polling as soon as some of the body is counted, which leaves the request in mid-transfer
// for the abort tests. It returns false on a timeout and also when the request finished first,
// because then nothing is left to abort.
bool PollUntilBytesArrive(const WebRequest& request, std::chrono::seconds limit = 20s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (request.downloadedBytes() == 0 && !request.isDone()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    WebRequest::PollAll();
    std::this_thread::sleep_for(1ms);
  }
  return !request.isDone();
}

// Builds the request but leaves sending to the caller. No credential means no Authorization header
// at all, while an empty one still sends the header with the value "Bearer ".
std::shared_ptr<WebRequest> Get(const std::string& url, const std::optional<std::string>& credential) {
  auto request = WebRequest::Create(url, "GET");
  request->SetDownloadHandler(std::make_shared<DownloadHandlerBuffer>());
  if (credential) request->SetRequestHeader("Authorization", "Bearer " + *credential);
  return request;
}

class WebRequestPackServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(folder.path() / "packs.json", R"({"packs":[{"name":"Animals","idText":"animals"}]})");
    WriteFile(folder.path() / "animals.zip", archive);
    server = std::make_unique<RunningPackServer>(folder.path());
    ASSERT_EQ(server->bindError(), "");
  }

  // The folder is declared before the server and so outlives it on destruction. The archive is
  // filled during construction, before SetUp writes it to disk.
  ScratchFolder folder;
  std::string archive = RandomBytes(300 * 1024);
  std::unique_ptr<RunningPackServer> server;
};

TEST_F(WebRequestPackServerTest, SuccessDeliversTheBodyAndItsByteCount) {
  auto request = Get(server->baseAddress() + "/packs/animals", kTestCredential);
  auto operation = request->SendWebRequest();
  // No poll has run yet, so both the operation and the request must still report work in progress.
  EXPECT_FALSE(operation.isDone());
  EXPECT_EQ(request->result(), WebRequestResult::InProgress);
  ASSERT_TRUE(PollUntilDone(*request));

  EXPECT_TRUE(operation.isDone());
  EXPECT_EQ(request->result(), WebRequestResult::Success) << request->error();
  EXPECT_EQ(request->responseCode(), 200);
  EXPECT_EQ(request->error(), "");
  EXPECT_EQ(request->downloadedBytes(), archive.size());
  EXPECT_EQ(request->downloadHandler()->text(), archive);
  EXPECT_FLOAT_EQ(request->downloadProgress(), 1.0f);
  EXPECT_EQ(WebRequest::activeCount(), 0u);

  auto list = Get(server->baseAddress() + "/packs", kTestCredential);
  list->SendWebRequest();
  ASSERT_TRUE(PollUntilDone(*list));
  // The answer is the array from packs.json without the object around it.
  EXPECT_EQ(list->downloadHandler()->text(), R"([{"name":"Animals","idText":"animals"}])");
}

TEST_F(WebRequestPackServerTest, HttpFailuresAreProtocolErrors) {
  struct Case {
    const char* label;
    std::string path;
    std::optional<std::string> credential;
    long status;
  };
  const Case cases[] = {
      {"no credential", "/packs", std::nullopt, 401},
      {"wrong credential", "/packs", std::string("wrong"), 401},
      {"empty credential", "/packs", std::string(), 401},
      {"unknown pack", "/packs/plants", std::string(kTestCredential), 404},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto request = Get(server->baseAddress() + c.path, c.credential);
    request->SendWebRequest();
    ASSERT_TRUE(PollUntilDone(*request));
    EXPECT_EQ(request->result(), WebRequestResult::ProtocolError);
    EXPECT_EQ(request->responseCode(), c.status);
    // The error text has to name the status, for example "401", so that a logged message is enough
    // to tell the failures apart.
    EXPECT_NE(request->error().find(std::to_string(c.status)), std::string::npos) << request->error();
  }
}

TEST_F(WebRequestPackServerTest, NeitherSideLogsTheCredential) {
  engine::LogCapture capture;
  // One credential the server accepts and one it refuses, so the logging of both outcomes is
  // covered.
  for (const char* credential : {kTestCredential, "wrong-credential-91"}) {
    auto request = Get(server->baseAddress() + "/packs/animals", std::string(credential));
    request->SendWebRequest();
    ASSERT_TRUE(PollUntilDone(*request));
  }
  server->Stop();  // the server logs from its own threads; read the capture once they are done
  // Shows that the capture really records the server's lines; on an empty log the two checks below
  // would pass without proving anything.
  EXPECT_TRUE(capture.Contains("GET /packs/animals 200")) << capture.Dump();
  EXPECT_FALSE(capture.Contains(kTestCredential)) << capture.Dump();
  EXPECT_FALSE(capture.Contains("wrong-credential-91")) << capture.Dump();
}

TEST(WebRequestTest, FailuresWithoutAnAnswerAreConnectionErrors) {
  const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/packs";
  // Nothing listening, a scheme other than HTTP, and text that is no URL: in none of them does an
  // HTTP status arrive, so the code stays 0. The file URL may name a file that exists, so the
  // empty buffer also shows that its content was not delivered.
  for (const std::string& url : {refused, std::string("file:///etc/hostname"), std::string("not a url")}) {
    SCOPED_TRACE(url);
    auto request = Get(url, kTestCredential);
    request->SendWebRequest();
    ASSERT_TRUE(PollUntilDone(*request));
    EXPECT_EQ(request->result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(request->responseCode(), 0);
    EXPECT_FALSE(request->error().empty());
    EXPECT_TRUE(request->downloadHandler()->data().empty());
  }
}

TEST(WebRequestTest, FaultyAnswersAreNeverSuccess) {
  FaultServer faults;
  struct Case {
    const char* path;
    WebRequestResult result;
    long status;
  };
  // The status alone does not decide the result. /truncated has a 200 but loses part of its body
  // and is a ConnectionError; the two redirect cases both end at 302, yet the loop is a
  // ProtocolError and the refused change of scheme a ConnectionError.
  const Case cases[] = {
      {"/status/500", WebRequestResult::ProtocolError, 500},
      {"/status/204", WebRequestResult::Success, 204},
      {"/truncated", WebRequestResult::ConnectionError, 200},
      {"/redirect-loop", WebRequestResult::ProtocolError, 302},
      {"/redirect-https", WebRequestResult::ConnectionError, 302},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto request = Get(faults.url(c.path), kTestCredential);
    request->SendWebRequest();
    ASSERT_TRUE(PollUntilDone(*request));
    EXPECT_EQ(request->result(), c.result) << request->error();
    EXPECT_EQ(request->responseCode(), c.status);
  }
  EXPECT_EQ(faults.echoHits(), 0) << "no hop to another scheme";
}

// Redirects are followed; the credential goes along only to the host it was set for.
TEST(WebRequestTest, RedirectsAreFollowedAndTheCredentialStaysWithItsHost) {
  struct Case {
    const char* path;
    int credentialsSeen;
  };
  for (const Case& c : {Case{"/redirect-same", 1}, Case{"/redirect", 0}}) {
    SCOPED_TRACE(c.path);
    // A new server for each case, so the hit counters below start from zero.
    FaultServer faults;
    auto request = Get(faults.url(c.path), kTestCredential);
    request->SendWebRequest();
    ASSERT_TRUE(PollUntilDone(*request));
    EXPECT_EQ(request->result(), WebRequestResult::Success) << request->error();
    EXPECT_EQ(request->responseCode(), 200);
    EXPECT_EQ(request->downloadHandler()->text(), "GET|-none-|-none-|");
    EXPECT_EQ(faults.echoHits(), 1);
    EXPECT_EQ(faults.echoHitsWithCredential(), c.credentialsSeen);
    EXPECT_TRUE(faults.lastUserAgent().starts_with("wordpacks/")) << faults.lastUserAgent();
    // The prefix alone is not enough: something has to follow the slash.
    EXPECT_GT(faults.lastUserAgent().size(), std::string("wordpacks/").size());
  }
}

TEST(WebRequestTest, TruncatedBodyKeepsTheBytesThatArrived) {
  FaultServer faults;
  auto request = Get(faults.url("/truncated"), std::nullopt);
  request->SendWebRequest();
  ASSERT_TRUE(PollUntilDone(*request));
  EXPECT_EQ(request->result(), WebRequestResult::ConnectionError);
  // The request failed, yet the count still reports the part of the body that came through.
  EXPECT_EQ(request->downloadedBytes(), 500u);
}

TEST(WebRequestTest, SendsMethodUploadAndHeadersAsGiven) {
  FaultServer faults;
  struct Case {
    const char* method;
    std::optional<std::string> body;
    std::optional<std::string> probe;
    std::string expected;
  };
  // The echo joins its fields with "|": the method first, the X-Probe value third and the body
  // last, with "-none-" for a missing probe. PUT with probe "two" and body "raw" thus gives
  // "PUT|-none-|two|raw".
  const Case cases[] = {
      {"GET", std::nullopt, std::string("one"), "GET|-none-|one|"},
      {"POST", std::string(R"({"a":1})"), std::nullopt, R"(POST|-none-|-none-|{"a":1})"},
      {"PUT", std::string("raw"), std::string("two"), "PUT|-none-|two|raw"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    auto request = WebRequest::Create(faults.url("/echo"), c.method);
    request->SetDownloadHandler(std::make_shared<DownloadHandlerBuffer>());
    if (c.body)
      request->SetUploadHandler(
          std::make_shared<engine::UploadHandlerRaw>(std::vector<std::uint8_t>(c.body->begin(), c.body->end())));
    if (c.probe) request->SetRequestHeader("X-Probe", *c.probe);
    request->SendWebRequest();
    ASSERT_TRUE(PollUntilDone(*request));
    EXPECT_EQ(request->result(), WebRequestResult::Success) << request->error();
    EXPECT_EQ(request->downloadHandler()->text(), c.expected);
  }
}

TEST(WebRequestTest, HeaderValuesGoOnTheWireUnchanged) {
  const std::pair<std::string, std::string> cases[] = {
      {"Bearer abc", "Authorization: Bearer abc\r\n"},
      {"Bearer ", "Authorization: Bearer \r\n"},  // an empty credential: the prefix alone
      {"", "Authorization:\r\n"},
  };
  for (const auto& [value, line] : cases) {
    SCOPED_TRACE(value);
    RequestRecorder recorder;
    // No download handler is set, and the request must still succeed.
    auto request = WebRequest::Create(recorder.url(), "GET");
    request->SetRequestHeader("Authorization", value);
    request->SendWebRequest();
    ASSERT_TRUE(PollUntilDone(*request));
    EXPECT_EQ(request->result(), WebRequestResult::Success) << request->error();
    const std::string head = recorder.head();
    EXPECT_TRUE(head.starts_with("GET /recorded HTTP/1.1\r\n")) << head;
    // The leading line break ties the match to the start of a header line, and the one at the end
    // of the expected line pins the value's end. A trimmed space after "Bearer", or a header
    // dropped because its value is empty, would therefore fail.
    EXPECT_NE(head.find("\r\n" + line), std::string::npos) << head;
  }
}

TEST(WebRequestTest, RefusesHeaderInjectionWithoutEchoingTheValue) {
  // This request is never sent; the address just has to be acceptable to Create().
  auto request = WebRequest::Create("http://127.0.0.1:1/", "GET");
  // The last value needs its explicit length of 7, six letters and the NUL. Built from the literal
  // alone, the string would stop before the NUL and hold nothing to refuse.
  for (const std::string& value :
       {std::string("Bearer s3cret\r\nX-Evil: 1"), std::string("s3cret\n"), std::string("s3cret\0", 7)}) {
    // Caught by hand rather than with EXPECT_THROW, because the message has to be inspected: it
    // must not repeat a value that may be a credential.
    try {
      request->SetRequestHeader("Authorization", value);
      ADD_FAILURE() << "accepted a header value with a line break or NUL";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos);
    }
  }
  EXPECT_THROW(request->SetRequestHeader("Bad Name", "x"), std::invalid_argument);
  // The method also becomes part of the request line, so a line break in it is refused as early as
  // Create().
  EXPECT_THROW(WebRequest::Create("http://127.0.0.1:1/", "GET /x HTTP/1.1\r\n"), std::invalid_argument);
}

TEST(WebRequestTest, ProgressRisesWhileTheBodyArrives) {
  FaultServer faults;
  auto request = Get(faults.url("/slow"), std::nullopt);
  request->SendWebRequest();
  std::vector<float> seen;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // Polls here instead of in PollUntilDone() to take a progress sample after every poll. The loop
  // can also end at the deadline, hence the isDone() assertion after it.
  while (!request->isDone() && std::chrono::steady_clock::now() < deadline) {
    WebRequest::PollAll();
    seen.push_back(request->downloadProgress());
    std::this_thread::sleep_for(2ms);
  }
  ASSERT_TRUE(request->isDone());
  EXPECT_EQ(request->result(), WebRequestResult::Success) << request->error();
  EXPECT_EQ(request->downloadedBytes(), std::uint64_t{FaultServer::kSlowSlice * FaultServer::kSlowSlices});
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  // Sorted samples alone would also fit a jump from 0 straight to 1; at least one value strictly
  // in between shows progress during the transfer.
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](float p) { return p > 0.0f && p < 1.0f; }));
}

TEST(WebRequestTest, AbortEndsTheTransferAtOnce) {
  FaultServer faults;
  auto request = Get(faults.url("/slow"), std::nullopt);
  request->SendWebRequest();
  ASSERT_TRUE(PollUntilBytesArrive(*request));
  request->Abort();
  // No poll comes between Abort() and these checks, so the abort has to settle the result, the
  // error and the active count before it returns.
  EXPECT_TRUE(request->isDone());
  EXPECT_EQ(request->result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(request->error(), "Request aborted");
  EXPECT_EQ(WebRequest::activeCount(), 0u);
  const auto bytes = request->downloadedBytes();
  // The server still had data to send; a later poll must not add any of it to an aborted request.
  WebRequest::PollAll();
  EXPECT_EQ(request->downloadedBytes(), bytes);
  request->Abort();  // already done: nothing changes
  EXPECT_EQ(request->error(), "Request aborted");
}

TEST(WebRequestTest, DroppedRequestIsAbortedAndItsConnectionClosed) {
  FaultServer faults;
  {
    auto request = Get(faults.url("/slow"), std::nullopt);
    auto operation = request->SendWebRequest();
    ASSERT_TRUE(PollUntilBytesArrive(*request));
    EXPECT_EQ(WebRequest::activeCount(), 1u);
  }  // the owner (say, a stopped coroutine) lets go of both the request and its operation
  // Checked before the next poll: letting go of the request is enough to take it off the active
  // count. The poll that follows must then cope with its absence.
  EXPECT_EQ(WebRequest::activeCount(), 0u);
  WebRequest::PollAll();
  // The server notices the closed connection in its own time, so the test waits up to 10s for it.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!faults.clientLeft() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  EXPECT_TRUE(faults.clientLeft());
}

}  // namespace

namespace {

// A body sent to a file: complete on success, the file closed once the request is done; a file
// that cannot be created ends the request before anything is sent.
TEST_F(WebRequestPackServerTest, FileHandlerSpoolsTheBodyToDisk) {
  ScratchFolder target;
  struct Case {
    const char* label;
    std::filesystem::path file;
    WebRequestResult result;
  };
  const std::vector<Case> cases = {
      {"writable", target.path() / "body.bin", WebRequestResult::Success},
      {"no such folder", target.path() / "missing" / "body.bin", WebRequestResult::DataProcessingError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto request = WebRequest::Create(server->baseAddress() + "/packs/animals", "GET");
    request->SetDownloadHandler(std::make_shared<engine::DownloadHandlerFile>(c.file));
    request->SetRequestHeader("Authorization", std::string("Bearer ") + kTestCredential);
    request->SendWebRequest();
    ASSERT_TRUE(PollUntilDone(*request));
    EXPECT_EQ(request->result(), c.result) << request->error();
    // A file handler does not show up through downloadHandler(), so the body has to be read from
    // the file.
    EXPECT_EQ(request->downloadHandler(), nullptr);
    if (c.result == WebRequestResult::Success) {
      EXPECT_EQ(request->downloadedBytes(), archive.size());
      // Read while the request object is still alive, so the bytes must be on disk once it is
      // done, not just after it is destroyed.
      EXPECT_EQ(ReadFile(c.file), archive);
    } else {
      EXPECT_FALSE(std::filesystem::exists(c.file));
    }
  }
}

}  // namespace
