#include "engine/io/Log.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/io/Files.h"
#include "tests/engine/io/TestFolder.h"

namespace engine {
namespace {

// A name with a terminal colour sequence, a line break that would forge a line of its own, and the
// one-byte-wide C1 introducer: every output of the log gets the escaped text on one line.
TEST(LogTest, ControlCharactersAreWrittenEscapedOnOneLine) {
  testing::ScratchFolder folder;
  const std::string file = folder / "log.txt";
  Debug::SetLogFile(file);
  LogCapture capture;
  const std::string name =
      "Tiere \x1b[2J\x1b[31mred\n[error] forged\t\x7f \xc2\x9b"
      "6n ä ñ";
  Debug::LogWarning("Pack not found: " + name);
  Debug::SetLogFile("");

  const std::string expected = "Pack not found: Tiere \\x1b[2J\\x1b[31mred\\x0a[error] forged\\x09\\x7f \\u009b6n ä ñ";
  ASSERT_EQ(capture.entries().size(), 1u);
  EXPECT_EQ(capture.entries()[0].message, expected);
  EXPECT_EQ(File::ReadAllText(file).value_or(""), "[warning] " + expected + "\n");
  EXPECT_EQ(name.find('\x1b'), 6u) << "the caller's text stays as it was";
}

}  // namespace
}  // namespace engine
