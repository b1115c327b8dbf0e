#include "tools/server/PackServer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/archive/ZipArchive.h"
#include "engine/io/Log.h"
#include "tests/tools/TestServers.h"

namespace {

using namespace testing_servers;

const char* const kList = R"({"packs":[
  {"name":"Animals","idText":"animals","versionText":"3","sizeBytes":1234,"publisher":{"id":7}},
  {"name":"Plants","idText":"plants two","versionText":null}]})";

class PackServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = scratch.path() / "root";
    WriteFile(root / "packs.json", kList);
    engine::ZipWriter writer;
    ASSERT_TRUE(writer.AddFile("pack.db", "database"));
    ASSERT_TRUE(writer.Save(root / "animals.zip"));
    WriteFile(root / "plants two.zip", "plants archive");
    WriteFile(scratch.path() / "secret.zip", "outside the pack folder");
    WriteFile(root / "sub" / "nested.zip", "below a folder");
    server = std::make_unique<RunningPackServer>(root);
    ASSERT_EQ(server->bindError(), "");
    client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
  }

  httplib::Result Get(const std::string& path,
                      std::optional<std::string> authorization = std::string("Bearer ") + kTestCredential) {
    httplib::Headers headers;
    if (authorization) headers.emplace("Authorization", *authorization);
    return client->Get(path.c_str(), headers);
  }

  ScratchFolder scratch;
  fs::path root;
  std::unique_ptr<RunningPackServer> server;
  std::unique_ptr<httplib::Client> client;
};

TEST_F(PackServerTest, ListIsTheArrayOfThePackObjectsAsWritten) {
  auto response = Get("/packs");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->get_header_value("Content-Type"), "application/json");
  EXPECT_EQ(nlohmann::json::parse(response->body), nlohmann::json::parse(kList)["packs"]);
}

TEST_F(PackServerTest, ArchiveIsServedByItsDecodedIdentifier) {
  auto response = Get("/packs/animals");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->get_header_value("Content-Type"), "application/zip");
  EXPECT_EQ(response->body, ReadFile(root / "animals.zip"));

  auto spaced = Get("/packs/plants%20two");
  ASSERT_TRUE(spaced);
  EXPECT_EQ(spaced->status, 200);
  EXPECT_EQ(spaced->body, "plants archive");
}

TEST_F(PackServerTest, IdentifiersNeverReachOutsideTheFolder) {
  struct Case {
    const char* path;
    int status;
  };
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
    EXPECT_EQ(response->body.find("outside the pack folder"), std::string::npos);
    EXPECT_EQ(response->body.find("below a folder"), std::string::npos);
  }
}

TEST_F(PackServerTest, EveryRequestNeedsTheCredentialHeader) {
  const std::string credential = kTestCredential;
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
    for (const char* path : {"/packs", "/packs/animals", "/packs/missing"}) {
      auto response = Get(path, authorization);
      ASSERT_TRUE(response);
      EXPECT_EQ(response->status, 401) << path;
      EXPECT_EQ(response->body.find("database"), std::string::npos);
    }
  }
  httplib::Headers twice{{"Authorization", "Bearer wrong"}, {"Authorization", "Bearer " + credential}};
  auto response = client->Get("/packs", twice);
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 401);
}

TEST_F(PackServerTest, UnreadableListIsAServerErrorThatIsLogged) {
  for (const char* content : {"", "{not json", R"({"packs":{}})", R"([{"name":"bare array"}])"}) {
    SCOPED_TRACE(content);
    WriteFile(root / "packs.json", content);
    auto response = Get("/packs");
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 500);
  }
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
  ASSERT_TRUE(Get("/packs/a%0A[error] forged"));
  ASSERT_TRUE(Get("/packs", std::string("Bearer not-the-credential")));
  server->Stop();  // the server logs from its own threads
  EXPECT_EQ(capture.Count(engine::LogLevel::Info, "GET /packs/animals 200"), 1) << capture.Dump();
  EXPECT_EQ(capture.Count(engine::LogLevel::Info, "GET /packs/a\\x0a[error] forged 400"), 1) << capture.Dump();
  EXPECT_EQ(capture.Count(engine::LogLevel::Info, "GET /packs 401"), 1) << capture.Dump();
  for (const auto& entry : capture.entries()) {
    EXPECT_EQ(entry.message.find('\n'), std::string::npos);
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
  const Case cases[] = {
      {"no credential", scratch.path(), "", "credential"},
      {"missing folder", scratch.path() / "missing", kTestCredential, "missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    tools::PackServerOptions options;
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
    auto parsed = tools::ParseServerOptions({"--root", "/srv/packs"}, "from-env");
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->credential, "from-env");
    EXPECT_EQ(parsed.options->host, "127.0.0.1");
    EXPECT_EQ(parsed.options->port, 8080);
    EXPECT_EQ(parsed.options->root, "/srv/packs");
  }
  {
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
  EXPECT_TRUE(tools::ParseServerOptions({"--help"}, nullptr).help);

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
    auto parsed = tools::ParseServerOptions(args, environment);
    EXPECT_FALSE(parsed.options) << ::testing::PrintToString(args);
    EXPECT_FALSE(parsed.error.empty());
  }
}

TEST(ServerOptionsTest, CredentialComparison) {
  EXPECT_TRUE(tools::ConstantTimeEquals("Bearer abc", "Bearer abc"));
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
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    timeval timeout{5, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  }
  ~RawConnection() { ::close(fd_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return connected_; }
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
  httplib::Result AuthorizedGet(httplib::Client& client, const char* path = "/packs") {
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
  EXPECT_EQ(WEXITSTATUS(status), 1) << output;
  EXPECT_NE(output.find("already in use"), std::string::npos) << output;

  httplib::Client client("127.0.0.1", server->port());
  auto response = AuthorizedGet(client);
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
}

// A 300 MB body without a credential: refused from the headers, the connection closed, so the
// body is neither read nor kept (a body read as the next request's line would be kept whole).
TEST_F(PackServerHostileTest, ABodyWithoutTheCredentialIsRefusedBeforeItIsRead) {
  constexpr std::size_t kBodyBytes = 300u * 1024 * 1024;
  const long peakBefore = PeakResidentKilobytes();
  RawConnection connection(server->port());
  ASSERT_TRUE(connection.connected());
  const std::string slice(1024 * 1024, 'x');
  ASSERT_TRUE(connection.Send(
      "POST /packs HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(kBodyBytes) + "\r\n\r\n" + slice));
  const std::string head = connection.ReceiveHead();
  EXPECT_TRUE(head.starts_with("HTTP/1.1 401")) << head;
  std::size_t sent = slice.size();
  while (sent < kBodyBytes && connection.Send(slice)) sent += slice.size();
  EXPECT_LT(sent, kBodyBytes) << "the service read the whole body";
  EXPECT_LT(PeakResidentKilobytes() - peakBefore, 64 * 1024);
}

TEST_F(PackServerHostileTest, BodiesOverTheSmallLimitAreRefusedEvenWithTheCredential) {
  const std::string authorization = std::string("Authorization: Bearer ") + kTestCredential + "\r\n";
  struct Case {
    const char* label;
    std::string request;
    const char* status;
  };
  const Case cases[] = {
      {"no body", "GET /packs HTTP/1.1\r\nHost: a\r\n" + authorization + "\r\n", "200"},
      {"small body", "GET /packs HTTP/1.1\r\nHost: a\r\nContent-Length: 5\r\n" + authorization + "\r\nhello", "200"},
      {"large body", "POST /packs HTTP/1.1\r\nHost: a\r\nContent-Length: 1048576\r\n" + authorization + "\r\n", "413"},
      {"negative length", "GET /packs HTTP/1.1\r\nHost: a\r\nContent-Length: -1\r\n" + authorization + "\r\n", "413"},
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

  httplib::Client client("127.0.0.1", server->port());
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
