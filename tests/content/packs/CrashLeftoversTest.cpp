#include "content/packs/CrashLeftovers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "engine/core/testing/Harness.h"
#include "tests/tools/TestServers.h"

using namespace wp;
namespace fs = std::filesystem;
using testing_servers::ScratchFolder;
using testing_servers::WriteFile;

namespace {

std::set<std::string> Files(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    names.insert(fs::relative(entry.path(), folder).generic_string());
  }
  return names;
}

// Leftovers of each form go, wherever the form allows; look-alikes, the user's files and anything
// outside the two folders stay.
TEST(CrashLeftoversTest, OnlyTheLeftoverFormsInsideTheFoldersAreRemoved) {
  engine::testkit::Harness h;
  ScratchFolder scratch;
  const fs::path data = scratch.path() / "data";
  const fs::path config = scratch.path() / "config";
  const char* leftovers[] = {
      "data/userdata/pack_A_a/database/pack_A_a_user.db.tmp-4242-0",
      "data/userdata/pack_A_a/database/pack_A_a_user.db.tmp-Xy12ab",
      "data/userdata/pack_A_a/database/pack_A_a_user.db.part",
      "data/.staging-pack_A_a/database/pack_A_a.db",
      "data/A.zip.4242-1.part",
      "data/A.zip",
      "data/prefs.json.tmp-abc123",
      "config/prefs.json.tmp-abc123",
  };
  const char* kept[] = {
      "data/pack_A_a/database/pack_A_a.db",
      "data/userdata/pack_A_a/database/pack_A_a_user.db",
      "data/userdata/pack_A_a/media/words/song.zip",   // a user's file: only top-level archives go
      "data/userdata/pack_A_a/media/words/clip.part",  // the same for spool names
      "data/pack_A_a/media/words/.staging-notes.txt",  // staging folders sit at the top only
      "data/wordpacks.log",
      "data/.lock",
      "config/prefs.json",
      "config/A.zip",  // the configuration folder keeps all but prefs temporaries
      "outside/prefs.json.tmp-abc123",
      "outside/B.zip",
  };
  for (const char* file : leftovers) WriteFile(scratch.path() / file, "x");
  for (const char* file : kept) WriteFile(scratch.path() / file, "x");
  // A link at the top named like a leftover goes as a link; what it points at stays.
  fs::create_directory_symlink(scratch.path() / "outside", data / ".staging-link");

  EXPECT_EQ(RemoveCrashLeftovers(data, config), 9);
  std::set<std::string> expected;
  for (const char* file : kept) expected.insert(file);
  std::set<std::string> left;
  for (const auto& name : Files(scratch.path())) {
    if (fs::is_regular_file(scratch.path() / name)) left.insert(name);
  }
  EXPECT_EQ(left, expected);
  EXPECT_FALSE(fs::exists(data / ".staging-pack_A_a"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(data / ".staging-link")));
  EXPECT_EQ(h.log.Count(engine::LogLevel::Info, "Removed a leftover of an interrupted run: "), 9);

  // Nothing left: nothing removed, missing folders skipped.
  EXPECT_EQ(RemoveCrashLeftovers(data, config), 0);
  EXPECT_EQ(RemoveCrashLeftovers(scratch.path() / "missing", scratch.path() / "missing-too"), 0);
}

// A pack folder set aside by an installation killed between its two renames is put back; one whose
// pack folder is in place is left alone.
TEST(CrashLeftoversTest, APackFolderSetAsideIsPutBack) {
  engine::testkit::Harness h;
  ScratchFolder scratch;
  const fs::path data = scratch.path() / "data";
  WriteFile(data / ".retired-pack_A_a/database/pack_A_a.db", "old pack");
  WriteFile(data / ".retired-pack_B_b/database/pack_B_b.db", "set aside");
  WriteFile(data / "pack_B_b/database/pack_B_b.db", "in place");
  EXPECT_EQ(RemoveCrashLeftovers(data, scratch.path() / "config"), 0);
  EXPECT_EQ(testing_servers::ReadFile(data / "pack_A_a/database/pack_A_a.db"), "old pack");
  EXPECT_FALSE(fs::exists(data / ".retired-pack_A_a"));
  EXPECT_EQ(testing_servers::ReadFile(data / "pack_B_b/database/pack_B_b.db"), "in place");
  EXPECT_TRUE(fs::exists(data / ".retired-pack_B_b"));
}

}  // namespace
