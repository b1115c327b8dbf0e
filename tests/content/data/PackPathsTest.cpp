/*
 * Checks how PackPaths turns a file name into a full path, in the pack's own folder or in the
 * user-data tree, and what it does on the way: which folders it creates and what it logs. No pack
 * is loaded; a test sets activePackFolder by hand and works in a scratch data folder. The
 * operations that share one signature stand in a table of member function pointers, and the tests
 * that loop over it apply one rule to all of them. The remaining tests cover sub-folders, folders
 * that cannot be made, the user-tree check and the handover between two instances.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "content/data/PackPaths.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "tests/support/content/ScratchFolders.h"
#include "tests/support/engine/core/Harness.h"

using namespace engine;
using namespace wp;
namespace fs = std::filesystem;

namespace {

using Operation = std::optional<std::string> (PackPaths::*)(const std::optional<std::string>&) const;

// One operation with what is expected of it, called as (paths->*f.op)(name). The name field only
// labels a failure.
struct FileOperation {
  const char* name;
  Operation op;
  // Decides two expectations: whether the result lies under userdata, and whether the call creates
  // the folder.
  bool userTree;
  const char* kindFolder;  // under the media folder; null for the pack root
};

// Six operations read from the pack and four belong to the user tree. Letters have no user
// counterpart, so the two groups do not mirror each other.
const FileOperation kFileOperations[] = {
    {"GetPackFilePath", &PackPaths::GetPackFilePath, false, nullptr},
    {"GetCategoryPicturePath", &PackPaths::GetCategoryPicturePath, false, "categories"},
    {"GetLetterPicturePath", &PackPaths::GetLetterPicturePath, false, "letters"},
    {"GetMediaItemPath", &PackPaths::GetMediaItemPath, false, "mediaitems"},
    {"GetWordMediaPath", &PackPaths::GetWordMediaPath, false, "words"},
    {"GetGroupMediaPath", &PackPaths::GetGroupMediaPath, false, "groups"},
    {"GetUserCategoryPicturePath", &PackPaths::GetUserCategoryPicturePath, true, "categories"},
    {"GetUserMediaItemPath", &PackPaths::GetUserMediaItemPath, true, "mediaitems"},
    {"GetUserWordMediaPath", &PackPaths::GetUserWordMediaPath, true, "words"},
    {"GetUserGroupMediaPath", &PackPaths::GetUserGroupMediaPath, true, "groups"},
};

class PackPathsTest : public ::testing::Test {
 protected:
  // The component belongs to its game object, so the fixture keeps only a plain pointer, which is
  // valid as long as that object lives.
  void SetUp() override { paths = GameObject::Create("root")->AddComponent<PackPaths>(); }
  std::string Data() const { return folders.dataPath(); }
  // Written out by hand instead of asking PackPaths, so the expected value does not depend on the
  // code under test. It fits only while pack_Demo_1 is the active pack.
  std::string UserMedia() const { return Data() + "/userdata/pack_Demo_1/media"; }

  testdata::ScratchFolders folders;
  testkit::Harness h;
  PackPaths* paths = nullptr;
};

TEST_F(PackPathsTest, BeforeAPackIsActiveEveryOperationLogsAnErrorAndGivesNull) {
  for (const auto& f : kFileOperations) {
    SCOPED_TRACE(f.name);
    h.log.Clear();
    EXPECT_EQ((paths->*f.op)(std::string("x.png")), std::nullopt);
    // The folder test comes first: with both missing only the folder error is logged.
    EXPECT_EQ((paths->*f.op)(std::nullopt), std::nullopt);
    // One error for each of the two calls. The missing name in the second would give a warning if
    // it were looked at, hence the check for none.
    EXPECT_EQ(h.log.Count(LogLevel::Error), 2);
    EXPECT_EQ(h.log.Count(LogLevel::Warning), 0);
  }
  h.log.Clear();
  EXPECT_EQ(paths->GetUserMediaRoot(), std::nullopt);
  EXPECT_EQ(paths->GetUserMediaItemFolder(), std::nullopt);
  EXPECT_EQ(paths->GetUserWordMediaFolder(), std::nullopt);
  EXPECT_EQ(h.log.Count(LogLevel::Error), 3);
  // Without an active pack even the user operations must not start creating folders.
  EXPECT_FALSE(fs::exists(Data() + "/userdata"));
}

TEST_F(PackPathsTest, WithAPackEachOperationJoinsItsTreeAndTheUserOperationsCreateTheirFolders) {
  paths->activePackFolder = "pack_Demo_1";
  for (const auto& f : kFileOperations) {
    SCOPED_TRACE(f.name);
    // The null test comes first because a null kindFolder must not be added to a string.
    // GetPackFilePath thus expects pack_Demo_1/x.png under the data folder, and
    // GetUserWordMediaPath expects userdata/pack_Demo_1/media/words/x.png.
    const std::string folder = !f.kindFolder ? Data() + "/pack_Demo_1"
                               : f.userTree  ? UserMedia() + "/" + f.kindFolder
                                             : Data() + "/pack_Demo_1/media/" + f.kindFolder;
    EXPECT_EQ((paths->*f.op)(std::string("x.png")), folder + "/x.png");
    // One comparison checks both directions: a user folder exists after the call, a pack folder
    // does not.
    EXPECT_EQ(fs::is_directory(folder), f.userTree);
  }
  EXPECT_EQ(paths->GetUserMediaRoot(), UserMedia());
  EXPECT_EQ(paths->GetUserMediaItemFolder(), UserMedia() + "/mediaitems");
  EXPECT_EQ(paths->GetUserWordMediaFolder(), UserMedia() + "/words");
  EXPECT_FALSE(fs::exists(Data() + "/pack_Demo_1"));  // the pack tree is never created
  EXPECT_EQ(h.log.Count(LogLevel::Error) + h.log.Count(LogLevel::Warning), 0) << h.log.Dump();
}

// Each kind folder is a setting of its own: renaming one moves that kind's files in both trees and
// leaves every other kind where it was.
TEST_F(PackPathsTest, EachKindFolderIsASettingOfItsOwn) {
  const std::pair<const char*, const char*> kKindSettings[] = {
      {"categories", "PackPaths.categoryPictureFolder"}, {"letters", "PackPaths.letterPictureFolder"},
      {"mediaitems", "PackPaths.mediaItemFolder"},       {"words", "PackPaths.wordMediaFolder"},
      {"groups", "PackPaths.groupMediaFolder"},
  };
  paths->activePackFolder = "pack_Demo_1";
  for (const auto& [renamed, setting] : kKindSettings) {
    SCOPED_TRACE(setting);
    // Set after SetUp has made the component, so a new value has to take effect on an instance
    // that is already running.
    Settings::SetForTests(setting, "renamed");
    for (const auto& f : kFileOperations) {
      if (!f.kindFolder) continue;
      // Turned into a string so that the texts are compared, not the addresses of two literals.
      const std::string kind = std::string(f.kindFolder) == renamed ? "renamed" : f.kindFolder;
      const std::string media = f.userTree ? UserMedia() : Data() + "/pack_Demo_1/media";
      EXPECT_EQ((paths->*f.op)(std::string("x.png")), media + "/" + kind + "/x.png") << f.name;
    }
    // Without this the kinds renamed in earlier rounds would stay renamed, and the next round
    // would expect their usual folders.
    Settings::ClearOverrides();
  }
}

TEST_F(PackPathsTest, AMissingNameWarnsAndGivesTheEmptyTextExceptForPackFiles) {
  paths->activePackFolder = "pack_Demo_1";
  for (const auto& f : kFileOperations) {
    SCOPED_TRACE(f.name);
    // A null name and an empty one are treated alike.
    for (const std::optional<std::string>& name : {std::optional<std::string>(), std::optional<std::string>("")}) {
      h.log.Clear();
      const auto result = (paths->*f.op)(name);
      if (f.op == &PackPaths::GetPackFilePath) {
        EXPECT_EQ(result, std::nullopt);
        EXPECT_EQ(h.log.Count(LogLevel::Error), 1);
      } else {
        // An empty text means that no file is named, while null means that no path could be built.
        // Callers have to tell the two apart; for GetPackFilePath a missing name is itself an
        // error and gives null.
        EXPECT_EQ(result, std::string());
        EXPECT_EQ(h.log.Count(LogLevel::Warning), 1);
        EXPECT_EQ(h.log.Count(LogLevel::Error), 0);
      }
    }
  }
}

TEST_F(PackPathsTest, RootedNamesComeBackUnchangedAndNoFolderIsMadeOutsideTheTree) {
  paths->activePackFolder = "pack_Demo_1";
  const std::string full = folders.root() + "/outside/deep/picture.png";
  for (const auto& f : kFileOperations) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ((paths->*f.op)(full), full);
  }
  // The user operations still create their kind folder although the rooted name does not use it.
  EXPECT_TRUE(fs::is_directory(UserMedia() + "/words"));
  // The category operation would make the file's parent: never outside the user-data tree.
  EXPECT_FALSE(fs::exists(folders.root() + "/outside"));
  EXPECT_TRUE(fs::is_directory(UserMedia() + "/categories"));
}

TEST_F(PackPathsTest, ASubFolderNameIsMadeUnderTheCategoryFolderOnly) {
  paths->activePackFolder = "pack_Demo_1";
  EXPECT_EQ(paths->GetUserCategoryPicturePath(std::string("sub/p.png")), UserMedia() + "/categories/sub/p.png");
  EXPECT_TRUE(fs::is_directory(UserMedia() + "/categories/sub"));
  // The word operation returns the nested path but makes only the words folder. Whoever writes to
  // that path has to create "sub" first.
  EXPECT_EQ(paths->GetUserWordMediaPath(std::string("sub/p.png")), UserMedia() + "/words/sub/p.png");
  EXPECT_TRUE(fs::is_directory(UserMedia() + "/words"));
  EXPECT_FALSE(fs::exists(UserMedia() + "/words/sub"));
}

TEST_F(PackPathsTest, AFolderThatCannotBeMadeIsLoggedAndGivesNull) {
  paths->activePackFolder = "pack_Demo_1";
  fs::create_directories(Data() + "/userdata");
  { std::ofstream(Data() + "/userdata/pack_Demo_1") << "a file in the way"; }
  // A plain file now stands where the pack's user folder should be, so no folder can be created
  // below it. Both calls must report that with null instead of giving a path that cannot be used.
  EXPECT_EQ(paths->GetUserWordMediaPath(std::string("x.png")), std::nullopt);
  EXPECT_EQ(paths->GetUserMediaRoot(), std::nullopt);
  EXPECT_GE(h.log.Count(LogLevel::Error), 2);
}

TEST_F(PackPathsTest, IsInUserTreeRefusesClimbingAndForeignPaths) {
  paths->activePackFolder = "pack_Demo_1";
  const std::string root = Data() + "/userdata/pack_Demo_1";
  EXPECT_TRUE(paths->IsInUserTree(root + "/media/words/x.png"));
  // The root itself does not count as inside; only what lies below it does.
  EXPECT_FALSE(paths->IsInUserTree(root));
  // The text begins with the root, so a plain comparison of beginnings would accept it. Once
  // resolved, the two steps up lead past media and the pack's folder to userdata/other/x.png.
  EXPECT_FALSE(paths->IsInUserTree(root + "/media/../../other/x.png"));
  EXPECT_FALSE(paths->IsInUserTree(Data() + "/pack_Demo_1/media/words/x.png"));
  EXPECT_FALSE(paths->IsInUserTree("/etc/passwd"));
}

TEST_F(PackPathsTest, ALaterBehaviourRemovesItselfWhileTheFirstLivesAndTakesOverAfterIt) {
  ASSERT_EQ(PackPaths::Instance(), paths);
  paths->activePackFolder = "pack_Demo_1";
  GameObject* second = GameObject::Create("second");
  second->AddComponent<PackPaths>();
  // The surplus object is looked up only after a step of the engine has run; by then it must be
  // gone from the world.
  h.Step();
  EXPECT_EQ(World::Get().Find("second"), nullptr);
  EXPECT_EQ(PackPaths::Instance(), paths);
  EXPECT_EQ(PackPaths::Instance()->activePackFolder, "pack_Demo_1");
  // Giving way to the first instance is normal, so it must leave no entry in the log.
  EXPECT_EQ(h.log.entries().size(), 0u) << h.log.Dump();

  // From here on paths points to a destroyed component and must not be used.
  Destroy(paths->gameObject());
  h.Step();
  auto* third = GameObject::Create("third")->AddComponent<PackPaths>();
  EXPECT_EQ(PackPaths::Instance(), third);
  // The successor starts without a pack: the active folder is not handed over and has to be set
  // again.
  EXPECT_TRUE(third->activePackFolder.empty());
}

}  // namespace
