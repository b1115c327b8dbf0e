// Updates of a pack built by the pack builder and installed from the pack web service on
// 127.0.0.1, as a user lives them: the user's changes land on the right rows of a later revision,
// a bad update changes nothing, and a pack renamed on the service keeps the user's work.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "content/data/DataManager.h"
#include "content/data/PackPaths.h"
#include "content/packs/ContentApiClient.h"
#include "content/packs/CrashLeftovers.h"
#include "content/packs/PackInstall.h"
#include "content/root/RootBuilder.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/dbkit/DbManager.h"
#include "engine/dbkit/SqliteConnection.h"
#include "engine/io/Application.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/Settings.h"
#include "engine/net/FileDownload.h"
#include "engine/net/WebRequest.h"
#include "engine/text/Culture.h"
#include "tests/content/packs/InstallerFixture.h"
#include "tests/content/packs/PackTestSupport.h"
#include "tests/support/content/ScratchFolders.h"
#include "tests/support/engine/core/Harness.h"
#include "tests/tools/TestServers.h"
#include "tools/pack/PackBuilder.h"

using namespace engine;
using namespace wp;
namespace fs = std::filesystem;
using testing_servers::ReadFile;
using testing_servers::WriteFile;

namespace {

using Words = std::vector<std::string>;

// Every word starting with "c" lies in "cosas", every other in "otras".
std::string Manifest(const std::string& name, const std::string& version, const Words& words) {
  nlohmann::ordered_json manifest;
  manifest["pack"] = {{"name", name}, {"idText", "pal"}, {"versionText", version}};
  manifest["letters"] = nlohmann::ordered_json::array();
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    manifest["letters"].push_back({{"name", std::string(1, letter)}, {"picture", "p.png"}});
  }
  manifest["categories"] = {{{"name", "cosas"}, {"picture", "p.png"}}, {{"name", "otras"}, {"picture", "p.png"}}};
  manifest["words"] = nlohmann::ordered_json::array();
  for (const auto& text : words) {
    manifest["words"].push_back({{"text", text},
                                 {"picture", "p.png"},
                                 {"videos", {"v.mp4"}},
                                 {"categories", {text[0] == 'c' ? "cosas" : "otras"}}});
  }
  return manifest.dump(2);
}

// Everything an update could lose: the pack folder (every file), the working database (bytes),
// the installed record, and the names at the data folder's top level and in the user-data root.
struct InstalledState {
  std::map<std::string, std::string> packFolder;
  std::string workingDatabase;
  std::string installedRecord;
  std::vector<std::string> topLevel;
  std::vector<std::string> userRoots;

  bool operator==(const InstalledState&) const = default;
};

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class PackUpdateTest : public packtest::InstallerFixture {
 protected:
  void SetUp() override {
    InstallerFixture::SetUp();
    if (HasFatalFailure()) return;
    // The builder checks that the application shows the media: a real picture and video.
    fs::create_directories(build.path() / "src");
    fs::copy_file(fs::path(WP_FIXTURES_DIR) / "media" / "rgba_3x2.png", build.path() / "src" / "p.png");
    fs::copy_file(fs::path(WP_FIXTURES_DIR) / "media" / "clip_h264.mp4", build.path() / "src" / "v.mp4");
  }

  // Builds a revision with the pack builder and publishes its archive and list on the service.
  tools::PackBuildResult Publish(const std::string& name, const std::string& version, const Words& words,
                                 std::optional<fs::path> previous = std::nullopt) {
    WriteFile(build.path() / "src" / "manifest.json", Manifest(name, version, words));
    tools::PackBuildOptions options;
    options.manifest = build.path() / "src" / "manifest.json";
    options.outputFolder = build.path() / ("r" + version);
    options.previous = std::move(previous);
    options.allowMissingTexts = true;
    auto result = tools::BuildPack(options);
    EXPECT_TRUE(result.ok) << result.error;
    fs::copy_file(result.archive, serverRoot.path() / "pal.zip", fs::copy_options::overwrite_existing);
    fs::remove(serverRoot.path() / "packs.json");
    EXPECT_TRUE(tools::AddToPackList(serverRoot.path() / "packs.json", result.entry, error));
    return result;
  }

  // Builds a revision of the demo pack (assets/demo) and publishes it in place of any other.
  tools::PackBuildResult PublishDemo(int revision, std::optional<fs::path> previous = std::nullopt) {
    tools::PackBuildOptions options;
    options.manifest = fs::path(WP_ASSETS_DIR) / "demo" / ("manifest-r" + std::to_string(revision) + ".json");
    options.outputFolder = build.path() / ("demo-r" + std::to_string(revision));
    options.previous = std::move(previous);
    auto result = tools::BuildPack(options);
    EXPECT_TRUE(result.ok) << result.error;
    fs::copy_file(result.archive, serverRoot.path() / (*result.entry.idText + ".zip"),
                  fs::copy_options::overwrite_existing);
    fs::remove(serverRoot.path() / "packs.json");
    EXPECT_TRUE(tools::AddToPackList(serverRoot.path() / "packs.json", result.entry, error));
    return result;
  }

  // The pack the service lists, installed as the pack manager does: with the installed record of
  // the same identifier and the merge's connections; the record is replaced only after a success.
  PackInstallResult Install() {
    std::optional<PackList> listed;
    client->StartCoroutine(client->ApiListRoutine([&](const std::shared_ptr<WebRequest>& request) {
      listed = ReadRemotePackList(request->downloadHandler()->text());
    }));
    RunUntil([&] { return listed.has_value(); });
    if (!listed || listed->packs.size() != 1) return PackInstallResult::Failed(PackInstallError::Download, "no list");
    const PackInfo pack = listed->packs[0];

    PackList installed = LoadInstalledPacks();
    const int index = FindPackIndex(installed, pack);
    PackInstallContext context{std::nullopt, work, user};
    if (index >= 0) context.installed = installed.packs[static_cast<std::size_t>(index)];
    std::optional<PackInstallResult> outcome;
    client->StartCoroutine(client->PackDownloadRoutine(
        pack, {}, [&](const PackInstallResult& result) { outcome = result; }, context));
    RunUntil([&] { return outcome.has_value(); });
    if (!outcome) return PackInstallResult::Failed(PackInstallError::Download, "never done");
    if (outcome->ok) {
      if (index >= 0) {
        installed.packs[static_cast<std::size_t>(index)] = pack;
      } else {
        installed.packs.push_back(pack);
      }
      EXPECT_TRUE(SaveInstalledPacks(installed));
    }
    return *outcome;
  }

  void RunUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!done() && std::chrono::steady_clock::now() < end) {
      WebRequest::PollAll();
      h.Step();
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  }

  void Load(const std::string& folder) {
    PackPaths::Instance()->activePackFolder = folder;
    data().InstallDatabase((fs::path(folders.dataPath()) / folder / "database" / (folder + ".db")).string());
    ASSERT_TRUE(data().IsReady()) << h.log.Dump();
  }

  WordPtr Word(const std::string& text) {
    const auto found =
        std::find_if(data().words.begin(), data().words.end(), [&](const WordPtr& w) { return w->text == text; });
    return found == data().words.end() ? nullptr : *found;
  }
  CategoryPtr Category(const std::string& name) {
    const auto found = std::find_if(data().categories.begin(), data().categories.end(),
                                    [&](const CategoryPtr& c) { return c->name == name; });
    return found == data().categories.end() ? nullptr : *found;
  }
  // The names of the categories the word lies in, sorted.
  std::vector<std::string> CategoriesOf(const WordPtr& word) {
    std::vector<std::string> names;
    for (const auto& link : data().wordCategoryLinks) {
      if (link.wordId != word->id) continue;
      for (const auto& category : data().categories) {
        if (category->id == link.categoryId) names.push_back(*category->name);
      }
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Revision 1 installed and loaded; the user renames "perro" and puts "sol" into "cosas".
  void InstallFirstAndChangeIt() {
    first = Publish("Palabras", "1", {"casa", "perro", "sol"});
    ASSERT_TRUE(Install()) << h.log.Dump();
    Load(kFolder);
    const WordPtr perro = Word("perro");
    ASSERT_TRUE(perro);
    perro->text = "perrito";
    data().UpdateWord(perro);
    EXPECT_TRUE(data().LinkWordToCategory(Word("sol"), Category("cosas")));
    data().LoadAll();
    ASSERT_TRUE(Word("perrito") && !Word("perro"));
    ASSERT_EQ(CategoriesOf(Word("sol")), (std::vector<std::string>{"cosas", "otras"}));
    h.log.Clear();  // the update's own lines follow
  }

  InstalledState State(const std::string& folder = kFolder) {
    InstalledState state;
    const fs::path dataFolder = folders.dataPath();
    for (const auto& entry : fs::recursive_directory_iterator(dataFolder / folder)) {
      if (entry.is_regular_file())
        state.packFolder[fs::relative(entry.path(), dataFolder).string()] = ReadFile(entry.path());
    }
    state.workingDatabase = ReadFile(dataFolder / "userdata" / folder / "database" / (folder + "_user.db"));
    PlayerPrefs::ReloadForTests();
    state.installedRecord = PlayerPrefs::GetString(std::string(kInstalledPacksKey), "");
    state.topLevel = Names(dataFolder);
    state.userRoots = Names(dataFolder / "userdata");
    return state;
  }

  static constexpr const char* kFolder = "pack_Palabras_pal";
  testing_servers::ScratchFolder build;
  tools::PackBuildResult first;
  std::string error;
};

// What the user does to revision 1 of the demo pack, each with what revision 2 (five new words,
// built with --previous) must show of it after the update: changes, links and rows of the user's
// own carried over onto the same rows, and removals of pack rows and links kept removed.
TEST_F(PackUpdateTest, TheUsersContentSurvivesTheDemoUpdate) {
  const auto r1 = PublishDemo(1);
  ASSERT_TRUE(Install()) << h.log.Dump();
  const std::string folder = *PackFolderName(r1.entry);
  Load(folder);
  const auto manifest = nlohmann::json::parse(ReadFile(fs::path(WP_ASSETS_DIR) / "demo" / "manifest-r2.json"));
  // The words of a category in revision 2, sorted, as its manifest lists them.
  const auto wordsIn = [&](const std::string& category) {
    std::vector<std::string> texts;
    for (const auto& w : manifest["words"]) {
      for (const auto& c : w["categories"]) {
        if (c == category) texts.push_back(w["text"]);
      }
    }
    std::sort(texts.begin(), texts.end());
    return texts;
  };
  const auto textsOf = [](const WordList& words) {
    std::vector<std::string> texts;
    for (const auto& w : words) texts.push_back(w->text.value_or(""));
    std::sort(texts.begin(), texts.end());
    return texts;
  };
  const auto without = [](std::vector<std::string> texts, const std::string& text) {
    texts.erase(std::remove(texts.begin(), texts.end(), text), texts.end());
    return texts;
  };
  const auto mediaItem = [&](const std::string& name) -> MediaItemPtr {
    for (const auto& m : data().mediaItems) {
      if (m->name == name) return m;
    }
    return nullptr;
  };
  int perroId = 0;

  struct Case {
    const char* label;
    std::function<void()> edit;   // on revision 1
    std::function<void()> check;  // after the update to revision 2
  };
  const std::vector<Case> cases = {
      {"a pack word renamed keeps its new text, its identifier and its categories",
       [&] {
         const WordPtr perro = Word("perro");
         perroId = perro->id;
         perro->text = "perrito";
         ASSERT_TRUE(data().UpdateWord(perro));
       },
       [&] {
         ASSERT_TRUE(Word("perrito"));
         EXPECT_EQ(Word("perrito")->id, perroId);
         EXPECT_FALSE(Word("perro"));
         EXPECT_EQ(CategoriesOf(Word("perrito")), (std::vector<std::string>{"animales"}));
       }},
      {"the user's link of a pack word to a pack category",
       [&] { ASSERT_TRUE(data().LinkWordToCategory(Word("sol"), Category("comida"))); },
       [&] {
         EXPECT_EQ(CategoriesOf(Word("sol")), (std::vector<std::string>{"comida", "naturaleza"}));
       }},
      {"a word, a category and a media item the user made, linked to each other and to the pack's",
       [&] {
         auto word = std::make_shared<WordEntry>();
         word->text = "gatito";
         word->isCustom = 1;
         word->createdAt = word->updatedAt = DateTime::Now();
         data().AddWord(word);
         auto mine = std::make_shared<wp::Category>();
         mine->name = "Mías";
         mine->isCustom = 1;
         mine = data().AddCategory(mine);
         auto clip = std::make_shared<MediaItem>();
         clip->name = "Mi clip";
         clip->videoFile = "clip.mp4";
         clip->isCustom = 1;
         clip = data().AddMediaItem(clip);
         ASSERT_TRUE(mine && clip && word->id > 0);
         ASSERT_TRUE(data().LinkWordToCategory(word, mine));
         ASSERT_TRUE(data().LinkWordToCategory(word, Category("animales")));
         ASSERT_TRUE(data().LinkWordToMediaItem(word, clip));
       },
       [&] {
         ASSERT_TRUE(Word("gatito"));
         EXPECT_GT(Word("gatito")->id, static_cast<int>(manifest["words"].size()));  // after every pack word
         EXPECT_EQ(CategoriesOf(Word("gatito")), (std::vector<std::string>{"Mías", "animales"}));
         ASSERT_TRUE(mediaItem("Mi clip"));
         EXPECT_EQ(textsOf(data().GetWordsOfMediaItem(mediaItem("Mi clip"))), (std::vector<std::string>{"gatito"}));
       }},
      {"a pack word the user deleted stays deleted", [&] { data().DeleteWord(Word("marrón")); },
       [&] {
         EXPECT_FALSE(Word("marrón"));
         EXPECT_EQ(textsOf(data().GetWordsOfCategory(Category("colores"))), without(wordsIn("colores"), "marrón"));
       }},
      {"a pack word the user took out of a category stays out of it",
       [&] { ASSERT_EQ(data().UnlinkWordFromCategory(Word("cama"), Category("la casa")), 1); },
       [&] {
         EXPECT_TRUE(Word("cama"));
         EXPECT_EQ(textsOf(data().GetWordsOfCategory(Category("la casa"))), without(wordsIn("la casa"), "cama"));
       }},
      {"a pack category the user deleted stays deleted, its words stay",
       [&] { data().DeleteCategory(Category("transporte")); },
       [&] {
         EXPECT_FALSE(Category("transporte"));
         for (const auto& text : wordsIn("transporte")) EXPECT_TRUE(Word(text)) << text;
       }},
      {"a pack media item the user deleted stays deleted", [&] { data().DeleteMediaItem(mediaItem("mi cuerpo")); },
       [&] { EXPECT_FALSE(mediaItem("mi cuerpo")); }},
      {"a pack word the user unlinked from a media item stays unlinked",
       [&] { ASSERT_EQ(data().UnlinkWordFromMediaItem(Word("gato"), mediaItem("los animales")), 1); },
       [&] {
         const auto linked = textsOf(data().GetWordsOfMediaItem(mediaItem("los animales")));
         EXPECT_EQ(std::count(linked.begin(), linked.end(), "gato"), 0);
         EXPECT_EQ(std::count(linked.begin(), linked.end(), "pájaro"), 1);
       }},
      {"a word of the user's deleted with its link left behind pulls no new pack word into the category",
       [&] {
         auto word = std::make_shared<WordEntry>();
         word->text = "pasajera";
         data().AddWord(word);
         ASSERT_TRUE(data().LinkWordToCategory(word, Category("el cuerpo")));
         data().DeleteWord(word);  // the link row stays
       },
       [&] {
         EXPECT_FALSE(Word("pasajera"));
         EXPECT_EQ(textsOf(data().GetWordsOfCategory(Category("el cuerpo"))), wordsIn("el cuerpo"));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    c.edit();
  }

  (void)PublishDemo(2, r1.packFolder / "database" / (folder + ".db"));
  h.log.Clear();
  ASSERT_TRUE(Install()) << h.log.Dump();
  data().LoadAll();
  ASSERT_TRUE(data().IsReady()) << h.log.Dump();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    c.check();
  }
  for (const char* text : {"búho", "yoyó", "morado", "tortuga", "fresa"}) EXPECT_TRUE(Word(text)) << text;
  // Every word of revision 2 less the deleted one, plus the user's.
  EXPECT_EQ(data().words.size(), manifest["words"].size());
  // The one warning: the link left behind by the deleted word of the user's.
  EXPECT_EQ(h.log.Count(LogLevel::Warning), 1) << h.log.Dump();
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "its word or category no longer exists"), 1) << h.log.Dump();
}

// Updates that cannot be installed: the pack folder, the working database (byte for byte), the
// installed record and the folders around them are exactly as before, and the user's change is
// still there at the next load.
TEST_F(PackUpdateTest, AnUpdateThatCannotBeInstalledChangesNothing) {
  InstallFirstAndChangeIt();
  data().dbManager.Get()->Release();
  const InstalledState before = State();
  ASSERT_FALSE(before.workingDatabase.empty());
  ASSERT_NE(before.installedRecord.find("\"versionText\":\"1\""), std::string::npos) << before.installedRecord;

  // A pack database with every table, but none of the columns the merge writes.
  testing_servers::ScratchFolder scratch;
  {
    SqliteConnection db;
    db.Open((scratch.path() / "bare.db").string());
    for (const char* table : {"Words", "Texts", "Letters", "Categories", "MediaItems", "ItemGroups", "GroupMembers",
                              "WordCategoryLinks", "WordMediaItemLinks"}) {
      db.Execute(std::string("CREATE TABLE ") + table + " (id INTEGER PRIMARY KEY)", Params{});
    }
  }
  const std::string database = std::string("database/") + kFolder + ".db";
  // The installed revision's pack database, damaged in a table the merge never reads: the first
  // byte of the Texts table's root page (its page type) overwritten.
  std::string damaged = ReadFile(first.packFolder / "database" / (std::string(kFolder) + ".db"));
  {
    SqliteConnection db;
    db.Open((first.packFolder / "database" / (std::string(kFolder) + ".db")).string(), OpenMode::MustExist);
    const auto root = db.QueryRows("SELECT rootpage FROM sqlite_master WHERE name = 'Texts'", Params{});
    const auto pageSize = db.QueryRows("PRAGMA page_size", Params{});
    ASSERT_EQ(root.size(), 1u);
    const auto offset =
        static_cast<std::size_t>((root.At(0)->Value(0)->ToInt64() - 1) * pageSize.At(0)->Value(0)->ToInt64());
    ASSERT_LT(offset, damaged.size());
    damaged[offset] = '\x7f';
  }
  struct Case {
    const char* label;
    std::string archive;
    PackInstallError kind;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"no pack database", packtest::ZipOf({{"media/words/p.png", "new"}}), PackInstallError::BadPackDatabase,
       "holds no pack database"},
      {"unreadable pack database", packtest::ZipOf({{database, "this is not a database"}}),
       PackInstallError::BadPackDatabase, "cannot be read"},
      {"pack database without the pack tables", packtest::ZipOf({{database, ReadFile(scratch.path() / "bare.db")}}),
       PackInstallError::MergeFailed, "Merging the user's data failed"},
      {"pack database damaged in a table the merge never reads", packtest::ZipOf({{database, damaged}}),
       PackInstallError::BadPackDatabase, "damaged"},
      {"expands beyond the limit", packtest::PackZipOf(kFolder, {{"media/big.bin", std::string(3 << 20, 'x')}}),
       PackInstallError::TooLarge, "more than the limit"},
  };
  Settings::SetForTests(kMaxExpandedBytesSetting, "2");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    WriteFile(serverRoot.path() / "pal.zip", c.archive);
    PackInfo entry = first.entry;
    entry.versionText = "2";
    entry.sizeBytes = static_cast<std::int64_t>(c.archive.size());
    entry.sha256 = engine::FileSha256(serverRoot.path() / "pal.zip");
    fs::remove(serverRoot.path() / "packs.json");
    ASSERT_TRUE(tools::AddToPackList(serverRoot.path() / "packs.json", entry, error));
    h.log.Clear();
    const auto outcome = Install();
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.kind, c.kind);
    EXPECT_NE(outcome.error.find(c.reason), std::string::npos) << outcome.error;
    EXPECT_EQ(State(), before);
  }
  data().LoadAll();
  EXPECT_TRUE(Word("perrito"));
  EXPECT_EQ(CategoriesOf(Word("sol")), (std::vector<std::string>{"cosas", "otras"}));
}

// The service renames the pack (same identifier, new name): the update carries the working
// database and the user-data tree to the new folder name, merged as usual, and removes the old
// folders afterwards; the installed record names the new pack.
TEST_F(PackUpdateTest, APackRenamedOnTheServiceKeepsTheUserWork) {
  InstallFirstAndChangeIt();
  const fs::path dataFolder = folders.dataPath();
  const fs::path userMedia = dataFolder / "userdata" / kFolder / "media" / "words";
  WriteFile(userMedia / "mine.png", "the user's own picture");
  data().dbManager.Get()->Release();
  const InstalledState before = State();
  EXPECT_EQ(before.topLevel, (std::vector<std::string>{kFolder, "userdata"}));
  EXPECT_EQ(before.userRoots, (std::vector<std::string>{kFolder}));

  (void)Publish("Vocablos", "2", {"cama", "casa", "perro", "sol"},
                first.packFolder / "database" / (std::string(kFolder) + ".db"));
  ASSERT_TRUE(Install()) << h.log.Dump();
  const std::string renamed = "pack_Vocablos_pal";
  const InstalledState after = State(renamed);
  EXPECT_EQ(after.topLevel, (std::vector<std::string>{renamed, "userdata"}));
  EXPECT_EQ(after.userRoots, (std::vector<std::string>{renamed}));
  EXPECT_EQ(Names(dataFolder / "userdata" / renamed / "database"), (std::vector<std::string>{renamed + "_user.db"}));
  EXPECT_NE(after.installedRecord.find("\"name\":\"Vocablos\""), std::string::npos) << after.installedRecord;
  EXPECT_EQ(after.installedRecord.find("Palabras"), std::string::npos) << after.installedRecord;
  EXPECT_EQ(ReadFile(dataFolder / "userdata" / renamed / "media" / "words" / "mine.png"), "the user's own picture");

  Load(renamed);
  ASSERT_TRUE(Word("perrito")) << h.log.Dump();
  EXPECT_FALSE(Word("perro"));
  EXPECT_TRUE(Word("cama"));
  EXPECT_EQ(CategoriesOf(Word("sol")), (std::vector<std::string>{"cosas", "otras"}));
  EXPECT_EQ(h.log.Count(LogLevel::Warning), 0) << h.log.Dump();
}

// The renamed pack's update killed at each of its steps (a child process installs and kills itself
// there): after the next start (its clean-up and recovery) the installed record names a pack
// whose folder and working database hold the user's change, old name or new, and nothing of the
// other name or of the interrupted update is left.
TEST_F(PackUpdateTest, ARenamedUpdateKilledAtAnyStepKeepsTheUserWorkAfterTheNextStart) {
  if (!packtest::kForkedChildrenAreTraced) GTEST_SKIP() << "a forked child that starts threads";
  InstallFirstAndChangeIt();
  const fs::path dataFolder = folders.dataPath();
  const fs::path prefsFile = fs::path(Application::configPath()) / "prefs.json";
  data().dbManager.Get()->Release();
  (void)Publish("Vocablos", "2", {"cama", "casa", "perro", "sol"},
                first.packFolder / "database" / (std::string(kFolder) + ".db"));
  testing_servers::ScratchFolder saved;
  fs::copy(dataFolder, saved.path() / "data", fs::copy_options::recursive);
  fs::copy_file(prefsFile, saved.path() / "prefs.json");
  const auto restore = [&] {
    fs::remove_all(dataFolder);
    fs::copy(saved.path() / "data", dataFolder, fs::copy_options::recursive);
    fs::copy_file(saved.path() / "prefs.json", prefsFile, fs::copy_options::overwrite_existing);
    PlayerPrefs::ReloadForTests();
  };
  const std::string renamed = "pack_Vocablos_pal";

  struct Kill {
    PackInstallStep step;
    const char* expectedFolder;  // where the user's work is after the next start
  };
  const std::vector<Kill> kills = {
      {PackInstallStep::Staged, kFolder},
      {PackInstallStep::Merging, kFolder},
      {PackInstallStep::Merged, kFolder},
      {PackInstallStep::IntentWritten, kFolder},
      {PackInstallStep::Swapped, kFolder},
      {PackInstallStep::UserDataMoved, kFolder},
      {PackInstallStep::WorkingDatabaseReplaced, kFolder},
      {PackInstallStep::RecordSaved, renamed.c_str()},
      {PackInstallStep::Finished, renamed.c_str()},
  };
  for (const Kill& kill : kills) {
    SCOPED_TRACE("killed at step " + std::to_string(static_cast<int>(kill.step)));
    restore();
    const pid_t child = ::fork();
    if (child == 0) {
      SetPackInstallObserverForTests([at = kill.step](PackInstallStep now) {
        if (now == at) ::raise(SIGKILL);
      });
      (void)Install();
      ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the step was never reached";

    // The next start.
    PlayerPrefs::ReloadForTests();
    (void)RemoveCrashLeftovers(dataFolder, Application::configPath());
    const PackList installed = LoadInstalledPacks();
    ASSERT_EQ(installed.packs.size(), 1u);
    const auto folder = PackFolderName(installed.packs[0]);
    ASSERT_TRUE(folder);
    EXPECT_EQ(*folder, kill.expectedFolder);
    const std::string spool = SpoolFolder(dataFolder).filename().string();
    EXPECT_EQ(Names(dataFolder), (std::vector<std::string>{spool, *folder, "userdata"}));
    EXPECT_EQ(Names(dataFolder / "userdata"), (std::vector<std::string>{*folder}));
    EXPECT_EQ(Names(dataFolder / "userdata" / *folder / "database"), (std::vector<std::string>{*folder + "_user.db"}));
    Load(*folder);
    EXPECT_TRUE(Word("perrito")) << h.log.Dump();
    EXPECT_FALSE(Word("perro"));
    EXPECT_EQ(CategoriesOf(Word("sol")), (std::vector<std::string>{"cosas", "otras"}));
    data().dbManager.Get()->Release();
  }

  // After the last kill the update goes through.
  restore();
  ASSERT_TRUE(Install()) << h.log.Dump();
  Load(renamed);
  EXPECT_TRUE(Word("perrito") && Word("cama"));
}

// A renamed pack's update whose installed record cannot be saved (the preferences file cannot be
// replaced) is a failure that undoes every step: the old name's folders, working database and
// record are as they were.
TEST_F(PackUpdateTest, ARenamedUpdateWhoseRecordCannotBeSavedIsUndone) {
  InstallFirstAndChangeIt();
  const fs::path dataFolder = folders.dataPath();
  data().dbManager.Get()->Release();
  const InstalledState before = State();
  (void)Publish("Vocablos", "2", {"cama", "casa", "perro", "sol"},
                first.packFolder / "database" / (std::string(kFolder) + ".db"));
  // A folder in the place of the preferences file: the rename over it fails.
  const fs::path prefsFile = fs::path(Application::configPath()) / "prefs.json";
  const std::string prefs = ReadFile(prefsFile);
  fs::remove(prefsFile);
  fs::create_directories(prefsFile / "in-the-way");
  const auto outcome = Install();
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.kind, PackInstallError::NotReplaced);
  EXPECT_NE(outcome.error.find("could not be saved"), std::string::npos) << outcome.error;
  fs::remove_all(prefsFile);
  WriteFile(prefsFile, prefs);
  EXPECT_EQ(State(), before);
  EXPECT_FALSE(fs::exists(RenameIntentFile(dataFolder)));
  Load(kFolder);
  EXPECT_TRUE(Word("perrito"));
}

}  // namespace
