#include "content/packs/CrashLeftovers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#include "content/packs/PackInstall.h"
#include "tests/support/engine/core/Harness.h"
#include "tests/tools/TestServers.h"

using namespace wp;
namespace fs = std::filesystem;
using testing_servers::ScratchFolder;
using testing_servers::WriteFile;

namespace {

std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    names.insert(fs::relative(entry.path(), folder).generic_string());
  }
  return names;
}

void Age(const fs::path& path, int days) {
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(24 * days));
}

// The start-up clean-up removes what the application's writers leave, where they leave it, and
// nothing a user or a pack owns: with --data-dir the data folder can be any folder of the user.
TEST(CrashLeftoversTest, OnlyTheApplicationsOwnLeftoversGoAndEveryUserOrPackFileStays) {
  engine::testkit::Harness h;
  ScratchFolder scratch;
  const fs::path data = scratch.path() / "data";
  const fs::path config = scratch.path() / "config";
  const std::string spool = "data/" + SpoolFolder(data).filename().string();
  const std::set<std::string> leftovers = {
      "data/userdata/pack_A_a/database/pack_A_a_user.db.tmp-4242-0",
      "data/userdata/pack_A_a/database/pack_A_a_user.db.tmp-Xy12ab",
      "data/userdata/pack_A_a/database/pack_A_a_user.db.part",
      "data/.staging-pack_A_a/database/pack_A_a.db",
      spool + "/Old.zip",
      spool + "/old-1.zip.part",
      spool + "/old-1.zip.part.validator",
      "data/prefs.json.tmp-abc123",
      "config/prefs.json.tmp-abc123",
  };
  const std::set<std::string> kept = {
      // the user's files in a data folder of their own
      "data/holiday.zip",
      "data/movie.mkv.part",
      "data/photos.zip/beach.jpg",
      "data/notes_user.db.tmp-1",
      "data/.staging-notes/list.txt",
      // a pack whose identifier ends in .zip, with its user data
      "data/pack_Z_z.zip/database/pack_Z_z.zip.db",
      "data/userdata/pack_Z_z.zip/database/pack_Z_z.zip_user.db",
      // the user's media and names that only look like a writer's
      "data/userdata/pack_A_a/media/words/song.zip",
      "data/userdata/pack_A_a/media/words/clip.part",
      "data/userdata/pack_A_a/media/words/x_user.db.tmp-1",
      "data/userdata/pack_A_a/database/pack_A_a_user.db",
      "data/userdata/pack_A_a/database/pack_B_b_user.db.tmp-1",
      "data/pack_A_a/database/pack_A_a.db",
      "data/pack_A_a/database/pack_A_a_user.db.tmp-1",  // the pack tree is the pack's
      "data/prefs.json.tmp-toolong1",
      "data/wordpacks.log",
      "data/.lock",
      // downloads younger than the spool's limit are resumed or installed later
      spool + "/Recent.zip",
      spool + "/recent-2.zip.part",
      // a validator goes with its part, which is young
      spool + "/recent-2.zip.part.validator",
      "config/prefs.json",
      "config/A.zip",
      "outside/prefs.json.tmp-abc123",
  };
  for (const auto& file : leftovers) WriteFile(scratch.path() / file, "x");
  for (const auto& file : kept) WriteFile(scratch.path() / file, "x");
  Age(scratch.path() / spool / "Old.zip", kSpoolDays + 1);
  Age(scratch.path() / spool / "old-1.zip.part", kSpoolDays + 1);
  Age(scratch.path() / spool / "old-1.zip.part.validator", kSpoolDays + 1);
  Age(scratch.path() / spool / "recent-2.zip.part.validator", kSpoolDays + 1);
  Age(scratch.path() / spool / "Recent.zip", kSpoolDays - 1);
  // Links named like leftovers go nowhere, and what they point at stays.
  fs::create_directory_symlink(scratch.path() / "outside", data / ".staging-pack_L_l");
  fs::create_symlink(scratch.path() / "outside" / "prefs.json.tmp-abc123", data / "prefs.json.tmp-link01");

  EXPECT_EQ(RemoveCrashLeftovers(data, config), static_cast<int>(leftovers.size()));
  std::set<std::string> files;
  for (const auto& name : Entries(scratch.path())) {
    if (fs::is_regular_file(fs::symlink_status(scratch.path() / name))) files.insert(name);
  }
  for (const auto& file : kept) EXPECT_TRUE(files.count(file)) << file;
  for (const auto& file : leftovers) EXPECT_FALSE(files.count(file)) << file;
  EXPECT_FALSE(fs::exists(data / ".staging-pack_A_a"));
  EXPECT_TRUE(fs::is_symlink(data / ".staging-pack_L_l"));
  EXPECT_TRUE(fs::is_symlink(data / "prefs.json.tmp-link01"));
  EXPECT_TRUE(fs::is_directory(data / "photos.zip"));

  // Nothing left: nothing removed, missing folders skipped.
  EXPECT_EQ(RemoveCrashLeftovers(data, config), 0);
  EXPECT_EQ(RemoveCrashLeftovers(scratch.path() / "missing", scratch.path() / "missing-too"), 0);
}

// A pack folder set aside by an installation killed between its two renames is put back; one whose
// pack folder is in place is stale and goes.
TEST(CrashLeftoversTest, APackFolderSetAsideIsPutBackOrRemovedOnceThePackFolderIsWhole) {
  engine::testkit::Harness h;
  ScratchFolder scratch;
  const fs::path data = scratch.path() / "data";
  WriteFile(data / ".retired-pack_A_a/database/pack_A_a.db", "old pack");
  WriteFile(data / ".retired-pack_B_b/database/pack_B_b.db", "set aside");
  WriteFile(data / "pack_B_b/database/pack_B_b.db", "in place");
  WriteFile(data / ".retired-notes/a.txt", "the user's");
  EXPECT_EQ(RemoveCrashLeftovers(data, scratch.path() / "config"), 1);
  EXPECT_EQ(testing_servers::ReadFile(data / "pack_A_a/database/pack_A_a.db"), "old pack");
  EXPECT_FALSE(fs::exists(data / ".retired-pack_A_a"));
  EXPECT_EQ(testing_servers::ReadFile(data / "pack_B_b/database/pack_B_b.db"), "in place");
  EXPECT_FALSE(fs::exists(data / ".retired-pack_B_b"));
  EXPECT_EQ(testing_servers::ReadFile(data / ".retired-notes/a.txt"), "the user's");
}

}  // namespace
