// Updates of a pack built by the pack builder and installed from the pack web service on
// 127.0.0.1, as a user lives them: the user's changes land on the right rows of a later revision,
// a bad update changes nothing, and a pack renamed on the service keeps the user's work.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "content/data/DataManager.h"
#include "content/data/PackPaths.h"
#include "content/packs/ContentApiClient.h"
#include "content/root/RootBuilder.h"
#include "content/testing/ScratchFolders.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/testing/Harness.h"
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
  manifest["letters"] = {{{"name", "c"}, {"picture", "p.png"}},
                         {{"name", "l"}, {"picture", "p.png"}},
                         {{"name", "p"}, {"picture", "p.png"}},
                         {{"name", "s"}, {"picture", "p.png"}}};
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
    WriteFile(build.path() / "src" / "p.png", testing_servers::RandomBytes(64, 1));
    WriteFile(build.path() / "src" / "v.mp4", testing_servers::RandomBytes(64, 2));
  }

  // Builds a revision with the pack builder and publishes its archive and list on the service.
  tools::PackBuildResult Publish(const std::string& name, const std::string& version, const Words& words,
                                 std::optional<fs::path> previous = std::nullopt) {
    WriteFile(build.path() / "src" / "manifest.json", Manifest(name, version, words));
    tools::PackBuildOptions options;
    options.manifest = build.path() / "src" / "manifest.json";
    options.outputFolder = build.path() / ("r" + version);
    options.previous = std::move(previous);
    auto result = tools::BuildPack(options);
    EXPECT_TRUE(result.ok) << result.error;
    fs::copy_file(result.archive, serverRoot.path() / "pal.zip", fs::copy_options::overwrite_existing);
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
      if (link->wordId != word->id) continue;
      for (const auto& category : data().categories) {
        if (category->id == link->categoryId) names.push_back(*category->name);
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
    data().LinkWordToCategory(Word("sol"), Category("cosas"));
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

// Revision 2 inserts "cama" and "luna" before the words the user changed. Built with --previous,
// the rename and the link stay on "perro" and "sol".
TEST_F(PackUpdateTest, UserChangesLandOnTheSameWordsOfARevisionBuiltWithPrevious) {
  InstallFirstAndChangeIt();
  const int perroId = Word("perrito")->id;
  const int solId = Word("sol")->id;
  (void)Publish("Palabras", "2", {"cama", "casa", "luna", "perro", "sol"},
                first.packFolder / "database" / (std::string(kFolder) + ".db"));
  ASSERT_TRUE(Install()) << h.log.Dump();
  data().LoadAll();
  ASSERT_TRUE(data().IsReady()) << h.log.Dump();

  ASSERT_TRUE(Word("perrito"));
  EXPECT_EQ(Word("perrito")->id, perroId);
  EXPECT_FALSE(Word("perro"));
  for (const char* text : {"cama", "casa", "luna", "sol"}) EXPECT_TRUE(Word(text)) << text;
  EXPECT_EQ(Word("sol")->id, solId);
  EXPECT_EQ(CategoriesOf(Word("sol")), (std::vector<std::string>{"cosas", "otras"}));
  EXPECT_EQ(CategoriesOf(Word("luna")), (std::vector<std::string>{"otras"}));
  EXPECT_EQ(CategoriesOf(Word("perrito")), (std::vector<std::string>{"otras"}));
  EXPECT_EQ(data().words.size(), 5u);
  EXPECT_EQ(h.log.Count(LogLevel::Warning), 0) << h.log.Dump();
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

}  // namespace
