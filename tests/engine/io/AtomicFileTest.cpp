// Whole-or-nothing copies and writes on real files, and a copy killed halfway in a child process.
#include "engine/io/AtomicFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/io/Files.h"
#include "tests/engine/io/TestFolder.h"

namespace fs = std::filesystem;
using engine::AtomicFile;
using engine::File;
using engine::Overwrite;

namespace {

std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + i / 253) & 0xff);
  return bytes;
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(scratch.path().empty()); }
  std::string At(const std::string& name) const { return scratch.path() + "/" + name; }
  void Put(const std::string& name, const std::string& bytes) { ASSERT_TRUE(File::WriteAllText(At(name), bytes)); }
  std::string Read(const std::string& name) const { return File::ReadAllText(At(name)).value_or("<unreadable>"); }

  engine::testing::ScratchFolder scratch;
};

TEST_F(AtomicFileTest, CopiesEveryByteAndNoTemporaryFileStays) {
  const std::string bytes = Pattern(2 * AtomicFile::kCopyChunkBytes + 5);
  Put("source.bin", bytes);
  ASSERT_TRUE(AtomicFile::Copy(At("source.bin"), At("copy.bin")));
  EXPECT_EQ(Read("copy.bin"), bytes);
  EXPECT_TRUE(AtomicFile::IsWholeCopyOf(At("copy.bin"), At("source.bin")));
  EXPECT_EQ(Names(scratch.path()), (std::vector<std::string>{"copy.bin", "source.bin"}));

  Put("empty", "");
  ASSERT_TRUE(AtomicFile::Copy(At("empty"), At("empty-copy")));
  EXPECT_EQ(Read("empty-copy"), "");
}

TEST_F(AtomicFileTest, AnExistingTargetIsKeptUnlessOverwriteIsAsked) {
  Put("source", "new");
  Put("target", "old");
  const auto refused = AtomicFile::Copy(At("source"), At("target"), Overwrite::No);
  EXPECT_FALSE(refused);
  EXPECT_NE(refused.error.find(At("target")), std::string::npos) << refused.error;
  EXPECT_EQ(Read("target"), "old");
  ASSERT_TRUE(AtomicFile::Copy(At("source"), At("target"), Overwrite::Yes));
  EXPECT_EQ(Read("target"), "new");
  EXPECT_FALSE(AtomicFile::Copy(At("missing"), At("other")));
  EXPECT_FALSE(fs::exists(At("other")));
  EXPECT_EQ(Names(scratch.path()), (std::vector<std::string>{"source", "target"}));
}

// Only a readable regular file of exactly the size counts as whole.
TEST_F(AtomicFileTest, WholeMeansReadableAndOfTheSize) {
  Put("source", "twelve bytes");
  struct Case {
    const char* label;
    std::function<void()> arrange;
    bool whole;
  };
  const std::vector<Case> cases = {
      {"the same bytes", [&] { Put("copy", "twelve bytes"); }, true},
      {"an empty file", [&] { Put("copy", ""); }, false},
      {"a truncated file", [&] { Put("copy", "twelve"); }, false},
      {"a longer file", [&] { Put("copy", "twelve bytes and more"); }, false},
      {"a folder", [&] { fs::create_directory(At("copy")); }, false},
      {"nothing", [] {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(At("copy"));
    c.arrange();
    EXPECT_EQ(AtomicFile::IsWholeCopyOf(At("copy"), At("source")), c.whole);
  }
  EXPECT_FALSE(AtomicFile::IsWholeCopyOf(At("source"), At("missing source")));
}

// A child process killed in the middle of a copy leaves nothing under the target's name, and an
// old target keeps its content.
TEST_F(AtomicFileTest, ACopyKilledHalfwayLeavesTheTargetAsItWas) {
  const std::string bytes = Pattern(4 * AtomicFile::kCopyChunkBytes);
  Put("source", bytes);
  Put("kept", "the old content");
  for (const char* target : {"fresh", "kept"}) {
    SCOPED_TRACE(target);
    const pid_t child = ::fork();
    if (child == 0) {
      AtomicFile::SetCopyObserverForTests([](std::uint64_t copied) {
        if (copied >= 2 * AtomicFile::kCopyChunkBytes) ::raise(SIGKILL);
      });
      (void)AtomicFile::Copy(At("source"), At(target), Overwrite::Yes);
      ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  }
  EXPECT_FALSE(fs::exists(At("fresh")));
  EXPECT_EQ(Read("kept"), "the old content");
  // The temporary files a kill leaves carry names no later step takes for the target.
  for (const auto& name : Names(scratch.path())) {
    if (name == "source" || name == "kept") continue;
    EXPECT_NE(name.find(AtomicFile::kTemporaryInfix), std::string::npos) << name;
  }
}

TEST_F(AtomicFileTest, WriteReplacesTheWholeContent) {
  Put("file", "a much longer old content");
  ASSERT_TRUE(AtomicFile::Write(At("file"), "new"));
  EXPECT_EQ(Read("file"), "new");
  EXPECT_FALSE(AtomicFile::Write(At("no-such-folder/file"), "x"));
  EXPECT_EQ(Names(scratch.path()), (std::vector<std::string>{"file"}));
}

}  // namespace
