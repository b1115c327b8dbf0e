// The editors and new-item pop-ups against a busy or refusing database and against hostile names:
// a row never names a missing file, and nothing outside the kind folder of the edited record
// changes (the working database aside, whose rows change).

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <tuple>

#include "engine/dbkit/SqliteConnection.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "tests/screens/editors/EditorsFixture.h"
#include "tests/support/content/FileSafety.h"

namespace wp::editors_test {
namespace {

namespace fs = std::filesystem;
using engine::LogLevel;
using Tree = std::map<std::string, std::string>;

// Runs one statement over a connection of its own, apart from the one the data manager uses. The
// file has to exist already, so a wrong path is not turned into a new, empty database.
void Exec(const std::string& path, const std::string& sql) {
  engine::SqliteConnection db;
  db.Open(path, engine::OpenMode::MustExist);
  db.Execute(sql, engine::Params{});
}

// Builds an SQL text literal by doubling each single quote: it's becomes 'it''s'. Other
// characters, control characters included, go in unchanged, which the hostile names need.
std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

// Adds to the editors' fixture a pack changed by SQL before it is loaded, and ways to compare the
// whole data folder before and after an action.
class EditorsKeepFilesTest : public EditorsTest {
 protected:
  // Boots and loads the pack after the statements ran on its database, as a crafted pack would be.
  void LoadCrafted(const std::vector<std::string>& statements) {
    auto spec = DefaultSpec();
    // Eight rows leave room for the seven hostile names in rows 1 to 7, and whatever a pop-up adds
    // gets an id above 8.
    spec.categories = 8;
    spec.mediaItems = 8;
    h.LoadScene("Boot");
    pack = testdata::GeneratePack(folders.dataPath(), spec);
    // The order matters: the statements run on the pack's own database after it is generated and
    // before it is installed, so the editors meet the changed rows from their first frame.
    for (const std::string& sql : statements) Exec(pack.databasePath, sql);
    PackPaths::Instance()->activePackFolder = pack.folderName;
    DataManager::Instance()->InstallDatabase(pack.databasePath);
    ASSERT_TRUE(DataManager::Instance()->IsReady()) << h.log.Dump();
    h.LoadScene("Edit");
    h.Step();
  }
  std::string Working() const { return DataManager::WorkingDatabasePath().value(); }
  // Relative to the data folder, like the paths ReadTree gives. The closing slash keeps a prefix
  // test from also matching a sibling folder whose name merely starts the same way.
  std::string KindFolder(const std::string& kind) const {
    return "userdata/" + pack.folderName + "/" + PackPaths::MediaFolderName() + "/" + kind + "/";
  }
  // What changed in the persistent data folder outside the kind folder and the working database.
  Tree ChangedOutside(const Tree& before, const std::string& kind) {
    Tree changed = testdata::ChangedEntries(before, testdata::ReadTree(folders.dataPath()));
    const std::string database = fs::relative(Working(), folders.dataPath()).string();
    // Three things are dropped: the working database when its content changed, everything inside
    // the kind folder, and the folder's own entry with or without a closing slash. A database that
    // was added or removed is still reported, since only "changed" is excused.
    std::erase_if(changed, [&](const auto& entry) {
      return (entry.first == database && entry.second == "changed") || entry.first.starts_with(KindFolder(kind)) ||
             entry.first + "/" == KindFolder(kind);
    });
    return changed;
  }
  std::string Text(const std::string& sql) {
    const auto row = data().dbManager->QueryRows(sql).At(0);
    // A query without a result gives a visible marker, so a missing row cannot pass for an empty
    // text.
    return row ? row->Value(std::size_t{0})->ToText() : std::string("<no row>");
  }
  // The user file a custom row names exists.
  bool UserFileExists(const std::string& kind, const std::string& name) {
    // The name is tested before the path is built: a name such as "../x.png" could otherwise climb
    // to a file that exists elsewhere and count as present.
    return engine::Path::IsPlainFileName(name) &&
           fs::is_regular_file(folders.dataPath() + "/" + KindFolder(kind) + name);
  }
};

// Names a pack row or a user could bring: climbing, separators, control characters, 300 characters.
const std::vector<std::string>& HostileNames() {
  // Seven names, used by index; the test below pairs each with one stored file name and one row
  // id.
  static const std::vector<std::string> names = {
      "..", "/", "../../database", "a/../../../b", std::string("tab\tnew\nline\x01\x7f"), std::string(300, 'x'), [] {
        // 150 characters make 300 bytes here, so a length limit counted in characters and one
        // counted in bytes give different answers.
        std::string accented;
        for (int i = 0; i < 150; ++i) accented += "é";  // 300 bytes of two-byte characters
        return accented;
      }()};
  return names;
}

TEST_F(EditorsKeepFilesTest, HostileNamesChangeNothingOutsideTheKindFolder) {
  // Row i + 1 of each kind gets hostile name i, and a custom stored file that climbs out of its
  // folder (the working database, the pack tree, a full path).
  std::vector<std::string> statements;
  // Has to hold at least as many entries as HostileNames(), because the loop below reads both with
  // the same index.
  const std::vector<std::string> stored = {"../../database/pack_Generated_1_user.db",
                                           "..",
                                           "../../../../pack_Generated_1",
                                           folders.root() + "/outside.png",
                                           "a\nb.png",
                                           std::string(300, 'y'),
                                           "sub/../../x.png"};
  for (std::size_t i = 0; i < HostileNames().size(); ++i) {
    // Row ids start at 1, so index 0 is row 1 and index 6 is row 7.
    const std::string id = std::to_string(i + 1);
    const std::string name = Quoted(HostileNames()[i]);
    const std::string file = Quoted(stored[i]);
    // isCustom = 1 marks the stored name as one of the user's own files, so the old file a change
    // replaces is looked for from the user folder, which is where the climbing names would lead
    // out.
    statements.push_back("UPDATE Categories SET name = " + name + ", pictureFile = " + file +
                         ", isCustom = 1 WHERE id = " + id);
    statements.push_back("UPDATE MediaItems SET name = " + name + ", videoFile = " + file +
                         ", isCustom = 1 WHERE id = " + id);
    statements.push_back("UPDATE Words SET text = " + name + ", pictureFile = " + file +
                         ", isCustom = 1 WHERE id = " + id);
  }
  // Written before the pack is loaded, because row 4 of each table names this file by its full
  // path. The temporary stream is closed at the end of the statement, so the text is on disk from
  // here on.
  std::ofstream(folders.root() + "/outside.png") << "keep";
  LoadCrafted(statements);
  const std::string categories = PackPaths::CategoryPictureFolderName();
  const std::string items = PackPaths::MediaItemFolderName();
  const std::string words = PackPaths::WordMediaFolderName();

  // The passes build on each other: each adds one category and one media item through the pop-ups,
  // which is why the counts below expect i + 1.
  for (std::size_t i = 0; i < HostileNames().size(); ++i) {
    const std::string& hostile = HostileNames()[i];
    // The trace gives the index and the length instead of the name, which may hold control
    // characters or run to 300 bytes.
    SCOPED_TRACE("name " + std::to_string(i) + " of " + std::to_string(hostile.size()) + " bytes");
    const std::string id = std::to_string(i + 1);

    // The category editor: a new picture, then a rename to the same hostile name typed.
    ShowTab(1);
    CategoryEditorScreen* categoryEditor = screens.categoryEditor;
    CategoryPtr category;
    for (const CategoryPtr& c : data().categories) {
      // Found by id, because the place in the cache need not be the row's number.
      if (c->id == static_cast<int>(i + 1)) category = c;
    }
    ASSERT_TRUE(category);
    categoryEditor->OnCategorySelected(category);
    // Taken after the category is selected, so the comparison holds only what the picture change
    // did.
    Tree before = testdata::ReadTree(folders.dataPath());
    categoryEditor->OnPictureChosen({kJpeg});
    EXPECT_EQ(ChangedOutside(before, categories), Tree{});
    // The climbing name from the pack has to be replaced by a plain one whose file is really in
    // the kind folder, and the name has to fit the byte limit even when the category's name is 300
    // bytes long.
    const std::string picture = Text("SELECT pictureFile FROM Categories WHERE id = " + id);
    EXPECT_TRUE(UserFileExists(categories, picture)) << picture;
    EXPECT_LE(picture.size(), MediaImport::MaxFileNameBytes());
    before = testdata::ReadTree(folders.dataPath());
    // The added " 2" makes the typed name differ from the stored one, so there is a change to
    // save.
    categoryEditor->nameInput->SetText(hostile + " 2");
    categoryEditor->SaveName();
    // Exactly one entry may differ, the database file: a rename neither moves nor copies the
    // picture.
    EXPECT_EQ(testdata::ChangedEntries(before, testdata::ReadTree(folders.dataPath())).size(), 1u) << "the database";
    // The name itself is kept exactly as typed, slashes and control characters included; only file
    // names have to be made plain.
    EXPECT_EQ(Text("SELECT name FROM Categories WHERE id = " + id), hostile + " 2");

    // The media-item editor: a new video.
    ShowTab(2);
    MediaItemEditorScreen* itemEditor = screens.mediaItemEditor;
    for (std::size_t at = 0; at < itemEditor->mediaItems.size(); ++at) {
      // SelectItem takes a place in the list, not an id: if the item with id 3 stands at place 5,
      // it is called with 5.
      if (itemEditor->mediaItems[at]->id == static_cast<int>(i + 1)) itemEditor->SelectItem(static_cast<int>(at));
    }
    ASSERT_TRUE(itemEditor->currentItem);
    ASSERT_EQ(itemEditor->currentItem->id, static_cast<int>(i + 1));
    before = testdata::ReadTree(folders.dataPath());
    itemEditor->OnMediaFileChosen({kVideo});
    EXPECT_EQ(ChangedOutside(before, items), Tree{});
    const std::string video = Text("SELECT videoFile FROM MediaItems WHERE id = " + id);
    EXPECT_TRUE(UserFileExists(items, video)) << video;

    // The word editor: a new picture for the word of that text.
    ShowTab(0);
    WordEditor* wordEditor = screens.wordEditor;
    WordPtr word;
    for (const WordPtr& w : data().words) {
      if (w->id == static_cast<int>(i + 1)) word = w;
    }
    ASSERT_TRUE(word);
    wordEditor->OnWordSelected(word);
    before = testdata::ReadTree(folders.dataPath());
    // The stored picture of this word is as hostile as the category's, so replacing it runs
    // through the same risks in the word folder.
    wordEditor->OnPictureChosen({kPicture});
    EXPECT_EQ(ChangedOutside(before, words), Tree{});
    const std::string wordPicture = Text("SELECT pictureFile FROM Words WHERE id = " + id);
    EXPECT_TRUE(UserFileExists(words, wordPicture)) << wordPicture;

    // The new-category and new-media-item pop-ups with the hostile name typed.
    ShowTab(1);
    screens.newCategoryButton->Press();
    NewCategoryPopup* categoryPopup = categoryEditor->openPopup.Get();
    ASSERT_NE(categoryPopup, nullptr);
    // Gives the pop-up two frames to start before its fields are filled in.
    h.Step(2);
    categoryPopup->nameInput->SetText(hostile + " new");
    categoryPopup->OnPictureChosen({kJpeg});
    // The word is put in directly, without the pop-up's search list, so that the hostile name is
    // the only thing under test.
    categoryPopup->chosenWords = {data().words.back()};
    before = testdata::ReadTree(folders.dataPath());
    categoryPopup->Save();
    EXPECT_EQ(ChangedOutside(before, categories), Tree{});
    // Counts the categories the pop-up has added so far: ids above 8 with the copied picture's
    // extension. In the third pass, i = 2, there have to be 3.
    EXPECT_EQ(Text("SELECT count(*) FROM Categories WHERE isCustom = 1 AND id > 8 AND pictureFile LIKE '%.jpg'"),
              std::to_string(i + 1));
    h.Step(2);

    ShowTab(2);
    screens.newMediaItemButton->Press();
    NewMediaItemPopup* itemPopup = itemEditor->openPopup.Get();
    ASSERT_NE(itemPopup, nullptr);
    h.Step(2);
    itemPopup->nameInput->SetText(hostile + " new");  // the editor's video of this second has the bare name
    itemPopup->OnVideoChosen({kVideo});
    itemPopup->chosenWords = {data().words.back()};
    before = testdata::ReadTree(folders.dataPath());
    itemPopup->Save();
    EXPECT_EQ(ChangedOutside(before, items), Tree{});
    // Ids above 8 are the pop-up's items, one for each pass; the editor's own change above adds no
    // row.
    EXPECT_EQ(Text("SELECT count(*) FROM MediaItems WHERE id > 8"), std::to_string(i + 1));
    h.Step(2);
  }
  // The working database is the one with every change, and the file outside is untouched.
  EXPECT_EQ(Text("SELECT count(*) FROM Categories"), std::to_string(8 + HostileNames().size()));
  // The content is compared, not just the file's presence: replacing the picture of row 4 must
  // neither delete nor overwrite the file that row named.
  EXPECT_EQ(*engine::File::ReadAllText(folders.root() + "/outside.png"), "keep");
  // Every custom row names a file that is there (the pack rows keep their pack files).
  for (const auto& [table, column, kind] :
       {std::tuple{"Categories", "pictureFile", categories}, std::tuple{"MediaItems", "videoFile", items},
        std::tuple{"Words", "pictureFile", words}}) {
    const engine::Rows rows =
        data().dbManager->QueryRows(std::string("SELECT ") + column + " FROM " + table + " WHERE isCustom = 1");
    for (const engine::Row& row : rows) {
      const std::string name = row.Value(std::size_t{0})->ToText();
      EXPECT_TRUE(UserFileExists(kind, name)) << table << ": " << name;
    }
  }
}

TEST_F(EditorsKeepFilesTest, APictureOrVideoChangeWhileAnotherProcessWritesKeepsRowAndFilesInAgreement) {
  // Limits how long a write waits for the other writer before it gives up, so each refused change
  // fails after a short wait. It is set before the pack is loaded, so that it is in place when the
  // database is opened.
  engine::Settings::SetForTests("Database.busyTimeoutMs", "100");
  LoadCrafted({"UPDATE Categories SET pictureFile = 'old.png', isCustom = 1 WHERE id = 1",
               "UPDATE MediaItems SET videoFile = 'old.mp4', isCustom = 1 WHERE id = 1"});
  const std::string categoryFolder = folders.dataPath() + "/" + KindFolder(PackPaths::CategoryPictureFolderName());
  const std::string itemFolder = folders.dataPath() + "/" + KindFolder(PackPaths::MediaItemFolderName());
  // The rows were changed by SQL alone, so the folders and the files they name have to be made by
  // hand.
  fs::create_directories(categoryFolder);
  fs::create_directories(itemFolder);
  // The comparison under the lock leaves nothing out, so a folder first made during a refused
  // change would show up as a difference.
  fs::create_directories(folders.dataPath() + "/" + KindFolder(PackPaths::WordMediaFolderName()));  // compare files
  std::ofstream(categoryFolder + "old.png") << "old picture";
  std::ofstream(itemFolder + "old.mp4") << "old video";
  ShowTab(1);
  CategoryEditorScreen* categoryEditor = screens.categoryEditor;
  categoryEditor->OnCategorySelected(data().categories.front());
  const CategoryPtr category = categoryEditor->currentCategory;
  // Also confirms that the first category in the cache is row 1, the one the SQL changed.
  ASSERT_EQ(category->pictureFile, "old.png");
  ShowTab(2);
  MediaItemEditorScreen* itemEditor = screens.mediaItemEditor;
  itemEditor->SelectItem(0);
  ASSERT_EQ(itemEditor->currentItem->videoFile, "old.mp4");
  ShowTab(0);
  WordEditor* wordEditor = screens.wordEditor;
  const WordPtr word = data().words.front();
  // A copy of the name, because word points at the cached record, which a change would alter.
  const OptText wordPicture = word->pictureFile;
  wordEditor->OnWordSelected(word);
  const Tree before = testdata::ReadTree(folders.dataPath());
  {
    // The lock lasts as long as this block; its end lets the second half of the test write.
    testdata::OtherProcessWriteLock lock(Working());
    // Without the lock the changes would simply succeed and the checks below would fail for the
    // wrong reason.
    ASSERT_TRUE(lock.held());
    wordEditor->OnPictureChosen({kPicture});
    EXPECT_EQ(wordEditor->toastText->text, DemoText(MediaImport::kSaveFailedKey));
    // The cached word must not run ahead of its row: after the refused save it still has its old
    // picture and still counts as a pack word.
    EXPECT_EQ(word->pictureFile, wordPicture);
    EXPECT_EQ(word->isCustom, 0);
    ShowTab(1);
    categoryEditor->OnPictureChosen({kJpeg});
    EXPECT_EQ(categoryEditor->toastText->text, DemoText(MediaImport::kSaveFailedKey));
    ShowTab(2);
    itemEditor->OnMediaFileChosen({kVideo});
    EXPECT_EQ(itemEditor->toastText->text, DemoText(MediaImport::kSaveFailedKey));
  }
  // The database is compared too: with every write refused, not even its content may differ, and
  // no copied file may be left behind.
  EXPECT_EQ(testdata::ChangedEntries(before, testdata::ReadTree(folders.dataPath())), Tree{});
  EXPECT_EQ(Text("SELECT pictureFile FROM Categories WHERE id = 1"), "old.png");
  EXPECT_EQ(Text("SELECT videoFile FROM MediaItems WHERE id = 1"), "old.mp4");
  // Reads name and flag in one go: for a word with picture "x.png" the expected text is "x.png 0".
  EXPECT_EQ(Text("SELECT pictureFile || ' ' || isCustom FROM Words WHERE id = " + std::to_string(word->id)),
            *wordPicture + " 0");
  EXPECT_EQ(categoryEditor->currentCategory, category);
  EXPECT_EQ(itemEditor->currentItem->videoFile, "old.mp4");

  // Once the other writer is done the same changes go through; the old copies go with them.
  itemEditor->OnMediaFileChosen({kVideo});
  EXPECT_EQ(itemEditor->toastText->text, DemoText(MediaItemEditorScreen::kVideoChangedKey));
  ShowTab(1);
  categoryEditor->OnPictureChosen({kJpeg});
  EXPECT_EQ(categoryEditor->toastText->text, DemoText(CategoryEditorScreen::kPictureChangedKey));
  const std::string picture = Text("SELECT pictureFile FROM Categories WHERE id = 1");
  const std::string video = Text("SELECT videoFile FROM MediaItems WHERE id = 1");
  // The whole content of the folder is compared: the new file is there, old.png is gone, and the
  // refused attempt has left no copy.
  EXPECT_EQ(FilesIn(categoryFolder), std::vector<std::string>{picture});
  EXPECT_EQ(FilesIn(itemFolder), std::vector<std::string>{video});
  EXPECT_EQ(categoryEditor->currentCategory->pictureFile, picture);
}

TEST_F(EditorsKeepFilesTest, APopUpWhoseRowsTheDatabaseRefusesKeepsNothingAndStaysOpen) {
  LoadCrafted({});
  // Only the link is refused, so the category's own row has already gone in when the error comes.
  // In SQLite, RAISE(ABORT) undoes just the failing statement; the earlier row disappears only if
  // the whole save is rolled back.
  Exec(Working(),
       "CREATE TRIGGER refuse_category_link BEFORE INSERT ON WordCategoryLinks "
       "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  Exec(Working(),
       "CREATE TRIGGER refuse_item_link BEFORE INSERT ON WordMediaItemLinks "
       "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  // Tree and cached lists are taken before either pop-up opens, so one comparison covers both
  // failed saves.
  const Tree before = testdata::ReadTree(folders.dataPath());
  const CategoryList categories = data().categories;
  const MediaItemList items = data().mediaItems;

  ShowTab(1);
  screens.newCategoryButton->Press();
  NewCategoryPopup* categoryPopup = screens.categoryEditor->openPopup.Get();
  ASSERT_NE(categoryPopup, nullptr);
  h.Step(2);
  categoryPopup->nameInput->SetText("animales");
  categoryPopup->OnPictureChosen({kJpeg});
  // Two words, so the successful save at the end has to produce two links.
  categoryPopup->chosenWords = {data().words[0], data().words[1]};
  categoryPopup->Save();
  categoryPopup->Save();  // a second try adds no duplicate
  h.Step();
  ASSERT_TRUE(screens.categoryEditor->openPopup) << "still open";
  EXPECT_TRUE(Shown(categoryPopup->messagePanel));
  EXPECT_EQ(categoryPopup->messageText->text, DemoText(MediaImport::kSaveFailedKey));

  // The category pop-up stays open behind this tab with all that was entered; the end of the test
  // saves it again.
  ShowTab(2);
  screens.newMediaItemButton->Press();
  NewMediaItemPopup* itemPopup = screens.mediaItemEditor->openPopup.Get();
  ASSERT_NE(itemPopup, nullptr);
  h.Step(2);
  itemPopup->nameInput->SetText("canción");
  itemPopup->OnVideoChosen({kVideo});
  itemPopup->chosenWords = {data().words[0]};
  itemPopup->Save();
  h.Step();
  ASSERT_TRUE(screens.mediaItemEditor->openPopup) << "still open";
  EXPECT_TRUE(Shown(itemPopup->messagePanel));

  // Nothing of either is kept: no row, no link, no copied file, the caches as they were.
  const std::string database = fs::relative(Working(), folders.dataPath()).string();
  Tree changed = testdata::ChangedEntries(before, testdata::ReadTree(folders.dataPath()));
  // The database file may differ after a rollback, so its rows are checked by the counts below
  // instead of by its bytes.
  std::erase_if(changed, [&](const auto& entry) {
    return entry.first == database || entry.first.ends_with("/");  // the rolled-back database, folders made on the way
  });
  EXPECT_EQ(changed, Tree{});
  EXPECT_EQ(Text("SELECT count(*) FROM Categories"), std::to_string(categories.size()));
  EXPECT_EQ(Text("SELECT count(*) FROM MediaItems"), std::to_string(items.size()));
  // The caches have to match as well: an item added to them before the failure would be listed
  // without having a row.
  EXPECT_EQ(data().categories, categories);
  EXPECT_EQ(data().mediaItems, items);

  // Saved once the database takes the links: exactly one category, with its picture and links.
  Exec(Working(), "DROP TRIGGER refuse_category_link");
  ShowTab(1);
  // Nothing is typed or chosen again: the failed saves must have left name, picture and words in
  // the pop-up.
  categoryPopup->Save();
  h.Step();
  EXPECT_FALSE(screens.categoryEditor->openPopup);
  // The name was typed as "animales" and is stored with a capital. A count of 1 also shows that
  // the two refused saves left no row.
  EXPECT_EQ(Text("SELECT count(*) FROM Categories WHERE name = 'Animales'"), "1");
  EXPECT_EQ(Text("SELECT count(*) FROM WordCategoryLinks WHERE categoryId = (SELECT id FROM Categories WHERE "
                 "name = 'Animales')"),
            "2");
  // One picture after three saves: the copies made for the refused ones are gone.
  EXPECT_EQ(FilesIn(UserCategoryFolder()).size(), 1u);
}

TEST_F(EditorsKeepFilesTest, ANewWordTheDatabaseRefusesLeavesNoCopiesAndTheMessage) {
  LoadCrafted({});
  // Here the word's own row is refused, so none of the files chosen for it may stay.
  Exec(Working(), "CREATE TRIGGER refuse_word BEFORE INSERT ON Words BEGIN SELECT RAISE(ABORT, 'refused'); END");
  ShowTab(0);
  screens.wordEditor->OpenNewWordPopup();
  NewWordPopup* popup = screens.wordEditor->openPopup.Get();
  ASSERT_NE(popup, nullptr);
  h.Step(2);
  // Taken once the pop-up is open and before any file is chosen, so copies made on choosing or on
  // saving would both be seen.
  const Tree before = testdata::ReadTree(folders.dataPath());
  const std::size_t words = data().words.size();
  popup->typedWord = "aba";
  // A picture and two videos, so a save that cleans up after only one of its files is noticed.
  popup->OnPictureChosen({kPicture});
  popup->OnVideoChosen({kVideo});
  popup->OnSecondVideoChosen({kSecondVideo});
  popup->Save();
  h.Step();
  EXPECT_TRUE(screens.wordEditor->openPopup) << "still open";
  EXPECT_EQ(popup->toastText->text, DemoText(MediaImport::kSaveFailedKey));
  const std::string database = fs::relative(Working(), folders.dataPath()).string();
  Tree changed = testdata::ChangedEntries(before, testdata::ReadTree(folders.dataPath()));
  // The database and folder entries are left out; what remains would be a copied file.
  std::erase_if(changed, [&](const auto& entry) { return entry.first == database || entry.first.ends_with("/"); });
  EXPECT_EQ(changed, Tree{});
  // Cache and table are compared with the same number, so neither may have gained the word.
  EXPECT_EQ(data().words.size(), words);
  EXPECT_EQ(Text("SELECT count(*) FROM Words"), std::to_string(words));
}

TEST_F(EditorsKeepFilesTest, ALinkUnlinkOrDeleteTheDatabaseRefusesSaysSoAndChangesNoList) {
  LoadCrafted({});
  // Two tables and two actions make four triggers, with names such as
  // refuse_INSERT_WordCategoryLinks. They cover adding a link as well as removing one.
  for (const char* table : {"WordCategoryLinks", "WordMediaItemLinks"}) {
    for (const char* when : {"INSERT", "DELETE"}) {
      Exec(Working(), std::string("CREATE TRIGGER refuse_") + when + "_" + table + " BEFORE " + when + " ON " + table +
                          " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
  }
  // Three more triggers refuse deleting the entries themselves.
  for (const char* table : {"Words", "Categories", "MediaItems"}) {
    Exec(Working(), std::string("CREATE TRIGGER refuse_delete_") + table + " BEFORE DELETE ON " + table +
                        " BEGIN SELECT RAISE(ABORT, 'refused'); END");
  }
  // One action the database refuses: where it is done, which list has to stay as it was, and which
  // editor shows the message.
  struct Case {
    const char* title;
    int tab;
    // The category and media-item editors are both reached as a WordLinkEditor, which has the
    // message's panel and text; the word editor has its own, so null stands for it.
    std::function<WordLinkEditor*()> editor;          // null: the word editor
    std::function<std::vector<std::string>()> shown;  // the entry's words, or the entries
    std::function<void()> act;
  };
  // The functions in the cases refer to these local pointers, which stay valid because the cases
  // are used only within this test.
  CategoryEditorScreen* categories = screens.categoryEditor;
  MediaItemEditorScreen* items = screens.mediaItemEditor;
  WordEditor* words = screens.wordEditor;
  const Case cases[] = {
      {"delete a word", 0, nullptr, [&] { return RowLabels(words->wordListContent.Get()); },
       [&] {
         // Goes the full way of a delete: choose, ask, confirm. Deleting acts on the entry the
         // confirmation was opened for.
         RowAt<WordListItem>(words->wordListContent.Get(), 0)->toggle->SetIsOn(true);
         words->ShowDeleteConfirm(true);
         screens.wordDeleteYes->Press();
       }},
      {"add a word to a category", 1, [&] { return categories; },
       [&] { return RowLabels(categories->categoryWordListContent.Get()); },
       [&] {
         RowAt<WordListItem>(categories->letterWordListContent.Get(), 1)->toggle->SetIsOn(true);
         categories->AddWordToCategory();
       }},
      {"remove a word from a category", 1, [&] { return categories; },
       [&] { return RowLabels(categories->categoryWordListContent.Get()); },
       [&] {
         RowAt<WordListItem>(categories->categoryWordListContent.Get(), 0)->toggle->SetIsOn(true);
         categories->RemoveWordFromCategory();
       }},
      {"delete a category", 1, [&] { return categories; },
       [&] { return RowLabels(categories->categoryListContent.Get()); },
       [&] {
         // The category is the one the loop below has chosen before it calls this.
         categories->ShowDeleteConfirm(true);
         screens.categoryDeleteYes->Press();
       }},
      {"link a word to a media item", 2, [&] { return items; },
       [&] { return RowLabels(items->linkedWordListContent.Get()); },
       [&] {
         RowAt<WordListItem>(items->letterWordListContent.Get(), 1)->toggle->SetIsOn(true);
         items->AddWordToItem();
       }},
      {"unlink a word from a media item", 2, [&] { return items; },
       [&] { return RowLabels(items->linkedWordListContent.Get()); },
       [&] {
         RowAt<WordListItem>(items->linkedWordListContent.Get(), 0)->toggle->SetIsOn(true);
         items->UnlinkSelectedWord();
       }},
      {"delete a media item", 2, [&] { return items; },
       [&] {
         // The media items stand in a dropdown and not in rows, so RowLabels cannot read them; the
         // option texts serve as the list.
         std::vector<std::string> names;
         for (int i = 0; i < items->itemDropdown->optionCount(); ++i)
           names.push_back(items->itemDropdown->OptionText(i));
         return names;
       },
       [&] {
         items->ShowDeleteConfirm(true);
         screens.mediaItemDeleteYes->Press();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ShowTab(c.tab);
    // The category editor's lists depend on the chosen category, so the first one is chosen before
    // the list is read. The rows switched on here belong to tab 1 alone.
    if (c.tab == 1) RowAt<CategoryListItem>(categories->categoryListContent.Get(), 0)->toggle->SetIsOn(true);
    h.Step(2);
    if (c.editor) {
      // Clears the message of the previous case. Otherwise it could still be showing and stand in
      // for one this action never raised.
      c.editor()->HideToast();
    } else {
      words->HideToast();
    }
    const std::vector<std::string> before = c.shown();
    // An empty list would stay equal whatever happened, and the removals need a row to act on.
    ASSERT_FALSE(before.empty());
    c.act();
    // Gives the lists two frames to rebuild, so a row wrongly added or removed would show in the
    // comparison.
    h.Step(2);
    EXPECT_EQ(c.shown(), before);
    const engine::Ref<engine::GameObject>& toast = c.editor ? c.editor()->toastPanel : words->toastPanel;
    const engine::Ref<engine::TextLabel>& text = c.editor ? c.editor()->toastText : words->toastText;
    // The list staying the same is only half of it: the user also has to be told that the change
    // was not saved.
    EXPECT_TRUE(Shown(toast));
    EXPECT_EQ(text->text, DemoText(MediaImport::kSaveFailedKey));
  }
}

}  // namespace
}  // namespace wp::editors_test
