#include "tools/server/PackServer.h"

#include <gtest/gtest.h>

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

  httplib::Result Get(const std::string& path, std::optional<std::string> authorization =
                                                   std::string("Bearer ") + kTestCredential) {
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
      {"/packs/../secret", 400},       {"/packs/..%2Fsecret", 400},     {"/packs/%2E%2E%2Fsecret", 400},
      {"/packs/..%5Csecret", 400},     {"/packs/sub%2Fnested", 400},    {"/packs/%2E%2E", 400},
      {"/packs/", 400},                {"/packs/animals%00", 400},      {"/packs/%252E%252E%252Fsecret", 404},
      {"/packs/secret", 404},          {"/packs/sub", 404},             {"/elsewhere", 404},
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

// A port a running service listens on is refused to a second one, which would otherwise take a
// share of its connections without a word; once the first stops, the port can be taken again.
TEST(PackServerBindTest, APortInUseIsRefusedAndFreeAgainOnceTheServiceStops) {
  ScratchFolder scratch;
  WriteFile(scratch.path() / "packs.json", kList);
  auto first = std::make_unique<RunningPackServer>(scratch.path());
  ASSERT_EQ(first->bindError(), "");
  const int port = first->port();

  tools::PackServerOptions options;
  options.port = port;
  options.root = scratch.path();
  options.credential = kTestCredential;
  {
    tools::PackServer second(options);
    EXPECT_EQ(second.Bind(), "cannot listen on 127.0.0.1:" + std::to_string(port));
  }

  // A client's connection closed by the first service leaves the port in TIME_WAIT: still taken.
  {
    httplib::Client client("127.0.0.1", port);
    auto response = client.Get("/packs", {{"Authorization", std::string("Bearer ") + kTestCredential}});
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 200);
  }
  first.reset();
  tools::PackServer again(options);
  EXPECT_EQ(again.Bind(), "");
  EXPECT_EQ(again.port(), port);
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
    auto parsed = tools::ParseServerOptions(
        {"--root", "r", "--credential", "from-line", "--host", "0.0.0.0", "--port", "9000", "--list-path", "/l",
         "--item-path", "/i/"},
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
