// The demo pack, built by the pack builder and served by nginx with the configuration the README
// shows (docs/nginx/wordpacks.conf, its three EDIT lines filled in): the credential rule, ranges,
// and an installation and a resumed installation by the application's own client.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "content/packs/ContentApiClient.h"
#include "engine/core/GameObject.h"
#include "engine/io/Settings.h"
#include "tests/support/content/ScratchFolders.h"
#include "tests/support/engine/core/Harness.h"
#include "tests/tools/TestServers.h"

namespace {

using namespace testing_servers;
namespace fs = std::filesystem;

// Runs a real nginx child process for each test and checks its answers over loopback HTTP. The
// fixture builds the pack into a scratch folder, starts the server on it, then points the client
// at the chosen port with the same credential that was written into the configuration. Tests talk
// to the server either through raw requests or through the client's download coroutine, which
// advances only while the harness is stepped. The archive bytes and the source manifest, read from
// disk during setup, supply the expected sizes, contents and word counts.
constexpr const char* kNginx = "/usr/sbin/nginx";

// Changes the first match only. A missing text fails the test but returns from this helper alone,
// leaving the string as it was, so the caller carries on.
void ReplaceOnce(std::string& text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  ASSERT_NE(at, std::string::npos) << "the configuration has no line " << from;
  text.replace(at, from.size(), to);
}

// nginx in the foreground, one process, over root; stopped with the object.
class Nginx {
 public:
  // Tries up to five ports and sets port_ only once a connection succeeds. A constructor can't
  // return a failure, so port 0 afterwards means that no attempt worked, and the fixture checks
  // for it.
  Nginx(const fs::path& prefix, const fs::path& root) : prefix_(prefix) {
    std::string conf = ReadFile(fs::path(WP_SOURCE_DIR) / "docs" / "nginx" / "wordpacks.conf");
    ReplaceOnce(conf, "root /srv/wordpacks;", "root " + root.string() + ";");
    ReplaceOnce(conf, "\"Bearer CHANGE-ME\"", std::string("\"Bearer ") + kTestCredential + "\"");
    // A free port can be taken between the choice and the bind: a few tries.
    for (int attempt = 0; attempt < 5 && port_ == 0; ++attempt) {
      const int port = ClosedPort();
      // Each attempt starts from a fresh copy, because the listen line to be replaced is gone once
      // a port has been filled in.
      std::string filled = conf;
      ReplaceOnce(filled, "listen 127.0.0.1:8080;", "listen 127.0.0.1:" + std::to_string(port) + ";");
      WriteFile(prefix_ / "nginx.conf", filled);
      pid_ = ::fork();
      // The child becomes nginx itself. With no daemon and no master process, pid_ is the process
      // that serves, so the later signal and wait reach it. If exec fails, _exit ends the child
      // without running the test program's exit handlers.
      if (pid_ == 0) {
        ::execl(kNginx, kNginx, "-p", (prefix_.string() + "/").c_str(), "-c", (prefix_ / "nginx.conf").c_str(), "-g",
                "daemon off; master_process off;", static_cast<char*>(nullptr));
        ::_exit(127);
      }
      // Polls for readiness: 500 rounds with 10 ms sleeps give an attempt about five seconds.
      for (int wait = 0; wait < 500; ++wait) {
        const int fd = ConnectLoopback(port);
        if (fd >= 0) {
          ::close(fd);
          port_ = port;
          break;
        }
        int status = 0;
        // The child ended before accepting a connection, for instance because the port was taken.
        // This call has already reaped it, so pid_ is cleared to keep the destructor from
        // signalling a stale id, and port_ stays 0 so that the outer loop tries again.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
          pid_ = -1;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
  }
  ~Nginx() {
    // The guard matters: kill with -1 would signal every process the user may signal.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  int port() const { return port_; }
  std::string baseAddress() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // The access log's lines, in order.
  std::vector<std::string> AccessLog() const {
    std::ifstream in(prefix_ / "wordpacks-access.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::string errors() const { return ReadFile(prefix_ / "wordpacks-error.log"); }

 private:
  fs::path prefix_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// Returns -1 if opening, preparing or stepping fails, which no real row count can equal. The table
// name is joined into the SQL because SQLite can't bind identifiers.
int CountRows(const fs::path& database, const char* table) {
  sqlite3* db = nullptr;
  int count = -1;
  // Read-only mode doesn't create a missing file, so an absent database gives -1 and not a new,
  // empty one.
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    const std::string sql = std::string("SELECT COUNT(*) FROM ") + table;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
      count = sqlite3_column_int(statement, 0);
    // Finalizing comes before closing, since sqlite3_close refuses a connection that still has
    // statements. A null statement is harmless here.
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return count;
}

// Member order counts: served is initialized from scratch, and nginx, declared after both, is
// destroyed before them, so the server stops first.
class StaticServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kNginx)) GTEST_SKIP() << "nginx is not installed (scripts/deps.sh installs it)";
    // The single quotes keep paths with spaces whole in the shell. Only standard output is
    // dropped, so the script's error output still shows.
    const std::string command =
        "bash '" WP_SOURCE_DIR "/tools/pack/build-demo.sh' '" + served.string() + "' '" WP_PACK_TOOL "' 1 >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    fs::create_directories(scratch.path() / "nginx");
    nginx = std::make_unique<Nginx>(scratch.path() / "nginx", served);
    ASSERT_GT(nginx->port(), 0) << "nginx did not start";
    engine::Settings::SetForTests(wp::kCredentialSetting, kTestCredential);
    client = engine::GameObject::Create("Client")->AddComponent<wp::ContentApiClient>();
    client->baseAddress = nginx->baseAddress();
    archive = ReadFile(served / "packs" / "demo-es");
    manifest = nlohmann::json::parse(ReadFile(fs::path(WP_SOURCE_DIR) / "assets" / "demo" / "manifest-r1.json"));
  }

  // Adds the valid credential to the caller's headers. Requests that must be refused bypass this
  // helper.
  std::optional<HttpResponse> Get(const std::string& path, Headers headers = {}) {
    headers.emplace_back("Authorization", std::string("Bearer ") + kTestCredential);
    return HttpClient(nginx->port()).Get(path, headers);
  }

  // A function that returns a value can't use ASSERT, so a failed request is recorded and an empty
  // JSON array is parsed in place of the missing body.
  wp::PackList List() {
    const auto listed = Get("/packs");
    EXPECT_TRUE(listed && listed->status == 200);
    return wp::ReadRemotePackList(listed ? listed->body : "[]");
  }

  // Starts the coroutine, then steps the harness until the callback fills outcome or 60 seconds
  // pass. A timeout yields a failed result, so callers can always read one.
  wp::PackInstallResult Install(const wp::PackInfo& pack) {
    std::optional<wp::PackInstallResult> outcome;
    client->StartCoroutine(client->PackDownloadRoutine(pack, {}, [&](const wp::PackInstallResult& r) { outcome = r; }));
    EXPECT_TRUE(h.StepUntil([&] { return outcome.has_value(); }, std::chrono::seconds(60))) << h.log.Dump();
    return outcome.value_or(wp::PackInstallResult::Failed(wp::PackInstallError::Download, "never done"));
  }

  ScratchFolder scratch;
  fs::path served = scratch.path() / "served";
  std::unique_ptr<Nginx> nginx;
  wp::testdata::ScratchFolders folders;
  engine::testkit::Harness h;
  wp::ContentApiClient* client = nullptr;
  std::string archive;
  nlohmann::json manifest;
};

TEST_F(StaticServerTest, TheCredentialRuleAndRanges) {
  const std::string credential = kTestCredential;
  // In turn: no header, a scheme without a token, a wrong token, the right token without its
  // scheme, and the right token with one extra character. The last would pass if only a prefix
  // were compared.
  for (const std::optional<std::string>& authorization :
       {std::optional<std::string>(), std::optional<std::string>("Bearer "), std::optional<std::string>("Bearer wrong"),
        std::optional<std::string>(credential), std::optional<std::string>("Bearer " + credential + "x")}) {
    SCOPED_TRACE(authorization.value_or("(none)"));
    Headers headers;
    if (authorization) headers.emplace_back("Authorization", *authorization);
    for (const char* path : {"/packs", "/packs/demo-es"}) {
      const auto response = HttpClient(nginx->port()).Get(path, headers);
      ASSERT_TRUE(response);
      EXPECT_EQ(response->status, 401) << path;
    }
  }
  const wp::PackList list = List();
  ASSERT_EQ(list.packs.size(), 1u);
  EXPECT_EQ(list.packs[0].idText, manifest["pack"]["idText"]);
  EXPECT_EQ(list.packs[0].sizeBytes, static_cast<std::int64_t>(archive.size()));

  // Range ends are inclusive, so 100-199 is 100 bytes, matching substr(100, 100).
  const auto part = Get("/packs/demo-es", {{"Range", "bytes=100-199"}});
  ASSERT_TRUE(part);
  EXPECT_EQ(part->status, 206);
  EXPECT_EQ(part->get_header_value("Content-Range"), "bytes 100-199/" + std::to_string(archive.size()));
  EXPECT_EQ(part->body, archive.substr(100, 100));
  // The last valid offset is size - 1, so a range starting at size has nothing to send and gets
  // 416.
  const auto past = Get("/packs/demo-es", {{"Range", "bytes=" + std::to_string(archive.size()) + "-"}});
  ASSERT_TRUE(past);
  EXPECT_EQ(past->status, 416);
  // These requests carry the valid credential, so the 404 concerns the path and not authorization.
  EXPECT_EQ(Get("/packs/pack_Palabras_demo-es")->status, 404);
  EXPECT_EQ(Get("/demo-es.json")->status, 404);
}

// The application installs the demo pack from nginx, and later resumes a download that broke off
// half-way: nginx sends the rest only.
TEST_F(StaticServerTest, TheDemoPackInstallsAndAnInterruptedDownloadResumes) {
  const wp::PackList list = List();
  ASSERT_EQ(list.packs.size(), 1u);
  const wp::PackInfo pack = list.packs[0];
  ASSERT_TRUE(pack.sha256.has_value());
  const auto installed = Install(pack);
  ASSERT_TRUE(installed.ok) << installed.error << "\n" << nginx->errors();
  const fs::path database =
      fs::path(folders.dataPath()) / "pack_Palabras_demo-es" / "database" / "pack_Palabras_demo-es.db";
  EXPECT_EQ(CountRows(database, "Words"), static_cast<int>(manifest["words"].size()));

  // What an interruption leaves in the spool: the first half and the archive's ETag.
  const auto head = Get("/packs/demo-es", {{"Range", "bytes=0-0"}});
  ASSERT_TRUE(head);
  // The one-byte request fetches the ETag without the whole archive. It must be the server's
  // current tag, as it is stored beside the partial file as its validator.
  const std::string tag = head->get_header_value("ETag");
  ASSERT_FALSE(tag.empty());
  const fs::path spool = fs::path(folders.dataPath()) / ".wordpacks-spool";
  // Division rounds down: an archive of 1001 bytes would leave 500 in the spool and 501 to fetch,
  // which the log check below allows for by subtracting.
  const std::size_t half = archive.size() / 2;
  WriteFile(spool / "demo-es-1.zip.part", archive.substr(0, half));
  WriteFile(spool / "demo-es-1.zip.part.validator", tag);
  // Removing the installed pack means the second row count can only come from the resumed
  // installation.
  fs::remove_all(fs::path(folders.dataPath()) / "pack_Palabras_demo-es");

  const auto resumed = Install(pack);
  ASSERT_TRUE(resumed.ok) << resumed.error;
  EXPECT_EQ(CountRows(database, "Words"), static_cast<int>(manifest["words"].size()));
  const auto log = nginx->AccessLog();
  ASSERT_FALSE(log.empty());
  // Status 206 with exactly the remaining byte count shows that the download continued; a restart
  // from zero would log 200 and the full size.
  EXPECT_NE(log.back().find("\"GET /packs/demo-es\" 206 " + std::to_string(archive.size() - half)), std::string::npos)
      << log.back();
  // The credential must not appear in any access log line, including those of successful requests.
  for (const auto& line : log) EXPECT_EQ(line.find(kTestCredential), std::string::npos);
  // A finished installation leaves no spool folder, so the planted partial file and validator are
  // gone too.
  EXPECT_FALSE(fs::exists(spool));
}

}  // namespace
