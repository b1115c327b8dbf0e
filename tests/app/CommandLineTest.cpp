#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <utility>

namespace {

// The exit status and what the program printed on its standard output and error.
std::pair<int, std::string> RunWordpacks(const std::string& arguments) {
  const std::string command = "'" WP_APP_BINARY "' " + arguments + " 2>&1";
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {-1, out};
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  const int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// --help and --version answer at once, before any folder, window or lock is touched; an unknown
// argument is refused with the usage.
TEST(CommandLine, HelpAndVersionAnswerAndUnknownArgumentsAreRefused) {
  const auto [help, helpText] = RunWordpacks("--help");
  EXPECT_EQ(help, 0) << helpText;
  for (const char* option : {"--data-dir", "--screenshot", "--scene", "--version"}) {
    EXPECT_NE(helpText.find(option), std::string::npos) << option;
  }
  // Even after other options: nothing runs.
  const auto [version, versionText] = RunWordpacks("--data-dir /nonexistent/folder --version");
  EXPECT_EQ(version, 0) << versionText;
  EXPECT_TRUE(versionText.starts_with("wordpacks ")) << versionText;
  EXPECT_TRUE(versionText.size() > 10 && std::isdigit(static_cast<unsigned char>(versionText[10]))) << versionText;

  const auto [unknown, unknownText] = RunWordpacks("--no-such-option");
  EXPECT_EQ(unknown, 2);
  EXPECT_NE(unknownText.find("unknown argument --no-such-option"), std::string::npos) << unknownText;
  EXPECT_NE(unknownText.find("usage: wordpacks"), std::string::npos) << unknownText;
}

}  // namespace
