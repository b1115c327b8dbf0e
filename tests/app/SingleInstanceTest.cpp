// Two instances of the application on one data folder: the second says so and exits, changing
// nothing in the data or configuration folders; a killed instance leaves no lock behind.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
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
    return {WP_APP_BINARY,
            "--data-dir",
            (root / "data").string(),
            "--config-dir",
            (root / "config").string(),
            "--cache-dir",
            (root / "cache").string(),
            "--headless",
            "--frames",
            frames};
  }

  // This process's environment without a display; with display set, that one.
  static std::vector<std::string> Environment(const std::string& display) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0) env.push_back(entry);
    }
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    return env;
  }

  // Starts the application with its standard error going to errFile (in env, when one is given).
  pid_t Spawn(const std::vector<std::string>& args, const fs::path& errFile,
              const std::vector<std::string>* env = nullptr) const {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    if (env != nullptr) {
      for (const auto& entry : *env) envp.push_back(const_cast<char*>(entry.c_str()));
      envp.push_back(nullptr);
    }
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env != nullptr ? envp.data() : environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }

  int RunToEnd(const std::vector<std::string>& args, const fs::path& errFile,
               const std::vector<std::string>* env = nullptr) const {
    const pid_t pid = Spawn(args, errFile, env);
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Starts a headless first instance and waits until it runs its first scene.
  void StartFirst() {
    first = Spawn(Arguments("100000000"), root / "out" / "first.txt");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ReadFile(root / "data" / "wordpacks.log").find("Loading scene Start") == std::string::npos) {
      ASSERT_LT(std::chrono::steady_clock::now(), end) << "the first instance never started";
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the first one settles
  }
  // The arguments of a second instance that would open a window.
  std::vector<std::string> WindowedArguments() const {
    return {WP_APP_BINARY,
            "--data-dir",
            (root / "data").string(),
            "--config-dir",
            (root / "config").string(),
            "--cache-dir",
            (root / "cache").string(),
            "--frames",
            "5"};
  }

  fs::path root;
  pid_t first = -1;
};

// What a shell command printed; empty when it failed.
std::string CommandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  return ::pclose(pipe) == 0 ? out : std::string();
}

// A virtual X display of its own for the test's life; empty name when none could be started.
// The server picks a free display number itself and writes it to a pipe once it accepts clients
// (-displayfd), so two tests (or two test runs on one machine) never share a display, and nobody
// has to poll it. -noreset keeps it from resetting when its last client leaves: a client that
// connects during a reset is refused, and the box would fail for no fault of the application.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    if (!fs::exists("/usr/bin/Xvfb")) return;
    int ready[2];
    if (::pipe(ready) != 0) return;
    const std::vector<std::string> args = {"/usr/bin/Xvfb", "-displayfd", std::to_string(ready[1]),
                                           "-noreset",      "-screen",    "0",
                                           "1024x768x24",   "-nolisten",  "tcp"};
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, ready[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const bool spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(ready[1]);
    if (!spawned) {
      pid_ = -1;
      ::close(ready[0]);
      return;
    }
    // The number arrives as one line; end of file means the server gave up.
    std::string number;
    pollfd waiting{ready[0], POLLIN, 0};
    char c = 0;
    while (::poll(&waiting, 1, 30000) == 1 && ::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(ready[0]);
    if (c == '\n' && !number.empty()) name_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& name() const { return name_; }
  // The id of the top-level window with that title; empty while there is none.
  std::string WindowTitled(const std::string& title) const {
    // Lines of the tree read "     0x200002 \"title\": ()  926x100+49+222  +49+222".
    std::istringstream tree(CommandOutput("DISPLAY=" + name_ + " xwininfo -root -tree 2>/dev/null"));
    for (std::string line; std::getline(tree, line);) {
      std::istringstream words(line);
      std::string id;
      words >> id;
      if (id.rfind("0x", 0) == 0 && line.find(" \"" + title + "\":") != std::string::npos) return id;
    }
    return {};
  }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

TEST_F(SingleInstanceTest, SecondInstanceOnTheSameDataFolderSaysSoAndChangesNothing) {
  StartFirst();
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

// A second instance that would open a window says it in a message box as well, when there is a
// display, and exits with the same code once the box is closed; without a display it only prints.
TEST_F(SingleInstanceTest, AWindowedSecondInstanceShowsTheMessageInABoxWhenThereIsADisplay) {
  StartFirst();
  const auto noDisplay = Environment("");
  EXPECT_EQ(RunToEnd(WindowedArguments(), root / "out" / "nodisplay.txt", &noDisplay), 1);
  EXPECT_NE(ReadFile(root / "out" / "nodisplay.txt").find("another instance is already running"), std::string::npos);

  VirtualDisplay display;
  if (display.name().empty()) GTEST_SKIP() << "no virtual display (Xvfb) on this machine";
  const auto withDisplay = Environment(display.name());
  const pid_t second = Spawn(WindowedArguments(), root / "out" / "box.txt", &withDisplay);
  std::string box;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int status = 0;
  bool exited = false;
  while (box.empty() && std::chrono::steady_clock::now() < end) {
    if (::waitpid(second, &status, WNOHANG) == second) {
      exited = true;
      break;
    }
    box = display.WindowTitled("wordpacks");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!exited && box.empty()) ::kill(second, SIGKILL);
  ASSERT_FALSE(exited) << "it ended without a box: " << ReadFile(root / "out" / "box.txt");
  ASSERT_FALSE(box.empty()) << "no box appeared";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(::waitpid(second, &status, WNOHANG), 0) << "the box waits for the person";
  EXPECT_FALSE(
      CommandOutput("DISPLAY=" + display.name() + " xdotool key --window " + box + " Return; echo sent").empty());
  ASSERT_EQ(::waitpid(second, &status, 0), second);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(ReadFile(root / "out" / "box.txt").find("another instance is already running"), std::string::npos);
}

}  // namespace
