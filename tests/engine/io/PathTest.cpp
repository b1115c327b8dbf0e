#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/io/Files.h"
#include "tests/engine/io/TestFolder.h"

namespace engine {
namespace {

TEST(PathTest, CombineFollowsTheRootedRule) {
  struct Case {
    std::string got, want;
  };
  const Case cases[] = {
      {Path::Combine("a", "b"), "a/b"},
      {Path::Combine("/data/", "pack", "db.sqlite"), "/data/pack/db.sqlite"},
      {Path::Combine("/data", "/abs/file"), "/abs/file"},
      {Path::Combine("a", "/b", "c", "/d", "e"), "/d/e"},
      {Path::Combine("", "b"), "b"},
      {Path::Combine("a", "", "c"), "a/c"},
      {Path::Combine("a", ""), "a"},
      {Path::Combine("", ""), ""},
      {Path::Combine("a", "../b"), "a/../b"},
      {Path::Combine(std::string("x"), std::string_view("y")), "x/y"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(PathTest, NamePartsOfAPath) {
  struct Case {
    const char* path;
    const char* fileName;
    const char* withoutExtension;
    const char* extension;
    const char* directory;
  };
  const Case cases[] = {
      {"/a/b.txt", "b.txt", "b", ".txt", "/a"},
      {"/a/b.tar.gz", "b.tar.gz", "b.tar", ".gz", "/a"},
      {"b", "b", "b", "", ""},
      {"/b", "b", "b", "", "/"},
      {"a/b/", "", "", "", "a/b"},
      {"/a.d/b", "b", "b", "", "/a.d"},
      {"/a/.bashrc", ".bashrc", "", ".bashrc", "/a"},
      {"/a/name.", "name.", "name", "", "/a"},
      {"/", "", "", "", ""},
      {"", "", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Path::GetFileName(c.path), c.fileName);
    EXPECT_EQ(Path::GetFileNameWithoutExtension(c.path), c.withoutExtension);
    EXPECT_EQ(Path::GetExtension(c.path), c.extension);
    EXPECT_EQ(Path::GetDirectoryName(c.path), c.directory);
  }
}

TEST(PathTest, FullPathIsAbsoluteAndNormal) {
  const std::string cwd = std::filesystem::current_path().string();
  EXPECT_EQ(Path::GetFullPath("/a/./b/../c/"), "/a/c");
  EXPECT_EQ(Path::GetFullPath("/../.."), "/");
  EXPECT_EQ(Path::GetFullPath("x/y/.."), Path::Combine(cwd, "x"));
  EXPECT_EQ(Path::GetFullPath(""), "");
  EXPECT_TRUE(Path::IsPathRooted("/x"));
  EXPECT_FALSE(Path::IsPathRooted("x/y"));
  EXPECT_FALSE(Path::IsPathRooted(""));
}

TEST(PathTest, PlainFileNames) {
  for (const char* good : {"pack_Demo-1", "a b", "caf\xC3\xA9.png", "...", ".hidden", "back\\slash"}) {
    EXPECT_TRUE(Path::IsPlainFileName(good)) << good;
  }
  for (std::string bad : {"", ".", "..", "a/b", "/abs", "dir/", "tab\tname", "bell\x07", "del\x7F"}) {
    EXPECT_FALSE(Path::IsPlainFileName(bad)) << bad;
  }
  EXPECT_FALSE(Path::IsPlainFileName(std::string("nul\0x", 5)));
}

class IsInsideTest : public testing::TempFolderTest {};

TEST_F(IsInsideTest, ResolvesDotsAndLinksBeforeComparing) {
  namespace fs = std::filesystem;
  const std::string base = root + "/base";
  fs::create_directories(base + "/pack/media");
  fs::create_directories(root + "/outside");
  fs::create_directories(root + "/basement");
  fs::create_directory_symlink(root + "/outside", base + "/escape");           // absolute link out
  fs::create_directory_symlink("../../outside", base + "/pack/relative-out");  // relative link out
  fs::create_directory_symlink("media", base + "/pack/in");                    // link that stays in
  fs::create_directory_symlink(base + "/pack", root + "/alias");               // a link to the folder itself

  struct Case {
    std::string path;
    std::string folder;
    bool inside;
  };
  const Case cases[] = {
      {base + "/pack/db.sqlite", base, true},
      {base + "/new/not/yet/there.txt", base, true},
      {base + "/pack/../pack/media/x.png", base, true},
      {base + "/pack/in/x.png", base, true},
      {base + "/pack/in/x.png", base + "/pack/media", true},
      {root + "/alias/media/x.png", base, true},
      {base, base, false},
      {base + "/.", base, false},
      {base + "/..", base, false},
      {base + "/pack/../../outside/x", base, false},
      {base + "/../basement/x", base, false},
      {root + "/basement/x", base, false},  // the prefix trick: "/basement" is not under "/base"
      {base + "/escape/x", base, false},
      {base + "/escape/../x", base, false},  // ".." after a link leaves from the link's target
      {base + "/pack/relative-out/x", base, false},
      {base + "/pack/relative-out/../base/pack/x", base, true},
      {base + "/missing/../pack/x", base, true},
      {"", base, false},
      {base + "/x", "", false},
      {"/etc/passwd", "/", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Path::IsInside(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
  }
}

TEST_F(IsInsideTest, RelativePathsResolveAgainstTheWorkingFolder) {
  const auto old = std::filesystem::current_path();
  std::filesystem::create_directories(root + "/work/sub");
  std::filesystem::current_path(root + "/work");
  EXPECT_TRUE(Path::IsInside("sub/file", root + "/work"));
  EXPECT_FALSE(Path::IsInside("../file", root + "/work"));
  EXPECT_TRUE(Path::IsInside(root + "/work/sub/f", "sub"));
  std::filesystem::current_path(old);
}

TEST_F(IsInsideTest, ALinkLoopIsNeverInside) {
  std::filesystem::create_directory_symlink(root + "/loop-b", root + "/loop-a");
  std::filesystem::create_directory_symlink(root + "/loop-a", root + "/loop-b");
  EXPECT_FALSE(Path::IsInside(root + "/loop-a/x", root));
}

}  // namespace
}  // namespace engine
