// What the writes do to the user-data tree and the working database when stored names are
// crafted, files are shared, folders cannot be made, the database refuses or another process holds it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/AtomicFile.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "tests/content/data/DataTestSupport.h"
#include "tests/support/content/FileSafety.h"

using namespace engine;
using namespace wp;
using data_test::DataFixture;
using data_test::SmallSpec;
using data_test::Touch;
namespace fs = std::filesystem;

namespace {

class DataManagerWriteSafetyTest : public DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    auto spec = SmallSpec();
    spec.pictures = testdata::FileMode::PerRecord;
    pack = Make(spec);
  }
  void LoadPack() {
    Load(pack);
    ASSERT_TRUE(data().IsReady()) << h.log.Dump();
  }
  std::string UserRoot() const { return folders.dataPath() + "/userdata/" + pack.folderName; }
  std::string UserFile(const std::string& kind, const std::string& name) const {
    return UserRoot() + "/media/" + kind + "/" + name;
  }
  Rows Query(const std::string& sql) { return OpenWorking()->QueryRows(sql, Params{}); }
  std::string Text(const std::string& sql) { return Query(sql).At(0)->Value(0)->ToText(); }
  std::int64_t Number(const std::string& sql) { return Query(sql).At(0)->Value(0)->ToInt64(); }
  // The whole persistent data folder, the working database aside (its bytes change with every row).
  std::map<std::string, std::string> TreeBesideTheDatabase() {
    auto tree = testdata::ReadTree(folders.dataPath());
    tree.erase(fs::relative(Working(), folders.dataPath()).string());
    return tree;
  }
  CategoryPtr FirstCategory(int id) {
    for (const auto& c : data().categories) {
      if (c->id == id) return c;
    }
    return nullptr;
  }
  WordPtr AddCustomWord(const std::string& text, const std::string& picture) {
    auto word = std::make_shared<WordEntry>();
    word->text = text;
    word->pictureFile = picture;
    word->createdAt = word->updatedAt = DateTime::Now();
    word->isCustom = 1;
    data().AddWord(word);
    return word;
  }

  testdata::GeneratedPack pack;
};

TEST_F(DataManagerWriteSafetyTest, CraftedStoredNamesTouchNothingAndTheWorkingDatabaseKeepsTheUsersRows) {
  LoadPack();
  const std::string database = Path::GetFileName(Working());
  const std::string outside = folders.root() + "/elsewhere/keep.png";
  Touch(outside, "keep");
  Touch(UserFile("words", "kept.png"), "kept");
  struct Case {
    std::string stored;
    int custom;
  };
  const Case cases[] = {
      {"../../database/" + database, 1},  // would delete the working database
      {"../../database/" + database, 0},  // would copy over it from the pack tree
      {Working(), 1},
      {outside, 1},
      {"../../../../../elsewhere/keep.png", 1},
      {"sub/../../../database/" + database, 1},
      {"..", 1},
      {".", 1},
      {"kept.png/..", 1},
      {std::string("kept.png\n"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    const WordPtr word = AddCustomWord("crafted", "placeholder.png");
    Exec(Working(), {"UPDATE Words SET pictureFile = '" + c.stored + "', isCustom = " + std::to_string(c.custom) +
                     " WHERE id = " + std::to_string(word->id)});
    const auto before = TreeBesideTheDatabase();
    h.log.Clear();
    word->pictureFile = c.custom ? "new.png" : c.stored;
    word->text = "crafted again";
    EXPECT_TRUE(data().UpdateWord(word)) << h.log.Dump();
    EXPECT_EQ(testdata::ChangedEntries(before, TreeBesideTheDatabase()), (std::map<std::string, std::string>{}));
    EXPECT_EQ(h.log.Count(LogLevel::Warning, "left alone"), 1) << h.log.Dump();
    // The update went on, and the working database is still the one holding the user's rows.
    ASSERT_TRUE(File::Exists(Working()));
    EXPECT_EQ(Text("SELECT text FROM Words WHERE id = " + std::to_string(word->id)), "crafted again");
    EXPECT_EQ(Number("SELECT count(*) FROM Words WHERE isCustom = 1"), Number("SELECT count(*) FROM Words WHERE "
                                                                              "text LIKE 'crafted%'"));
  }
  EXPECT_TRUE(File::Exists(outside));
  data().LoadAll();
  EXPECT_EQ(data().words.size(), 12u + std::size(cases));
}

TEST_F(DataManagerWriteSafetyTest, AUserFileStaysWhileAnotherRowOfItsKindStillNamesIt) {
  // Two pack words share gato.png; both are renamed (one copy into the user-data tree), then each
  // gets its own picture in turn.
  Exec(pack.databasePath, {"UPDATE Words SET pictureFile = 'gato.png' WHERE id IN (1, 2)"});
  Touch(pack.packFolder + "/media/words/gato.png", "the pack's cat");
  LoadPack();
  const WordPtr first = data().words[0];
  const WordPtr second = data().words[1];
  const std::string gato = UserFile("words", "gato.png");
  for (const WordPtr& word : {first, second}) {
    word->text = *word->text + " renamed";
    ASSERT_TRUE(data().UpdateWord(word));
  }
  ASSERT_EQ(testdata::ReadTree(UserRoot() + "/media/words"),
            (std::map<std::string, std::string>{{"gato.png", "the pack's cat"}}));

  Touch(UserFile("words", "first.png"), "first");
  first->pictureFile = "first.png";
  ASSERT_TRUE(data().UpdateWord(first));
  EXPECT_TRUE(File::Exists(gato)) << "the second word still shows it";
  EXPECT_EQ(Text("SELECT pictureFile FROM Words WHERE id = 2"), "gato.png");

  // A category naming gato.png is of another kind and keeps nothing alive in the words folder.
  Exec(Working(), {"UPDATE Categories SET pictureFile = 'gato.png' WHERE id = 1"});
  Touch(UserFile("words", "second.png"), "second");
  second->pictureFile = "second.png";
  ASSERT_TRUE(data().UpdateWord(second));
  EXPECT_EQ(testdata::ReadTree(UserRoot() + "/media/words"),
            (std::map<std::string, std::string>{{"first.png", "first"}, {"second.png", "second"}}));

  // The same for categories and media items, within their own tables.
  Exec(Working(), {"UPDATE Categories SET pictureFile = 'shared.png', isCustom = 1 WHERE id IN (1, 2)",
                   "UPDATE MediaItems SET videoFile = 'shared.mp4', isCustom = 1 WHERE id IN (1, 2)"});
  data().LoadAll();
  Touch(UserFile("categories", "shared.png"), "c");
  Touch(UserFile("mediaitems", "shared.mp4"), "m");
  auto category = std::make_shared<Category>(*data().categories.front());
  category->pictureFile = "own.png";
  ASSERT_TRUE(data().UpdateCategory(category));
  auto item = std::make_shared<MediaItem>(*data().mediaItems.front());
  item->videoFile = "own.mp4";
  ASSERT_TRUE(data().UpdateMediaItem(item));
  EXPECT_TRUE(File::Exists(UserFile("categories", "shared.png")));
  EXPECT_TRUE(File::Exists(UserFile("mediaitems", "shared.mp4")));
}

TEST_F(DataManagerWriteSafetyTest, AStatementThatFailsLeavesTheRowTheFilesAndTheCachesAsTheyWere) {
  Settings::SetForTests("Database.busyTimeoutMs", "100");
  LoadPack();
  // A custom category with its user picture, and a pack word whose picture would be copied.
  Exec(Working(), {"UPDATE Categories SET pictureFile = 'old.png', isCustom = 1 WHERE id = 1"});
  data().LoadAll();
  Touch(UserFile("categories", "old.png"), "old");
  Touch(UserFile("categories", "new.png"), "new");  // as the editor imported it
  const CategoryPtr stored = data().categories.front();
  const WordPtr word = data().words.front();
  const std::string wordPicture = *word->pictureFile;
  const OptText wordVideo = word->videoFile;
  (void)paths().GetUserWordMediaFolder();  // the kind folders are made by any path call; compare files
  const auto before = testdata::ReadTree(folders.dataPath());

  auto changed = std::make_shared<Category>(*stored);
  changed->pictureFile = "new.png";
  {
    testdata::OtherProcessWriteLock lock(Working());
    ASSERT_TRUE(lock.held());
    EXPECT_FALSE(data().UpdateCategory(changed));
    // Its unchanged picture is copied first, and taken away again when the row is not written.
    word->text = "changed while locked";
    word->videoFile = "elsewhere.mp4";
    EXPECT_FALSE(data().UpdateWord(word));
  }
  EXPECT_GE(h.log.Count(LogLevel::Error, "locked"), 2) << h.log.Dump();
  EXPECT_EQ(testdata::ChangedEntries(before, testdata::ReadTree(folders.dataPath())),
            (std::map<std::string, std::string>{}));
  EXPECT_EQ(Text("SELECT pictureFile FROM Categories WHERE id = 1"), "old.png");
  EXPECT_EQ(Number("SELECT isCustom FROM Words WHERE id = 1"), 0);
  EXPECT_EQ(data().categories.front(), stored);
  EXPECT_EQ(*word->text, pack.wordTexts[0]);
  EXPECT_EQ(word->videoFile, wordVideo);
  EXPECT_EQ(word->isCustom, 0);

  // Once the other process is gone the same change goes through, row and files in agreement.
  EXPECT_TRUE(data().UpdateCategory(changed));
  EXPECT_EQ(Text("SELECT pictureFile FROM Categories WHERE id = 1"), "new.png");
  EXPECT_FALSE(File::Exists(UserFile("categories", "old.png")));
  EXPECT_TRUE(File::Exists(UserFile("categories", "new.png")));
  word->text = "renamed";
  EXPECT_TRUE(data().UpdateWord(word));
  EXPECT_EQ(Number("SELECT isCustom FROM Words WHERE id = 1"), 1);
  EXPECT_TRUE(File::Exists(UserFile("words", wordPicture)));
}

TEST_F(DataManagerWriteSafetyTest, AKindFolderThatCannotBeMadeEndsTheUpdateBeforeItsStatement) {
  LoadPack();
  Exec(Working(), {"UPDATE Categories SET pictureFile = 'old.png', isCustom = 1 WHERE id = 1"});
  data().LoadAll();
  // A file stands where each kind folder would be.
  fs::remove_all(UserRoot() + "/media");
  Touch(UserRoot() + "/media/words", "not a folder");
  Touch(UserRoot() + "/media/categories", "not a folder");
  const auto before = testdata::ReadTree(folders.dataPath());

  const WordPtr word = data().words.front();
  word->text = "renamed";
  EXPECT_FALSE(data().UpdateWord(word));
  auto category = std::make_shared<Category>(*data().categories.front());
  category->pictureFile = "new.png";
  EXPECT_FALSE(data().UpdateCategory(category));

  EXPECT_EQ(h.log.Count(LogLevel::Error, "cannot be made"), 2) << h.log.Dump();
  EXPECT_EQ(testdata::ChangedEntries(before, testdata::ReadTree(folders.dataPath())),
            (std::map<std::string, std::string>{}));
  EXPECT_EQ(Text("SELECT text FROM Words WHERE id = 1"), pack.wordTexts[0]);
  EXPECT_EQ(Number("SELECT isCustom FROM Words WHERE id = 1"), 0);
  EXPECT_EQ(Text("SELECT pictureFile FROM Categories WHERE id = 1"), "old.png");
  EXPECT_EQ(*word->text, pack.wordTexts[0]);
}

TEST_F(DataManagerWriteSafetyTest, AnUnreadablePackDatabaseLeavesNoWorkingDatabaseAndALaterGoodOneLoads) {
  const auto good = File::ReadAllBytes(pack.databasePath).value();
  ASSERT_TRUE(File::WriteAllText(pack.databasePath, "this is not a database, only text of some length"));
  paths().activePackFolder = pack.folderName;
  data().InstallDatabase(pack.databasePath);
  EXPECT_FALSE(data().IsReady());
  EXPECT_GE(h.log.Count(LogLevel::Error, "not a database"), 1) << h.log.Dump();
  EXPECT_EQ(testdata::ReadTree(Path::GetDirectoryName(Working())), (std::map<std::string, std::string>{}));

  ASSERT_TRUE(File::WriteAllBytes(pack.databasePath, good));
  data().InstallDatabase(pack.databasePath);
  EXPECT_TRUE(data().IsReady()) << h.log.Dump();
  EXPECT_EQ(data().words.size(), 12u);
  EXPECT_EQ(data_test::PackRows(Working()), data_test::PackRows(pack.databasePath));
}

TEST_F(DataManagerWriteSafetyTest, ThePopUpSavesWriteEverythingOrNothing) {
  LoadPack();
  const WordList chosen = {data().words[0], data().words[1]};
  const auto count = [&](const char* table) { return Number(std::string("SELECT count(*) FROM ") + table); };
  const std::int64_t categories = count("Categories"), items = count("MediaItems"), words = count("Words");
  const std::int64_t categoryLinks = count("WordCategoryLinks"), itemLinks = count("WordMediaItemLinks");
  const auto cachedCategories = data().categories;
  const auto cachedItems = data().mediaItems;
  const auto cachedWords = data().words;

  // The database refuses the second link (or the word): each save leaves no row and no record.
  Exec(Working(), {"CREATE TRIGGER refuse_category_link BEFORE INSERT ON WordCategoryLinks WHEN "
                   "(SELECT count(*) FROM WordCategoryLinks WHERE categoryId = NEW.categoryId) > 0 "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                   "CREATE TRIGGER refuse_item_link BEFORE INSERT ON WordMediaItemLinks WHEN "
                   "(SELECT count(*) FROM WordMediaItemLinks WHERE mediaItemId = NEW.mediaItemId) > 0 "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                   "CREATE TRIGGER refuse_word BEFORE INSERT ON Words BEGIN SELECT RAISE(ABORT, 'refused'); END"});
  auto category = std::make_shared<Category>();
  category->name = "Animals";
  category->pictureFile = "animals.png";
  category->isCustom = 1;
  auto item = std::make_shared<MediaItem>();
  item->name = "song";
  item->videoFile = "song.mp4";
  item->isCustom = 1;
  auto word = std::make_shared<WordEntry>();
  word->text = "nuevo";
  word->isCustom = 1;
  EXPECT_EQ(data().SaveNewCategory(category, chosen), nullptr);
  EXPECT_EQ(data().SaveNewMediaItem(item, chosen), nullptr);
  EXPECT_FALSE(data().SaveNewWord(word));
  EXPECT_EQ(h.log.Count(LogLevel::Error, "refused"), 3) << h.log.Dump();
  EXPECT_EQ(count("Categories"), categories);
  EXPECT_EQ(count("MediaItems"), items);
  EXPECT_EQ(count("Words"), words);
  EXPECT_EQ(count("WordCategoryLinks"), categoryLinks);
  EXPECT_EQ(count("WordMediaItemLinks"), itemLinks);
  EXPECT_EQ(data().categories, cachedCategories);
  EXPECT_EQ(data().mediaItems, cachedItems);
  EXPECT_EQ(data().words, cachedWords);
  EXPECT_EQ(category->id, 0);
  EXPECT_FALSE(OpenWorking()->IsInTransaction());

  // Saved again once the database takes them: one of each, with every link.
  Exec(Working(), {"DROP TRIGGER refuse_category_link", "DROP TRIGGER refuse_item_link", "DROP TRIGGER refuse_word"});
  ASSERT_EQ(data().SaveNewCategory(category, chosen), category);
  ASSERT_EQ(data().SaveNewMediaItem(item, chosen), item);
  ASSERT_TRUE(data().SaveNewWord(word));
  EXPECT_EQ(count("Categories"), categories + 1);
  EXPECT_EQ(count("MediaItems"), items + 1);
  EXPECT_EQ(count("Words"), words + 1);
  EXPECT_EQ(Number("SELECT count(*) FROM WordCategoryLinks WHERE categoryId = " + std::to_string(category->id)), 2);
  EXPECT_EQ(Number("SELECT count(*) FROM WordMediaItemLinks WHERE mediaItemId = " + std::to_string(item->id)), 2);
  EXPECT_EQ(Text("SELECT text FROM Words WHERE id = " + std::to_string(word->id)), "nuevo");
  EXPECT_EQ(data().categories.size(), cachedCategories.size() + 1);
  EXPECT_EQ(data().mediaItems.back(), item);
  EXPECT_EQ(data().words.back(), word);
}

// A rename of a pack category copies its unchanged picture into the user-data tree. A copy killed
// halfway, or an empty or truncated file a full disk left under the name, is never taken as the
// copy: the next rename copies the whole picture. A file of that name a custom row names is the
// user's own and stays.
TEST_F(DataManagerWriteSafetyTest, ACopyKilledOrLeftIncompleteIsNeverTakenAsCopied) {
  LoadPack();
  const CategoryPtr stored = data().categories.front();
  const std::string packPicture = *paths().GetCategoryPicturePath(stored->pictureFile);
  // Several chunks, so that the kill falls in the middle of the copy.
  std::string bytes(3 * AtomicFile::kCopyChunkBytes + 17, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xff);
  Touch(packPicture, bytes);
  const std::string userCopy = *paths().GetUserCategoryPicturePath(stored->pictureFile);
  const auto rename = [&](const std::string& name) {
    auto renamed = std::make_shared<Category>(*FirstCategory(stored->id));
    renamed->name = name;
    renamed->isCustom = 1;  // as the editor passes it
    return data().UpdateCategory(renamed);
  };

  // A child process killed after the copy's first chunk: nothing under the copy's name.
  const pid_t child = ::fork();
  if (child == 0) {
    AtomicFile::SetCopyObserverForTests([](std::uint64_t) { ::raise(SIGKILL); });
    (void)rename("killed");
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the copy never started";
  EXPECT_FALSE(fs::exists(userCopy));
  ASSERT_TRUE(rename("after the kill"));
  EXPECT_EQ(File::ReadAllText(userCopy).value_or("<unreadable>"), bytes);

  struct Case {
    const char* label;
    std::string left;                  // what lies under the copy's name before the rename
    bool namedByCustomRow;             // a custom word-less category row names the file
    std::optional<std::string> after;  // the file afterwards (nullopt: the pack picture)
  };
  const std::vector<Case> cases = {
      {"an empty file", "", false, std::nullopt},
      {"a truncated copy", bytes.substr(0, bytes.size() / 2), false, std::nullopt},
      {"one byte too many", bytes + "x", false, std::nullopt},
      {"the user's own file of that name", "the user's", true, "the user's"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The category as a pack row again, with what a full disk or another row left.
    Exec(Working(), {"UPDATE Categories SET isCustom = 0, secondMergeFlag = 0 WHERE id = " + std::to_string(stored->id),
                     "DELETE FROM Categories WHERE name = 'holder'"});
    if (c.namedByCustomRow) {
      Exec(Working(), {"INSERT INTO Categories (name, pictureFile, firstMergeFlag, isCustom, secondMergeFlag) "
                       "VALUES ('holder', '" +
                       *stored->pictureFile + "', 0, 1, 0)"});
    }
    data().LoadAll();
    Touch(userCopy, c.left);
    ASSERT_TRUE(rename(std::string("renamed: ") + c.label)) << h.log.Dump();
    EXPECT_EQ(File::ReadAllText(userCopy).value_or("<unreadable>"), c.after.value_or(bytes));
  }
  AtomicFile::SetCopyObserverForTests({});
}

// A picture name with sub-folders that stays inside the kind folder is copied on a rename and
// deleted once no row names it, like a plain name.
TEST_F(DataManagerWriteSafetyTest, APictureInASubFolderIsCopiedOnARenameAndDeletedWhenReplaced) {
  LoadPack();
  const CategoryPtr stored = data().categories.front();
  const std::string name = "sub/cat.png";
  Touch(*paths().GetCategoryPicturePath(name), "the pack's picture in a sub-folder");
  Exec(Working(), {"UPDATE Categories SET pictureFile = '" + name + "' WHERE id = " + std::to_string(stored->id)});
  data().LoadAll();

  auto renamed = std::make_shared<Category>(*FirstCategory(stored->id));
  renamed->name = "renamed";
  renamed->isCustom = 1;  // as the editor passes it
  ASSERT_TRUE(data().UpdateCategory(renamed)) << h.log.Dump();
  EXPECT_EQ(File::ReadAllText(UserFile("categories", name)).value_or("<unreadable>"),
            "the pack's picture in a sub-folder");
  EXPECT_EQ(Text("SELECT pictureFile FROM Categories WHERE id = " + std::to_string(stored->id)), name);

  Touch(UserFile("categories", "new.png"), "imported");
  auto changed = std::make_shared<Category>(*renamed);
  changed->pictureFile = "new.png";
  ASSERT_TRUE(data().UpdateCategory(changed));
  EXPECT_FALSE(fs::exists(UserFile("categories", name)));
  EXPECT_TRUE(fs::exists(*paths().GetCategoryPicturePath(name))) << "the pack tree is never written";
}

}  // namespace
