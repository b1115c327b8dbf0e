#include "screens/start/PackManagerScreen.h"

#include <gtest/gtest.h>

#include <string>

#include "content/data/DataManager.h"
#include "content/data/PackPaths.h"
#include "content/media/MediaFiles.h"
#include "engine/io/Files.h"
#include "engine/io/JsonUtility.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/Settings.h"
#include "engine/render/FontSet.h"
#include "tests/screens/start/StartSceneFixture.h"

using namespace engine;
using namespace wp;
using start_testing::InstalledPack;
using start_testing::StartSceneTest;

namespace {

Locale LocaleOf(const std::string& code) { return *LocalizationSettings::GetLocale(code); }

using PackManagerTest = StartSceneTest;

TEST_F(PackManagerTest, WithoutPacksTheLocalisedNoPacksOptionIsShownAndLoadingIsRefused) {
  OpenStartScene();
  EXPECT_EQ(OptionTexts(), std::vector<std::string>{"No packs installed"});
  EXPECT_FALSE(screen().loadButton->interactable());

  // A click on the inactive button does nothing; the load itself refuses with its warning.
  screen().loadButton->Press();
  screen().LoadSelectedPack();
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "no pack is installed"), 1) << h.log.Dump();
  EXPECT_FALSE(screen().isLoading);
  EXPECT_TRUE(PackPaths::Instance()->activePackFolder.empty());
}

TEST_F(PackManagerTest, ALanguageChangeReplacesTheNoPacksOptionOnlyWhileNoPackIsInstalled) {
  OpenStartScene();
  LocalizationSettings::SetSelectedLocale(LocaleOf("es"));
  h.Step(2);
  EXPECT_EQ(OptionTexts(), std::vector<std::string>{"No hay paquetes instalados"});
  LocalizationSettings::SetSelectedLocale(LocaleOf("de"));
  h.Step(2);
  EXPECT_EQ(OptionTexts(), std::vector<std::string>{"Keine Pakete installiert"});

  // With packs the handler is gone: the drop-down keeps the pack names.
  const InstalledPack animals = MakePack("Animals", "animals");
  StoreInstalled({animals});
  OpenStartScene();
  ASSERT_EQ(OptionTexts(), std::vector<std::string>{"Animals"});
  LocalizationSettings::SetSelectedLocale(LocaleOf("en"));
  h.Step(2);
  EXPECT_EQ(OptionTexts(), std::vector<std::string>{"Animals"});
}

TEST_F(PackManagerTest, ALateNoPacksAnswerAddsNothingOnceThePacksAreListed) {
  OpenStartScene();
  // The lookup is under way when an installation lists a pack in the same frame.
  LocalizationSettings::SetSelectedLocale(LocaleOf("es"));
  screen().installedPacks.packs.push_back(MakePack("Animals", "animals").info);
  screen().FillInstalledPacksDropdown(0);
  h.Step(2);
  EXPECT_EQ(OptionTexts(), std::vector<std::string>{"Animals"});
}

TEST_F(PackManagerTest, AStoredIndexOutsideTheListSelectsTheFirstPackAndIsKeptUntilTheUserPicks) {
  StoreInstalled({MakePack("Animals", "animals"), MakePack("Boats", "boats")});
  PlayerPrefs::SetInt(std::string(kSelectedPackIndexKey), 5);
  ASSERT_TRUE(PlayerPrefs::Save());
  OpenStartScene();

  EXPECT_EQ(OptionTexts(), (std::vector<std::string>{"Animals", "Boats"}));
  EXPECT_EQ(packDropdown().value(), 0);
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "stored pack index 5"), 1) << h.log.Dump();
  PlayerPrefs::ReloadForTests();
  EXPECT_EQ(PlayerPrefs::GetInt(std::string(kSelectedPackIndexKey)), 5);

  packDropdown().SetValue(1);
  PlayerPrefs::ReloadForTests();
  EXPECT_EQ(PlayerPrefs::GetInt(std::string(kSelectedPackIndexKey)), 1);

  // The next start selects the stored choice without a warning.
  h.log.Clear();
  OpenStartScene();
  EXPECT_EQ(packDropdown().value(), 1);
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "stored pack index"), 0);
}

TEST_F(PackManagerTest, EachOptionShowsThePacksListPictureOrTheDefaultPicture) {
  StoreInstalled({MakePack("Animals", "animals", 12, /*listPicture=*/true),
                  MakePack("Boats", "boats", 12, /*listPicture=*/false)});
  OpenStartScene();

  const auto& options = packDropdown().options();
  ASSERT_EQ(options.size(), 2u);
  ASSERT_NE(options[0].image, nullptr);
  EXPECT_NE(options[0].image, MediaFiles::DefaultSprite());
  EXPECT_EQ(options[0].color, Color::white());
  EXPECT_EQ(options[1].image, MediaFiles::DefaultSprite());
  EXPECT_EQ(options[1].color, Color::white());
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "pack_Boats_boats"), 1) << h.log.Dump();
}

// A pack whose folder has gone (a drive not mounted, a folder moved) stays listed and stored;
// opening it says, in the language chosen, that it needs to be installed again.
TEST_F(PackManagerTest, APackWhoseFolderIsGoneStaysListedAndAsksForAReinstall) {
  const InstalledPack animals = MakePack("Animals", "animals");
  const InstalledPack boats = MakePack("Boats", "boats");
  StoreInstalled({animals, boats});
  ASSERT_TRUE(Directory::Delete(animals.files.packFolder, Recursive::Yes));
  OpenStartScene();

  EXPECT_EQ(OptionTexts(), (std::vector<std::string>{"Animals", "Boats"}));
  PlayerPrefs::ReloadForTests();
  const PackList stored = JsonUtility::FromJson<PackList>(PlayerPrefs::GetString(std::string(kInstalledPacksKey)));
  ASSERT_EQ(stored.packs.size(), 2u);
  EXPECT_EQ(stored.packs[0].idText, "animals");

  packDropdown().SetValue(0);
  screen().loadButton->Press();
  h.Step(2);
  EXPECT_EQ(SceneManager::activeSceneName(), kStartSceneName);
  EXPECT_FALSE(screen().isLoading);
  EXPECT_TRUE(screen().messagePanel->activeSelf());
  for (const char* language : start_testing::kLanguages) {
    SCOPED_TRACE(language);
    LocalizationSettings::SetSelectedLocale(LocaleOf(language));
    h.Step(2);
    EXPECT_EQ(screen().messageEvent->GetComponent<TextLabel>()->text,
              start_testing::TableText(language, "needs-reinstall"));
  }
  LocalizationSettings::SetSelectedLocale(LocaleOf("en"));
  packDropdown().SetValue(1);
  ASSERT_TRUE(OpenSelectedPack());
  EXPECT_EQ(SceneManager::activeSceneName(), kPackSceneName);
}

TEST_F(PackManagerTest, ASecondLoadClickWhileLoadingIsRefused) {
  StoreInstalled({MakePack("Animals", "animals"), MakePack("Boats", "boats")});
  OpenStartScene();
  int ready = 0;
  DataManager::Instance()->AddReadyListener(nullptr, [&] { ++ready; });

  screen().loadButton->Press();
  ASSERT_TRUE(screen().isLoading);
  screen().loadButton->Press();
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "already being loaded"), 1) << h.log.Dump();
  // A refresh is refused as well while the load runs.
  screen().RefreshRemotePacks();
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "cannot be refreshed"), 1);
  EXPECT_FALSE(screen().remoteListPanel->activeSelf());
  ASSERT_TRUE(h.StepUntil([&] { return SceneManager::activeSceneName() == kPackSceneName; })) << h.log.Dump();
  EXPECT_EQ(ready, 1);
}

// Open keeps the window drawing: the load runs off the frame loop, the progress panel says the pack
// is opening (not downloading) while the frames go on, and the pack scene follows once it is ready.
TEST_F(PackManagerTest, OpeningShowsTheOpeningProgressWhileTheFramesGoOn) {
  StoreInstalled({MakePack("Animals", "animals", 40)});
  OpenStartScene();
  screen().loadButton->Press();
  EXPECT_TRUE(DataManager::Instance()->IsLoading());
  EXPECT_FALSE(DataManager::Instance()->IsReady()) << "nothing was loaded inside the click";
  EXPECT_EQ(SceneManager::activeSceneName(), kStartSceneName);
  ASSERT_TRUE(screen().progressPanel->activeSelf());
  EXPECT_EQ(screen().progressTitle->stringReference().key, "progress-opening");
  for (const char* language : start_testing::kLanguages) {
    SCOPED_TRACE(language);
    EXPECT_FALSE(start_testing::TableText(language, "progress-opening").empty());
    EXPECT_NE(start_testing::TableText(language, "progress-opening"),
              start_testing::TableText(language, "progress-downloading"));
  }
  ASSERT_TRUE(h.StepUntil([&] { return SceneManager::activeSceneName() == kPackSceneName; })) << h.log.Dump();
  EXPECT_TRUE(DataManager::Instance()->IsReady());
}

// A pack whose data do not load leaves the screen usable: no stuck load that refuses every later
// click, no ready handler left behind; another pack then opens as usual.
class UnloadablePackTest : public StartSceneTest {
 protected:
  // damageWorkingCopy: the user's working database is damaged; else the pack database itself,
  // before any working copy exists.
  void Check(bool damageWorkingCopy) {
    const InstalledPack broken = MakePack("Animals", "animals", 10);
    const InstalledPack good = MakePack("Boats", "boats", 7);
    StoreInstalled({broken, good});
    std::string damaged = broken.files.databasePath;
    if (damageWorkingCopy) {
      damaged = Path::Combine(folders.dataPath(), "userdata", broken.files.folderName, "database",
                              broken.files.folderName + "_user.db");
      ASSERT_TRUE(Directory::CreateDirectory(Path::GetDirectoryName(damaged)));
    }
    ASSERT_TRUE(File::WriteAllText(damaged, "not a database at all"));
    OpenStartScene();
    h.log.Clear();

    packDropdown().SetValue(0);
    ASSERT_TRUE(OpenSelectedPack());
    EXPECT_GE(h.log.Count(LogLevel::Error), 1) << h.log.Dump();
    EXPECT_EQ(h.log.Count(LogLevel::Warning, "Animals could not be opened"), 1) << h.log.Dump();
    EXPECT_FALSE(screen().isLoading);
    h.Step(2);
    EXPECT_EQ(SceneManager::activeSceneName(), kStartSceneName);
    EXPECT_TRUE(screen().loadButton->interactable());
    // The person is told, in the language chosen.
    EXPECT_TRUE(screen().messagePanel->activeSelf());
    for (const char* language : start_testing::kLanguages) {
      SCOPED_TRACE(language);
      LocalizationSettings::SetSelectedLocale(LocaleOf(language));
      h.Step(2);
      EXPECT_EQ(screen().messageEvent->GetComponent<TextLabel>()->text,
                start_testing::TableText(language, "open-failed"));
    }
    LocalizationSettings::SetSelectedLocale(LocaleOf("en"));

    packDropdown().SetValue(1);
    ASSERT_TRUE(OpenSelectedPack());
    EXPECT_EQ(h.log.Count(LogLevel::Warning, "already being loaded"), 0) << h.log.Dump();
    EXPECT_EQ(SceneManager::activeSceneName(), kPackSceneName);
    EXPECT_EQ(DataManager::Instance()->words.size(), good.files.wordTexts.size());
    // Only the pack that opened has a ready handler: a later full load names it alone.
    h.log.Clear();
    DataManager::Instance()->LoadAll();
    EXPECT_EQ(h.log.Count(LogLevel::Info, std::string(kPackReadyLogPrefix) + "Boats"), 1) << h.log.Dump();
    EXPECT_EQ(h.log.Count(LogLevel::Info, std::string(kPackReadyLogPrefix) + "Animals"), 0) << h.log.Dump();
  }
};

TEST_F(UnloadablePackTest, ADamagedPackDatabaseLeavesTheScreenUsable) { Check(false); }
TEST_F(UnloadablePackTest, ADamagedWorkingDatabaseLeavesTheScreenUsable) { Check(true); }

TEST_F(PackManagerTest, InvalidSelectionsAndUnsafeFolderNamesAreRefusedBeforeAnythingIsSet) {
  OpenStartScene();
  PackInfo unsafe;
  unsafe.name = "..";
  unsafe.idText = "x";
  struct Case {
    const char* what;
    std::vector<PackInfo> packs;
    int selection;
    const char* warning;
  };
  const InstalledPack animals = MakePack("Animals", "animals");
  for (const Case& c : {Case{"selection past the list", {animals.info}, 3, "is not valid"},
                        Case{"name that is not one folder", {unsafe}, 0, "refused"}}) {
    SCOPED_TRACE(c.what);
    h.log.Clear();
    screen().installedPacks.packs = c.packs;
    // The drop-down clamps its value, so the selection is forced through a list that is longer.
    packDropdown().ClearOptions();
    packDropdown().AddOptions(std::vector<std::string>(5, "x"));
    packDropdown().SetValueWithoutNotify(c.selection);
    screen().LoadSelectedPack();
    EXPECT_GE(h.log.Count(LogLevel::Warning, c.warning), 1) << h.log.Dump();
    EXPECT_FALSE(screen().isLoading);
    EXPECT_TRUE(PackPaths::Instance()->activePackFolder.empty());
  }
}

TEST_F(PackManagerTest, LoadingTheSecondOfTwoGeneratedPacksOpensThePackSceneWithItsWords) {
  const InstalledPack animals = MakePack("Animals", "animals", 30, true, {"a", "b", "c"});
  const InstalledPack mountains = MakePack("Mountains", "mountains", 17, true, {"m", "p", "r", "t"});
  StoreInstalled({animals, mountains});
  OpenStartScene();
  ASSERT_EQ(OptionTexts(), (std::vector<std::string>{"Animals", "Mountains"}));

  int ready = 0;
  DataManager::Instance()->AddReadyListener(nullptr, [&] { ++ready; });
  packDropdown().SetValue(1);
  ASSERT_TRUE(OpenSelectedPack());
  EXPECT_EQ(ready, 1) << h.log.Dump();
  EXPECT_EQ(h.log.Count(LogLevel::Info, std::string(kPackReadyLogPrefix) + "Mountains"), 1);

  EXPECT_EQ(SceneManager::activeSceneName(), kPackSceneName);
  DataManager& data = *DataManager::Instance();
  ASSERT_TRUE(data.IsReady());
  ASSERT_EQ(data.words.size(), mountains.files.wordTexts.size());
  for (std::size_t i = 0; i < data.words.size(); ++i) EXPECT_EQ(*data.words[i]->text, mountains.files.wordTexts[i]);
  EXPECT_EQ(PackPaths::Instance()->activePackFolder, mountains.files.folderName);

  // The ready handler outlives the start scene: a later full load opens the pack scene again.
  h.LoadScene(start_testing::kOtherSceneName);
  ASSERT_EQ(SceneManager::activeSceneName(), start_testing::kOtherSceneName);
  DataManager::Instance()->LoadAll();
  h.Step();
  EXPECT_EQ(SceneManager::activeSceneName(), kPackSceneName);
  EXPECT_EQ(h.log.Count(LogLevel::Info, std::string(kPackReadyLogPrefix) + "Mountains"), 2);
  EXPECT_EQ(h.log.Count(LogLevel::Error), 0) << h.log.Dump();

  // Back on the start scene, a new screen starts clear.
  OpenStartScene();
  EXPECT_FALSE(screen().isLoading);
}

// Every Open of the start scene's screens leaves one ready handler behind, not one more each time:
// after several opens a full load logs once and opens the pack scene once, for the pack opened last.
TEST_F(PackManagerTest, RepeatedOpensKeepOneReadyHandler) {
  StoreInstalled({MakePack("Animals", "animals"), MakePack("Boats", "boats")});
  for (int index : {0, 1, 1}) {
    OpenStartScene();
    packDropdown().SetValue(index);
    ASSERT_TRUE(OpenSelectedPack());
    ASSERT_EQ(SceneManager::activeSceneName(), kPackSceneName) << h.log.Dump();
  }
  h.LoadScene(start_testing::kOtherSceneName);
  h.log.Clear();
  DataManager::Instance()->LoadAll();
  h.Step(2);
  EXPECT_EQ(SceneManager::activeSceneName(), kPackSceneName);
  EXPECT_EQ(h.log.Count(LogLevel::Info, kPackReadyLogPrefix), 1) << h.log.Dump();
  EXPECT_EQ(h.log.Count(LogLevel::Info, std::string(kPackReadyLogPrefix) + "Boats"), 1);
  EXPECT_EQ(h.log.Count(LogLevel::Info, "Loading scene " + std::string(kPackSceneName)), 1) << h.log.Dump();
}

TEST_F(PackManagerTest, AMessageShowsForItsSecondsAndANewOneRestartsTheTime) {
  OpenStartScene();
  GameObject& panel = *screen().messagePanel;
  screen().messageSeconds = 3.0f;
  screen().ShowMessage(screen().installFailedText);
  h.Step(2);
  EXPECT_TRUE(panel.activeSelf());
  EXPECT_EQ(screen().messageEvent->stringReference(), screen().installFailedText);
  EXPECT_EQ(screen().messageEvent->GetComponent<TextLabel>()->text, "The pack could not be installed.");

  h.Advance(2.0);
  screen().ShowMessage(screen().noPacksText);
  h.Advance(2.0);
  EXPECT_TRUE(panel.activeSelf()) << "the second message runs its own three seconds";
  h.Advance(1.2);
  EXPECT_FALSE(panel.activeSelf());
}

TEST_F(PackManagerTest, MessageSecondsComeFromTheSettings) {
  EXPECT_FLOAT_EQ(PackManagerScreen::MessageSecondsSetting(), 3.0f);
  Settings::SetForTests(PackManagerScreen::kMessageSecondsSetting, "1.5");
  EXPECT_FLOAT_EQ(PackManagerScreen::MessageSecondsSetting(), 1.5f);
}

// The open pack's language leads the choice of fonts (a Japanese pack's Han from a Japanese font)
// until the start scene is back; a pack that names no language leaves the fonts to each script.
TEST_F(PackManagerTest, TheOpenPacksLanguageLeadsTheFontsUntilTheStartSceneIsBack) {
  InstalledPack japanese = MakePack("Animals", "animals");
  japanese.info.languages = {"ja", "en"};
  InstalledPack unnamed = MakePack("Boats", "boats");
  StoreInstalled({japanese, unnamed});
  const render::FontSet& fonts = render::FontSet::Get();
  int japaneseOpened = 0;
  for (int option = 0; option < 2; ++option) {
    SCOPED_TRACE(option);
    OpenStartScene();
    EXPECT_EQ(fonts.preferredLanguage(), "");
    packDropdown().SetValue(option);
    ASSERT_TRUE(OpenSelectedPack());
    ASSERT_EQ(SceneManager::activeSceneName(), kPackSceneName) << h.log.Dump();
    const bool isJapanese = PackPaths::Instance()->activePackFolder == japanese.files.folderName;
    japaneseOpened += isJapanese ? 1 : 0;
    EXPECT_EQ(fonts.preferredLanguage(), isJapanese ? japanese.info.languages.front() : "");
  }
  EXPECT_EQ(japaneseOpened, 1) << "each pack opened once";
  OpenStartScene();
  EXPECT_EQ(fonts.preferredLanguage(), "");
}

}  // namespace
