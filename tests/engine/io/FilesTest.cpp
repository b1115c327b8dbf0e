#include "engine/io/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "engine/io/Log.h"
#include "tests/engine/io/TestFolder.h"

namespace engine {
namespace {

class FilesTest : public testing::TempFolderTest {
 protected:
  std::string At(const std::string& name) const { return Path::Combine(root, name); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(FilesTest, BytesAndTextRoundTrip) {
  const std::vector<std::uint8_t> bytes = {0, 1, 0xFF, 0, 'a'};
  ASSERT_TRUE(File::WriteAllBytes(At("b.bin"), bytes));
  EXPECT_EQ(File::ReadAllBytes(At("b.bin")), bytes);
  ASSERT_TRUE(File::WriteAllText(At("t.txt"), "line\nzwei\xC3\xBC"));
  EXPECT_EQ(File::ReadAllText(At("t.txt")), "line\nzwei\xC3\xBC");
  ASSERT_TRUE(File::WriteAllText(At("t.txt"), ""));
  EXPECT_EQ(File::ReadAllText(At("t.txt")), "") << "a write truncates";
  EXPECT_TRUE(File::Exists(At("t.txt")));
  EXPECT_FALSE(File::Exists(root)) << "a folder is not a file";
}

TEST_F(FilesTest, FailuresAreLoggedAndReported) {
  LogCapture log;
  EXPECT_EQ(File::ReadAllBytes(At("missing")), std::nullopt);
  EXPECT_EQ(File::ReadAllText(root), std::nullopt);
  EXPECT_FALSE(File::WriteAllText(At("no/such/folder.txt"), "x"));
  EXPECT_FALSE(File::Copy(At("missing"), At("copy")));
  EXPECT_FALSE(File::Move(At("missing"), At("moved")));
  EXPECT_FALSE(File::Delete(root)) << "File.Delete refuses a folder";
  EXPECT_EQ(log.Count(LogLevel::Warning), 6) << log.Dump();
  EXPECT_TRUE(log.Contains(At("no/such/folder.txt")));
  EXPECT_TRUE(File::Delete(At("missing"))) << "nothing left to delete is not a failure";
}

TEST_F(FilesTest, AtomicWriteReplacesAndLeavesNoTemporaryFile) {
  ASSERT_TRUE(File::WriteAllText(At("prefs.json"), "old"));
  ::chmod(At("prefs.json").c_str(), 0600);
  ASSERT_TRUE(File::WriteAllTextAtomic(At("prefs.json"), "new"));
  EXPECT_EQ(File::ReadAllText(At("prefs.json")), "new");
  EXPECT_EQ(Names(), std::vector<std::string>{"prefs.json"});
  struct stat st {};
  ASSERT_EQ(::stat(At("prefs.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the replaced file keeps its permissions";

  // Renaming over a folder fails: the temporary file must not stay behind.
  ASSERT_TRUE(Directory::CreateDirectory(At("taken")));
  LogCapture log;
  EXPECT_FALSE(File::WriteAllTextAtomic(At("taken"), "x"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"prefs.json", "taken"}));
  EXPECT_EQ(log.Count(LogLevel::Warning, "taken"), 1);
}

TEST_F(FilesTest, CopyAndMoveRespectOverwrite) {
  ASSERT_TRUE(File::WriteAllText(At("a"), "A"));
  ASSERT_TRUE(File::WriteAllText(At("b"), "B"));
  {
    LogCapture quiet;
    EXPECT_FALSE(File::Copy(At("a"), At("b")));
    EXPECT_FALSE(File::Move(At("a"), At("b")));
  }
  EXPECT_EQ(File::ReadAllText(At("b")), "B");
  EXPECT_TRUE(File::Copy(At("a"), At("b"), Overwrite::Yes));
  EXPECT_EQ(File::ReadAllText(At("b")), "A");
  EXPECT_TRUE(File::Copy(At("a"), At("c")));
  EXPECT_TRUE(File::Move(At("c"), At("b"), Overwrite::Yes));
  EXPECT_TRUE(File::Move(At("a"), At("d")));
  EXPECT_EQ(Names(), (std::vector<std::string>{"b", "d"}));
}

TEST_F(FilesTest, FoldersAreCreatedListedAndDeleted) {
  ASSERT_TRUE(Directory::CreateDirectory(At("x/y/z")));
  EXPECT_TRUE(Directory::CreateDirectory(At("x/y/z"))) << "an existing folder is success";
  ASSERT_TRUE(File::WriteAllText(At("x/b.txt"), "b"));
  ASSERT_TRUE(File::WriteAllText(At("x/a.txt"), "a"));
  EXPECT_EQ(Directory::GetFiles(At("x")), (std::vector<std::string>{At("x/a.txt"), At("x/b.txt")}));
  EXPECT_EQ(Directory::GetDirectories(At("x")), std::vector<std::string>{At("x/y")});
  {
    LogCapture log;
    EXPECT_TRUE(Directory::GetFiles(At("missing")).empty());
    EXPECT_FALSE(Directory::Delete(At("x"))) << "not empty";
    EXPECT_FALSE(Directory::CreateDirectory(At("x/a.txt/sub")));
    EXPECT_EQ(log.Count(LogLevel::Warning), 3) << log.Dump();
  }
  EXPECT_TRUE(Directory::Delete(At("x/y/z")));
  EXPECT_TRUE(Directory::Delete(At("x"), Recursive::Yes));
  EXPECT_FALSE(Directory::Exists(At("x")));
  EXPECT_TRUE(Directory::Delete(At("x"), Recursive::Yes)) << "nothing left to delete is not a failure";
}

TEST_F(FilesTest, RecursiveDeleteRemovesLinksWithoutFollowingThem) {
  ASSERT_TRUE(Directory::CreateDirectory(At("keep")));
  ASSERT_TRUE(File::WriteAllText(At("keep/precious"), "p"));
  ASSERT_TRUE(Directory::CreateDirectory(At("pack")));
  std::filesystem::create_directory_symlink(At("keep"), At("pack/link"));
  EXPECT_TRUE(Directory::Delete(At("pack"), Recursive::Yes));
  EXPECT_FALSE(Directory::Exists(At("pack")));
  EXPECT_EQ(File::ReadAllText(At("keep/precious")), "p");
}

TEST_F(FilesTest, FolderMoveRefusesAnExistingTarget) {
  ASSERT_TRUE(Directory::CreateDirectory(At("staging/db")));
  ASSERT_TRUE(Directory::CreateDirectory(At("pack")));
  {
    LogCapture quiet;
    EXPECT_FALSE(Directory::Move(At("staging"), At("pack")));
  }
  ASSERT_TRUE(Directory::Delete(At("pack")));
  EXPECT_TRUE(Directory::Move(At("staging"), At("pack")));
  EXPECT_TRUE(Directory::Exists(At("pack/db")));
}

}  // namespace
}  // namespace engine
