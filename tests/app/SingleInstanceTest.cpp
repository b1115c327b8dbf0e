// Two instances of the application on one data folder: the second says so and exits, changing
// nothing in the data or configuration folders; a killed instance leaves no lock behind.

#include <gtest/gtest.h>

#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every entry below folder with its contents (files) or a marker (folders).
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    entries[fs::relative(entry.path(), folder).string()] = entry.is_regular_file() ? ReadFile(entry.path()) : "<dir>";
  }
  return entries;
}

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("wordpacks-instance-" + std::to_string(::getpid()));
    fs::remove_all(root);
    for (const char* sub : {"data", "config", "cache", "out"}) fs::create_directories(root / sub);
  }
  void TearDown() override {
    if (first > 0) {
      ::kill(first, SIGKILL);
      ::waitpid(first, nullptr, 0);
    }
    fs::remove_all(root);
  }

  std::vector<std::string> Arguments(const std::string& frames) const {
    return {WP_APP_BINARY, "--data-dir", (root / "data").string(), "--config-dir", (root / "config").string(),
            "--cache-dir", (root / "cache").string(), "--headless", "--frames", frames};
  }

  // Starts the application with its standard error going to errFile.
  pid_t Spawn(const std::vector<std::string>& args, const fs::path& errFile) const {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }

  int RunToEnd(const std::vector<std::string>& args, const fs::path& errFile) const {
    const pid_t pid = Spawn(args, errFile);
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path root;
  pid_t first = -1;
};

TEST_F(SingleInstanceTest, SecondInstanceOnTheSameDataFolderSaysSoAndChangesNothing) {
  first = Spawn(Arguments("100000000"), root / "out" / "first.txt");
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (ReadFile(root / "data" / "wordpacks.log").find("Loading scene Start") == std::string::npos) {
    ASSERT_LT(std::chrono::steady_clock::now(), end) << "the first instance never started";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the first one settles
  const auto data = Snapshot(root / "data");
  const auto config = Snapshot(root / "config");

  EXPECT_EQ(RunToEnd(Arguments("5"), root / "out" / "second.txt"), 1);
  const std::string message = ReadFile(root / "out" / "second.txt");
  EXPECT_NE(message.find("another instance is already running"), std::string::npos) << message;
  EXPECT_EQ(Snapshot(root / "data"), data);
  EXPECT_EQ(Snapshot(root / "config"), config);

  // A killed instance holds nothing: the next one starts.
  ::kill(first, SIGKILL);
  ASSERT_EQ(::waitpid(first, nullptr, 0), first);
  first = -1;
  EXPECT_EQ(RunToEnd(Arguments("5"), root / "out" / "third.txt"), 0) << ReadFile(root / "out" / "third.txt");
}

}  // namespace
