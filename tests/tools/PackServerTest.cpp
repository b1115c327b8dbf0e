/*
 * Starts the pack server on loopback ports and checks what clients get back: the list, archives,
 * byte ranges, refusals and log lines. The in-process fixtures write a pack folder, start a
 * RunningPackServer on it and give up if it could not bind; an HttpClient or a raw socket then
 * talks to its port. ServerProcess runs the built program as a child instead, where memory has to
 * be measured apart from the test's own. Tests replace files under a running server and expect the
 * next answer to follow. Before log lines are counted, the server is stopped.
 */
#include "tools/server/PackServer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <fstream>

#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/archive/ZipArchive.h"
#include "engine/io/Log.h"
#include "tests/tools/TestServers.h"

namespace {

using namespace testing_servers;

// The entries hold a nested object, a null and an identifier with a space, so a server that
// rebuilt the objects from a few known members would show a difference.
const char* const kList = R"({"packs":[
  {"name":"Animals","idText":"animals","versionText":"3","sizeBytes":1234,"publisher":{"id":7}},
  {"name":"Plants","idText":"plants two","versionText":null}]})";

class PackServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = scratch.path() / "root";
    WriteFile(root / "packs.json", kList);
    engine::ZipWriter writer;
    // This is a real archive, while the other .zip files here hold plain text. That is enough,
    // since the tests compare bytes and do not unpack them.
    ASSERT_TRUE(writer.AddFile("pack.db", "database"));
    ASSERT_TRUE(writer.Save(root / "animals.zip"));
    WriteFile(root / "plants two.zip", "plants archive");
    // This file lies beside the pack folder and nested.zip lies one level below it. Their texts
    // are what the identifier test searches for in the answers.
    WriteFile(scratch.path() / "secret.zip", "outside the pack folder");
    WriteFile(root / "sub" / "nested.zip", "below a folder");
    server = std::make_unique<RunningPackServer>(root);
    // A fatal failure in SetUp makes gtest skip the test body, so no test talks to a server that
    // did not bind.
    ASSERT_EQ(server->bindError(), "");
    client = std::make_unique<HttpClient>("127.0.0.1", server->port());
  }

  // With nullopt no Authorization header is sent at all, while an empty string sends one without a
  // value. The credential test needs both; the other tests rely on the default, which is the right
  // credential.
  std::optional<HttpResponse> Get(const std::string& path,
                                  std::optional<std::string> authorization = std::string("Bearer ") + kTestCredential) {
    Headers headers;
    if (authorization) headers.emplace_back("Authorization", *authorization);
    return client->Get(path.c_str(), headers);
  }

  // Members are destroyed in reverse order: the client first, then the server, and the scratch
  // folder last. Keep it declared above the server that reads from it.
  ScratchFolder scratch;
  fs::path root;
  std::unique_ptr<RunningPackServer> server;
  std::unique_ptr<HttpClient> client;
};

TEST_F(PackServerTest, ListIsTheArrayOfThePackObjectsAsWritten) {
  auto response = Get("/packs");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->get_header_value("Content-Type"), "application/json");
  // Parsed values are compared, so spacing and the order of members may differ, but no member may
  // be lost or changed.
  EXPECT_EQ(nlohmann::json::parse(response->body), nlohmann::json::parse(kList)["packs"]);

  // The form the builder writes: the array itself.
  const std::string bare = nlohmann::json::parse(kList)["packs"].dump();
  // The list is replaced under the running server and the next answer has to show the new one, so
  // the server cannot keep what it read first.
  WriteFile(root / "packs.json", bare);
  response = Get("/packs");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(nlohmann::json::parse(response->body), nlohmann::json::parse(bare));
}

TEST_F(PackServerTest, ArchiveIsServedByItsDecodedIdentifier) {
  auto response = Get("/packs/animals");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->get_header_value("Content-Type"), "application/zip");
  EXPECT_EQ(response->body, ReadFile(root / "animals.zip"));

  // %20 is decoded before the lookup, which leads to the file "plants two.zip".
  auto spaced = Get("/packs/plants%20two");
  ASSERT_TRUE(spaced);
  EXPECT_EQ(spaced->status, 200);
  EXPECT_EQ(spaced->body, "plants archive");

  // The builder's layout, where the item path points, comes first.
  WriteFile(root / "packs" / "plants two", "plants as built");
  // The request is the same as before and plants two.zip is still there. The file packs/plants
  // two, which has no extension, now has to win over it.
  auto built = Get("/packs/plants%20two");
  ASSERT_TRUE(built);
  EXPECT_EQ(built->status, 200);
  EXPECT_EQ(built->body, "plants as built");
}

TEST_F(PackServerTest, IdentifiersNeverReachOutsideTheFolder) {
  struct Case {
    const char* path;
    int status;
  };
  // An identifier is judged after one decoding: "..%2Fsecret" becomes "../secret" and is refused
  // by its form with 400. "%252E%252E%252Fsecret" becomes the text "%2E%2E%2Fsecret", which is an
  // odd but possible name that no file has, hence 404. A second decoding would turn it into
  // "../secret".
  const Case cases[] = {
      {"/packs/../secret", 400},
      {"/packs/..%2Fsecret", 400},
      {"/packs/%2E%2E%2Fsecret", 400},
      {"/packs/..%5Csecret", 400},
      {"/packs/sub%2Fnested", 400},
      {"/packs/%2E%2E", 400},
      {"/packs/", 400},
      {"/packs/animals%00", 400},
      {"/packs/%252E%252E%252Fsecret", 404},
      {"/packs/secret", 404},
      {"/packs/sub", 404},
      {"/elsewhere", 404},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto response = Get(c.path);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, c.status);
    // The status alone would not show that a file's content went out with the answer, so the body
    // is searched for the texts that SetUp wrote.
    EXPECT_EQ(response->body.find("outside the pack folder"), std::string::npos);
    EXPECT_EQ(response->body.find("below a folder"), std::string::npos);
  }
}

TEST_F(PackServerTest, EveryRequestNeedsTheCredentialHeader) {
  const std::string credential = kTestCredential;
  // The header value has to match as a whole. The rows vary one thing at a time: no scheme, a
  // scheme in lower case, a second space, one character too many and one too few.
  const std::optional<std::string> refused[] = {
      std::nullopt,
      std::string(),
      "Bearer ",
      "Bearer wrong",
      credential,
      "bearer " + credential,
      "Bearer  " + credential,
      "Bearer " + credential + "x",
      "Bearer " + credential.substr(0, credential.size() - 1),
  };
  for (const auto& authorization : refused) {
    SCOPED_TRACE(authorization.value_or("(none)"));
    // A pack that does not exist gives 401 as well, not 404, so the credential is checked before
    // the lookup and the answer does not tell which packs there are.
    for (const char* path : {"/packs", "/packs/animals", "/packs/missing"}) {
      auto response = Get(path, authorization);
      ASSERT_TRUE(response);
      EXPECT_EQ(response->status, 401) << path;
      EXPECT_EQ(response->body.find("database"), std::string::npos);
    }
  }
  // The right credential is the second of two headers. The request must be refused, not accepted
  // because one of them matches.
  Headers twice{{"Authorization", "Bearer wrong"}, {"Authorization", "Bearer " + credential}};
  auto response = client->Get("/packs", twice);
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 401);
}

TEST_F(PackServerTest, UnreadableListIsAServerErrorThatIsLogged) {
  // The contents are, in turn, an empty file, broken JSON, "packs" as an object, no "packs" at all
  // and a bare number. The last three parse, so the server has to check the shape as well.
  for (const char* content : {"", "{not json", R"({"packs":{}})", R"({"other":[]})", "7"}) {
    SCOPED_TRACE(content);
    WriteFile(root / "packs.json", content);
    auto response = Get("/packs");
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 500);
  }
  // The capture begins after the loop, so that the failures above are not counted and the removed
  // file accounts for exactly one line.
  engine::LogCapture capture;
  fs::remove(root / "packs.json");
  auto response = Get("/packs");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 500);
  server->Stop();
  EXPECT_EQ(capture.Count(engine::LogLevel::Error, "packs.json"), 1) << capture.Dump();
}

TEST_F(PackServerTest, LogsOneLinePerRequestWithoutHeaders) {
  engine::LogCapture capture;
  ASSERT_TRUE(Get("/packs/animals"));
  // The decoded identifier holds a line feed. Written as it is, it would put "[error] forged" at
  // the start of a line, where it reads like an entry of the server's own. The log has to show it
  // as \x0a.
  ASSERT_TRUE(Get("/packs/a%0A[error] forged"));
  ASSERT_TRUE(Get("/packs", std::string("Bearer not-the-credential")));
  server->Stop();  // the server logs from its own threads
  EXPECT_EQ(capture.Count(engine::LogLevel::Info, "GET /packs/animals 200"), 1) << capture.Dump();
  EXPECT_EQ(capture.Count(engine::LogLevel::Info, "GET /packs/a\\x0a[error] forged 400"), 1) << capture.Dump();
  EXPECT_EQ(capture.Count(engine::LogLevel::Info, "GET /packs 401"), 1) << capture.Dump();
  for (const auto& entry : capture.entries()) {
    EXPECT_EQ(entry.message.find('\n'), std::string::npos);
    // The right credential and a wrong one were both sent above, so the log is searched for both.
    EXPECT_EQ(entry.message.find(kTestCredential), std::string::npos);
    EXPECT_EQ(entry.message.find("not-the-credential"), std::string::npos);
  }
}

TEST(PackServerBindTest, RefusesToStartWithoutCredentialOrFolder) {
  ScratchFolder scratch;
  struct Case {
    const char* label;
    fs::path root;
    std::string credential;
    const char* fragment;
  };
  // Each row has one thing wrong and the rest right, so the error can only be about that. The
  // fragment "missing" is also the folder's name, so a message that quotes the path is enough.
  const Case cases[] = {
      {"no credential", scratch.path(), "", "credential"},
      {"missing folder", scratch.path() / "missing", kTestCredential, "missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    tools::PackServerOptions options;
    // Port 0 lets the system choose a free port, so a port in use cannot be the cause of the
    // error.
    options.port = 0;
    options.root = c.root;
    options.credential = c.credential;
    tools::PackServer server(options);
    const std::string error = server.Bind();
    EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
  }
}

TEST(ServerOptionsTest, CommandLineAndEnvironment) {
  using Args = std::vector<std::string>;
  {
    // Only the root is given, so this block fixes the defaults for host and port and takes the
    // credential from the environment.
    auto parsed = tools::ParseServerOptions({"--root", "/srv/packs"}, "from-env");
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->credential, "from-env");
    EXPECT_EQ(parsed.options->host, "127.0.0.1");
    EXPECT_EQ(parsed.options->port, 8080);
    EXPECT_EQ(parsed.options->root, "/srv/packs");
  }
  {
    // Both sources give a credential here, and the one from the command line has to win.
    auto parsed = tools::ParseServerOptions({"--root", "r", "--credential", "from-line", "--host", "0.0.0.0", "--port",
                                             "9000", "--list-path", "/l", "--item-path", "/i/"},
                                            "from-env");
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->credential, "from-line");
    EXPECT_EQ(parsed.options->host, "0.0.0.0");
    EXPECT_EQ(parsed.options->port, 9000);
    EXPECT_EQ(parsed.options->listPath, "/l");
    EXPECT_EQ(parsed.options->itemPath, "/i/");
  }
  // Help and version are answered without a root and without a credential, though both are
  // required to serve. The nullptr stands for an environment variable that is not set.
  EXPECT_TRUE(tools::ParseServerOptions({"--help"}, nullptr).help);
  EXPECT_TRUE(tools::ParseServerOptions({"--version"}, nullptr).version);

  // An empty credential on the command line is an error even when the environment has one; it does
  // not fall back. 70000 is above 65535, the highest port, and "80x" must not be read as 80.
  const std::pair<Args, const char*> failing[] = {
      {{"--root", "r"}, nullptr},
      {{"--root", "r"}, ""},
      {{"--root", "r", "--credential", ""}, "from-env"},
      {{"--credential", "c"}, nullptr},
      {{"--root", "r", "--credential", "c", "--port", "70000"}, nullptr},
      {{"--root", "r", "--credential", "c", "--port", "80x"}, nullptr},
      {{"--root", "r", "--credential", "c", "--verbose", "1"}, nullptr},
      {{"--root", "r", "--credential"}, nullptr},
  };
  for (const auto& [args, environment] : failing) {
    // A failed parse has to give both signs: no options, and a message that says why.
    auto parsed = tools::ParseServerOptions(args, environment);
    EXPECT_FALSE(parsed.options) << ::testing::PrintToString(args);
    EXPECT_FALSE(parsed.error.empty());
  }
}

#ifdef WP_SERVER_TOOL
TEST(ServerOptionsTest, HelpAndVersionExitAtOnce) {
  struct Case {
    const char* flag;
    const char* start;
  };
  for (const Case& c : {Case{"--help", "usage: wordpacks-server"}, Case{"--version", "wordpacks-server "}}) {
    SCOPED_TRACE(c.flag);
    // If the program started to serve instead of exiting, timeout would end it after 20 seconds
    // and return 124, so the test fails and does not hang.
    const std::string command = std::string("timeout 20 '" WP_SERVER_TOOL "' ") + c.flag + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    // The output has been read to its end by now, so closing the pipe cannot cut the program off
    // while it writes. The result is a wait status and not yet the exit code.
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_TRUE(output.starts_with(c.start)) << output;
  }
}
#endif

TEST(ServerOptionsTest, CredentialComparison) {
  EXPECT_TRUE(tools::ConstantTimeEquals("Bearer abc", "Bearer abc"));
  // The rows are empty, one character short, one too long, different in the last letter and
  // different in the first. Only the result is tested, not the time it takes.
  for (const char* other : {"", "Bearer ab", "Bearer abcd", "Bearer abd", "bearer abc"}) {
    EXPECT_FALSE(tools::ConstantTimeEquals("Bearer abc", other)) << other;
  }
}

}  // namespace

namespace {

using namespace testing_servers;

// A raw TCP connection to 127.0.0.1, closed with the object.
class RawConnection {
 public:
  explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // A failed connection is remembered and not reported here, since a constructor has no result;
    // tests ask connected() for it.
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    // Five seconds for each send or receive, set after the connect. A server that neither answers
    // nor closes then makes a test fail and not hang.
    timeval timeout{5, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  }
  ~RawConnection() { ::close(fd_); }
  // The object owns the descriptor. A copy would close it a second time, by when the number might
  // belong to another socket.
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return connected_; }
  // send may take only a part of the bytes, so the rest is sent in further rounds. False means
  // that the peer closed the connection or that the timeout ran out. MSG_NOSIGNAL turns a closed
  // peer into an error result; without it SIGPIPE would end the test program.
  bool Send(std::string_view bytes) {
    while (!bytes.empty()) {
      const auto sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
  }
  // What arrives until the head of a response is complete (or the peer stops sending).
  std::string ReceiveHead() {
    std::string head;
    char buffer[4096];
    // The whole text is searched after each read, because the empty line may arrive split over two
    // reads. The result can hold the start of the body too, and is empty if nothing came.
    while (head.find("\r\n\r\n") == std::string::npos) {
      const auto got = ::recv(fd_, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      head.append(buffer, static_cast<std::size_t>(got));
    }
    return head;
  }

 private:
  int fd_;
  bool connected_ = false;
};

// This is the highest value the process has reached, in KiB on Linux. It never falls, so tests
// look at its growth. A server running in this process is included.
long PeakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

class PackServerHostileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(scratch.path() / "packs.json", R"({"packs":[{"name":"Animals","idText":"animals"}]})");
    server = std::make_unique<RunningPackServer>(scratch.path());
    ASSERT_EQ(server->bindError(), "");
  }
  std::optional<HttpResponse> AuthorizedGet(HttpClient& client, const char* path = "/packs") {
    return client.Get(path, {{"Authorization", std::string("Bearer ") + kTestCredential}});
  }

  ScratchFolder scratch;
  std::unique_ptr<RunningPackServer> server;
};

TEST_F(PackServerHostileTest, ATakenPortIsNeverShared) {
  // The service itself, a second time in the process.
  tools::PackServerOptions options;
  options.port = server->port();
  options.root = scratch.path();
  options.credential = kTestCredential;
  tools::PackServer second(options);
  EXPECT_NE(second.Bind().find("already in use"), std::string::npos);

  // Any other listener that asks for port reuse.
  const int other = ::socket(AF_INET, SOCK_STREAM, 0);
  // Linux lets two sockets share a port when both ask for SO_REUSEPORT. This one asks, so its bind
  // fails only if the server's socket did not ask.
  int yes = 1;
  ::setsockopt(other, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
  ::setsockopt(other, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(server->port()));
  EXPECT_NE(::bind(other, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(other);

  // The program: exits non-zero at once with a message that names the cause (a program that
  // started would wait for a signal until `timeout` ends it).
  const std::string command = "WORDPACKS_SERVER_CREDENTIAL=x timeout 20 '" WP_SERVER_TOOL "' --root '" +
                              scratch.path().string() + "' --port " + std::to_string(server->port()) + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  const int status = ::pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status)) << output;
  // Exit code 1 is the program's own refusal. A program that had started would be ended by timeout
  // and give 124.
  EXPECT_EQ(WEXITSTATUS(status), 1) << output;
  EXPECT_NE(output.find("already in use"), std::string::npos) << output;

  // None of the three attempts may have disturbed the first server: it still has to answer on its
  // port.
  HttpClient client("127.0.0.1", server->port());
  auto response = AuthorizedGet(client);
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
}

// A 300 MB body without a credential: refused from the headers, the connection closed, so the
// body is neither read nor kept (a body read as the next request's line would be kept whole).
TEST_F(PackServerHostileTest, ABodyWithoutTheCredentialIsRefusedBeforeItIsRead) {
  constexpr std::size_t kBodyBytes = 300u * 1024 * 1024;
  // Taken before the connection is made, so that whatever the server keeps of this request counts
  // as growth.
  const long peakBefore = PeakResidentKilobytes();
  RawConnection connection(server->port());
  ASSERT_TRUE(connection.connected());
  const std::string slice(1024 * 1024, 'x');
  ASSERT_TRUE(connection.Send(
      "POST /packs HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(kBodyBytes) + "\r\n\r\n" + slice));
  const std::string head = connection.ReceiveHead();
  EXPECT_TRUE(head.starts_with("HTTP/1.1 401")) << head;
  // The body is 300 slices of 1 MiB and the first went out with the head. Sending ends at the
  // first slice that fails, which is how the closed connection shows; reaching the full size means
  // that the server took it all.
  std::size_t sent = slice.size();
  while (sent < kBodyBytes && connection.Send(slice)) sent += slice.size();
  EXPECT_LT(sent, kBodyBytes) << "the service read the whole body";
  // 64 * 1024 KiB is 64 MiB, far below the 300 MiB that a body kept in memory would add.
  EXPECT_LT(PeakResidentKilobytes() - peakBefore, 64 * 1024);
}

TEST_F(PackServerHostileTest, BodiesOverTheSmallLimitAreRefusedEvenWithTheCredential) {
  const std::string authorization = std::string("Authorization: Bearer ") + kTestCredential + "\r\n";
  struct Case {
    const char* label;
    std::string request;
    const char* status;
  };
  // The large body is announced but not one byte of it is sent, so 413 has to come from the header
  // alone. A chunked request gives no length beforehand and is refused for that. Five bytes of
  // body are still accepted.
  const Case cases[] = {
      {"no body", "GET /packs HTTP/1.1\r\nHost: a\r\n" + authorization + "\r\n", "200"},
      {"small body", "GET /packs HTTP/1.1\r\nHost: a\r\nContent-Length: 5\r\n" + authorization + "\r\nhello", "200"},
      {"large body", "POST /packs HTTP/1.1\r\nHost: a\r\nContent-Length: 1048576\r\n" + authorization + "\r\n", "413"},
      {"negative length", "GET /packs HTTP/1.1\r\nHost: a\r\nContent-Length: -1\r\n" + authorization + "\r\n", "400"},
      {"chunked", "POST /packs HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n" + authorization + "\r\n", "413"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RawConnection connection(server->port());
    ASSERT_TRUE(connection.Send(c.request));
    const std::string head = connection.ReceiveHead();
    EXPECT_TRUE(head.starts_with(std::string("HTTP/1.1 ") + c.status)) << head;
  }
}

// Every open connection holds a worker; silent ones must not keep an authorized request waiting.
TEST_F(PackServerHostileTest, IdleConnectionsDoNotDelayAnAuthorizedRequest) {
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (int i = 0; i < 100; ++i) {
    idle.push_back(std::make_unique<RawConnection>(server->port()));
    ASSERT_TRUE(idle.back()->connected()) << i;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // all of them accepted and waiting

  HttpClient client("127.0.0.1", server->port());
  // The fastest of three attempts is kept, so one pause of a busy machine does not fail the test.
  // A server whose workers are all held by silent connections would be slow in all three.
  auto fastest = std::chrono::steady_clock::duration::max();
  for (int attempt = 0; attempt < 3; ++attempt) {
    const auto start = std::chrono::steady_clock::now();
    auto response = AuthorizedGet(client);
    fastest = std::min(fastest, std::chrono::steady_clock::now() - start);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 200);
  }
  EXPECT_LT(fastest, std::chrono::milliseconds(100));
}

}  // namespace

namespace {

using namespace testing_servers;

// The line carries its own line end, so a request built with it needs just one more "\r\n" to
// close the head.
const std::string kAuthorizationLine = std::string("Authorization: Bearer ") + kTestCredential + "\r\n";

class PackServerRangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(scratch.path() / "packs.json", R"({"packs":[]})");
    // With random bytes a range cut at the wrong offset shows up at once, which it would not in a
    // file of equal bytes.
    WriteFile(scratch.path() / "animals.zip", RandomBytes(10000, 3));
    WriteFile(scratch.path() / "empty.zip", "");
    archive = ReadFile(scratch.path() / "animals.zip");
    server = std::make_unique<RunningPackServer>(scratch.path());
    ASSERT_EQ(server->bindError(), "");
  }
  // The headers are taken by value because the credential is added to them. Each call uses a
  // client of its own, so no connection is carried over from one request to the next.
  std::optional<HttpResponse> Get(const std::string& path, Headers headers) {
    headers.emplace_back("Authorization", std::string("Bearer ") + kTestCredential);
    return HttpClient(server->port()).Get(path, headers);
  }

  ScratchFolder scratch;
  std::string archive;
  std::unique_ptr<RunningPackServer> server;
};

TEST_F(PackServerRangeTest, OneRangeGetsItsBytesAndABadOne416) {
  // The whole archive is fetched first because its ETag and Last-Modified are needed for the
  // If-Range rows below.
  const auto whole = Get("/packs/animals", {});
  ASSERT_TRUE(whole);
  ASSERT_EQ(whole->status, 200);
  EXPECT_EQ(whole->body, archive);
  const std::string tag = whole->get_header_value("ETag");
  const std::string lastModified = whole->get_header_value("Last-Modified");
  EXPECT_FALSE(tag.empty());
  EXPECT_FALSE(lastModified.empty());
  EXPECT_EQ(whole->get_header_value("Accept-Ranges"), "bytes");
  const std::string size = std::to_string(archive.size());

  struct Case {
    const char* label;
    Headers headers;
    int status;
    std::size_t first;  // of the bytes expected; count 0 means none
    std::size_t count;
    std::string contentRange;
  };
  const std::size_t n = archive.size();
  // With 10000 bytes, "bytes=6000-" gives 4000 bytes up to 9999, "bytes=-5" starts at 9995, and an
  // end of 20000 is cut back to 9999. A range that is malformed, multiple or meant for another
  // revision is ignored and gets the whole file with 200. A start at or past the size gets 416.
  // Two rows spell out 9999, so they depend on the size set in SetUp.
  const Case cases[] = {
      {"first bytes", {{"Range", "bytes=0-9"}}, 206, 0, 10, "bytes 0-9/" + size},
      {"from an offset",
       {{"Range", "bytes=6000-"}},
       206,
       6000,
       n - 6000,
       "bytes 6000-" + std::to_string(n - 1) + "/" + size},
      {"last bytes",
       {{"Range", "bytes=-5"}},
       206,
       n - 5,
       5,
       "bytes " + std::to_string(n - 5) + "-" + std::to_string(n - 1) + "/" + size},
      {"end past the size", {{"Range", "bytes=9990-20000"}}, 206, 9990, 10, "bytes 9990-9999/" + size},
      {"same revision", {{"Range", "bytes=100-"}, {"If-Range", tag}}, 206, 100, n - 100, "bytes 100-9999/" + size},
      {"same date", {{"Range", "bytes=100-"}, {"If-Range", lastModified}}, 206, 100, n - 100, "bytes 100-9999/" + size},
      {"another revision", {{"Range", "bytes=100-"}, {"If-Range", "\"other\""}}, 200, 0, n, ""},
      {"several ranges", {{"Range", "bytes=0-1,5-6"}}, 200, 0, n, ""},
      {"malformed", {{"Range", "bytes=x-"}}, 200, 0, n, ""},
      {"start past the end", {{"Range", "bytes=" + size + "-"}}, 416, 0, 0, "bytes */" + size},
      {"empty suffix", {{"Range", "bytes=-0"}}, 416, 0, 0, "bytes */" + size},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto response = Get("/packs/animals", c.headers);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, c.status);
    // The 200 rows expect an empty string here, which means that the header must be absent or
    // empty when the whole file is sent.
    EXPECT_EQ(response->get_header_value("Content-Range"), c.contentRange);
    if (c.status != 416) {
      EXPECT_EQ(response->body, archive.substr(c.first, c.count));
    }
  }
  // An empty archive has no byte 0, so even the range that would cover any other file whole cannot
  // be met.
  const auto empty = Get("/packs/empty", {{"Range", "bytes=0-"}});
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->status, 416);
  EXPECT_EQ(empty->get_header_value("Content-Range"), "bytes */0");
}

TEST_F(PackServerRangeTest, TheTagChangesWithTheArchive) {
  const auto before = Get("/packs/animals", {});
  ASSERT_TRUE(before);
  // Both archives are 10000 bytes long, so a tag made from size and time could change through the
  // time alone. The pause makes the modification times differ.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  WriteFile(scratch.path() / "animals.zip", RandomBytes(10000, 4));
  // This is a download resumed with the old tag. A 206 would append the end of the new archive to
  // the start of the old one; the answer has to be the whole new archive with 200.
  const auto after = Get("/packs/animals", {{"Range", "bytes=100-"}, {"If-Range", before->get_header_value("ETag")}});
  ASSERT_TRUE(after);
  EXPECT_NE(after->get_header_value("ETag"), before->get_header_value("ETag"));
  EXPECT_EQ(after->status, 200);
  EXPECT_EQ(after->body, ReadFile(scratch.path() / "animals.zip"));
}

// The raw bytes of a request, through a socket pair: the limits on lines and heads.
TEST_F(PackServerRangeTest, LongLinesAndHeadsAreRefusedAndTheConnectionClosed) {
  const std::string longName(9 * 1024, 'a');
  std::string manyHeaders;
  // A line has a little over 2000 bytes, well below the 9 KiB of the line rows, and forty of them
  // make about 80 KB. Only a limit on the whole head can refuse this one.
  for (int i = 0; i < 40; ++i) manyHeaders += "X-Filler-" + std::to_string(i) + ": " + std::string(2000, 'f') + "\r\n";
  struct Case {
    const char* label;
    std::string request;
    // A row may accept more than one status: the endless line can be refused with either 414 or
    // 431.
    std::vector<int> statuses;
  };
  const Case cases[] = {
      {"plain", "GET /packs HTTP/1.1\r\nHost: a\r\n" + kAuthorizationLine + "\r\n", {200}},
      {"request line of 9 KiB",
       "GET /packs/" + longName + " HTTP/1.1\r\nHost: a\r\n" + kAuthorizationLine + "\r\n",
       {414}},
      {"header line of 9 KiB",
       "GET /packs HTTP/1.1\r\nHost: a\r\nX-Long: " + longName + "\r\n" + kAuthorizationLine + "\r\n",
       {431}},
      {"head of 80 KB", "GET /packs HTTP/1.1\r\nHost: a\r\n" + manyHeaders + kAuthorizationLine + "\r\n", {431}},
      {"endless line", "GET /packs HTTP/1.1\r\nX-Long: " + std::string(2 * 1024 * 1024, 'b'), {414, 431}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string answer = server->server().AnswerRawRequest(c.request);
    const auto response = ParseResponse(answer);
    ASSERT_TRUE(response) << answer.substr(0, 200);
    EXPECT_NE(std::find(c.statuses.begin(), c.statuses.end(), response->status), c.statuses.end()) << response->status;
    // An error page that repeated the request would send the credential back, so the body is
    // searched for it.
    EXPECT_EQ(response->body.find(kTestCredential), std::string::npos);
  }
}

TEST(PackServerDeadlineTest, AHeadThatTricklesInIsCutOffAtTheDeadline) {
  ScratchFolder scratch;
  WriteFile(scratch.path() / "packs.json", R"({"packs":[]})");
  // The callback changes the options before the server starts. One second keeps the test short.
  RunningPackServer server(scratch.path(), kTestCredential,
                           [](tools::PackServerOptions& options) { options.headDeadline = std::chrono::seconds(1); });
  ASSERT_EQ(server.bindError(), "");
  const int fd = ConnectLoopback(server.port());
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(SendAll(fd, "GET /packs HTTP/1.1\r\nX-Slow: "));
  // 100 bytes at 50 ms each would take 5 s, well past the deadline, with never a silence.
  bool cutOff = false;
  // The deadline falls after about 20 of the 100 steps. The remaining steps leave time for the
  // close to show up as a failed send.
  for (int i = 0; i < 100 && !cutOff; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    cutOff = !SendAll(fd, "x");
  }
  // If no send has failed, the close can still be seen by reading: recv gives 0 once the peer has
  // closed. MSG_DONTWAIT keeps it from waiting when the connection is still open.
  if (!cutOff) {
    char byte;
    cutOff = ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
  }
  ::close(fd);
  EXPECT_TRUE(cutOff);
  // Cutting off one client must leave the server able to answer the next.
  const auto response =
      HttpClient(server.port()).Get("/packs", {{"Authorization", std::string("Bearer ") + kTestCredential}});
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
}

#ifdef WP_SERVER_TOOL
// The built program in a process of its own, so that its memory is its own.
class ServerProcess {
 public:
  explicit ServerProcess(const fs::path& root) {
    int output[2];
    // After a failure here pid_ stays -1 and port_ stays 0. SetUp checks the port, and the
    // destructor then has nothing to end.
    if (::pipe(output) != 0) return;
    pid_ = ::fork();
    // The child sends both of its outputs into the pipe and becomes the server. If that fails,
    // _exit ends it without running the test program's exit handlers, and the parent sees the
    // output end without a port.
    if (pid_ == 0) {
      ::dup2(output[1], 2);
      ::dup2(output[1], 1);
      ::close(output[0]);
      ::setenv("WORDPACKS_SERVER_CREDENTIAL", kTestCredential, 1);
      ::execl(WP_SERVER_TOOL, WP_SERVER_TOOL, "--root", root.c_str(), "--port", "0", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(output[1]);
    // The start line names the port: "... on http://127.0.0.1:<port>".
    std::string text;
    char buffer[512];
    // Reading goes on until the line with "serving" is complete, since a read can end in the
    // middle of the port number. The loop also ends when the program exits early, because the
    // parent has closed its own writing end.
    while (text.find("serving") == std::string::npos || text.find('\n', text.find("serving")) == std::string::npos) {
      const auto got = ::read(output[0], buffer, sizeof buffer);
      if (got <= 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
    }
    const auto line = text.find("serving");
    if (line != std::string::npos) {
      const auto end = text.find('\n', line);
      port_ = std::atoi(text.c_str() + text.rfind(':', end) + 1);
    }
    // The log of the requests is drained so that the program never blocks on it.
    drain_ = std::thread([fd = output[0]] {
      char sink[4096];
      while (::read(fd, sink, sizeof sink) > 0) {
      }
      ::close(fd);
    });
  }
  ~ServerProcess() {
    // The order matters: the draining thread ends only when the program's end of the pipe is
    // closed. Joining it before the program has been told to stop would wait forever.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    if (drain_.joinable()) drain_.join();
  }
  int port() const { return port_; }
  // The peak resident memory of the process so far, in KiB (VmHWM).
  long PeakKilobytes() const {
    // Linux keeps this value for each process under /proc. The number follows the six characters
    // of "VmHWM:"; atol skips the blanks before it and stops at the unit. The result is -1 if the
    // line is not found.
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.starts_with("VmHWM:")) return std::atol(line.c_str() + 6);
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::thread drain_;
};

class PackServerProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(scratch.path() / "packs.json", R"({"packs":[{"name":"Animals","idText":"animals"}]})");
    process = std::make_unique<ServerProcess>(scratch.path());
    // Port 0 means that the program did not start or did not print its start line.
    ASSERT_GT(process->port(), 0);
  }
  // Opens a new connection for each call. No answer and an answer with another status both count
  // as false.
  bool AnsweredAuthorized() const {
    const auto response =
        HttpClient(process->port()).Get("/packs", {{"Authorization", std::string("Bearer ") + kTestCredential}});
    return response && response->status == 200;
  }

  ScratchFolder scratch;
  std::unique_ptr<ServerProcess> process;
};

TEST_F(PackServerProcessTest, HugeHeaderLinesCostLittleMemory) {
  constexpr int kConnections = 32;
  constexpr std::size_t kLineBytes = 50u * 1024 * 1024;
  // Used to make sure that the memory can be read at all, and for the failure message; the limit
  // below is on the peak itself.
  const long before = process->PeakKilobytes();
  ASSERT_GT(before, 0);
  std::atomic<int> refused{0};
  std::vector<std::thread> senders;
  for (int i = 0; i < kConnections; ++i) {
    senders.emplace_back([&] {
      const int fd = ConnectLoopback(process->port());
      // A sender that cannot connect is not counted as refused, so it makes the comparison with
      // kConnections fail.
      if (fd < 0) return;
      timeval timeout{10, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
      const std::string slice(256 * 1024, 'h');
      std::size_t sent = 0;
      bool open = SendAll(fd, "GET /packs HTTP/1.1\r\nHost: a\r\nX-Huge: ");
      // The line never ends, so only the server can stop it early. The loop is left either with a
      // failed send, which counts as refused, or with all 50 MiB sent.
      while (open && sent < kLineBytes) {
        open = SendAll(fd, slice);
        sent += slice.size();
      }
      if (!open) ++refused;
      ::close(fd);
    });
  }
  int answered = 0;
  // These requests run while the senders are still at work, so they show that the server keeps
  // answering under the load.
  for (int i = 0; i < 20; ++i) answered += AnsweredAuthorized() ? 1 : 0;
  // The threads use refused and process by reference, so they have to be finished before the count
  // is read and before the test returns.
  for (auto& sender : senders) sender.join();
  EXPECT_EQ(answered, 20);
  EXPECT_EQ(refused, kConnections) << "a 50 MB line was read whole";
  EXPECT_TRUE(AnsweredAuthorized());
  const long peak = process->PeakKilobytes();
  // The lines would come to 32 x 50 MiB, or 1600 MiB, if they were kept; the whole process has to
  // stay below 64 MiB.
  EXPECT_LT(peak, 64 * 1024) << "peak " << peak << " KiB, before " << before << " KiB";
}

TEST_F(PackServerProcessTest, ThreeHundredTricklingClientsDoNotDelayAnAuthorizedRequest) {
  constexpr int kClients = 300;
  std::vector<int> clients;
  for (int i = 0; i < kClients; ++i) {
    const int fd = ConnectLoopback(process->port());
    ASSERT_GE(fd, 0) << i;
    clients.push_back(fd);
  }
  // The result of a send is ignored: a client that the server has already cut off is no fault
  // here.
  const auto trickle = [&](const char* bytes) {
    for (const int fd : clients) SendAll(fd, bytes);
  };
  trickle("GET /packs HTTP/1.1\r\nX-Slow: ");
  auto slowest = std::chrono::steady_clock::duration::zero();
  // Each round sends one more byte to every client, so none is ever silent for long, and then
  // makes four requests 250 ms apart. The load thus lasts about three seconds.
  for (int second = 0; second < 3; ++second) {
    trickle("s");
    for (int i = 0; i < 4; ++i) {
      const auto start = std::chrono::steady_clock::now();
      EXPECT_TRUE(AnsweredAuthorized());
      // The slowest of the twelve requests is kept, not the fastest as with the idle connections:
      // here not one of them may wait a second.
      slowest = std::max(slowest, std::chrono::steady_clock::now() - start);
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
  }
  for (const int fd : clients) ::close(fd);
  EXPECT_LT(slowest, std::chrono::seconds(1));
}
#endif

}  // namespace
