// The remote list and installations of the pack manager, against the real pack web service on
// 127.0.0.1.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/data/DataManager.h"
#include "content/packs/ContentApiClient.h"
#include "engine/archive/ZipArchive.h"
#include "engine/core/EventSystem.h"
#include "engine/io/Application.h"
#include "engine/io/Files.h"
#include "engine/io/JsonUtility.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/Settings.h"
#include "engine/localization/TextKeyLabel.h"
#include "engine/ui/KeyboardNavigation.h"
#include "screens/start/PackListRow.h"
#include "tests/screens/start/StartSceneFixture.h"
#include "tests/tools/TestServers.h"

using namespace engine;
using namespace wp;
using start_testing::InstalledPack;
using start_testing::StartSceneTest;
namespace fs = std::filesystem;

namespace {

// Generates packs, zips them onto a local web service and drives the start screen against it frame
// by frame, checking rows, messages, stored records and log lines. A test publishes archives,
// serves a list naming them, opens the start scene, refreshes and steps frames until the rows
// arrive, then presses a row's button and waits for the progress panel to close. Settings must be
// in place before the scene opens, because its client takes its address from them. The server
// reads the shared folder that the publishing step fills, so a test can damage or omit an archive
// there to provoke a failure.
class RemotePacksTest : public StartSceneTest {
 protected:
  // Generates a pack in a staging folder, puts its archive on the service and returns its record.
  PackInfo Publish(const std::string& name, const std::string& id, const std::string& version, int words) {
    // The folder name joins prefix, name, separator and id, so name Boats with id boats gives
    // pack_Boats_boats. Tests that look for the installed folder or the working database spell
    // that name out, so all three must agree.
    testdata::PackSpec spec;
    spec.folderName = std::string(kPackFolderPrefix) + name + std::string(kPackFolderSeparator) + id;
    spec.words = words;
    spec.rootPictures = {"home.png", std::string(kPackListPictureFileName)};
    const auto generated = testdata::GeneratePack((serverFolder.path() / "staging").string(), spec);
    ZipWriter writer;
    // The checks here are EXPECT because gtest's ASSERT macros return without a value and so do
    // not compile in a function that returns a PackInfo. A failed step is reported, but the
    // function still runs on.
    EXPECT_TRUE(writer.AddFolderTree(generated.packFolder).ok);
    // The archive is named by id alone, without the version. The revision a client sees therefore
    // comes only from the list record, and one id has one archive on the service at a time.
    const fs::path archive = serverFolder.path() / "root" / (id + ".zip");
    fs::create_directories(archive.parent_path());
    EXPECT_TRUE(writer.Save(archive).ok);
    PackInfo pack;
    pack.name = name;
    pack.idText = id;
    pack.versionText = version;
    // The record announces the real size of the archive. The download progress is a share of this
    // number, so a test that replaces the archive also has to set it again.
    pack.sizeBytes = static_cast<std::int64_t>(fs::file_size(archive));
    pack.description = "served by the test";
    return pack;
  }

  // Writes the service's list and starts it; the client of the next start scene points at it.
  void Serve(const std::vector<PackInfo>& packs, std::string credential = testing_servers::kTestCredential) {
    // Each ASSERT in here ends only this function, not the calling test, which would then go on
    // without its settings.
    PackList list;
    list.packs = packs;
    testing_servers::WriteFile(serverFolder.path() / "root" / "packs.json", JsonUtility::ToJson(list));
    // Calling this again in one test swaps servers: the new one is built before the old one is
    // destroyed. The address is therefore written to the settings anew each time, and a scene
    // opened earlier should not be relied on to reach the new server.
    server = std::make_unique<testing_servers::RunningPackServer>(serverFolder.path() / "root", credential);
    ASSERT_EQ(server->bindError(), "");
    Settings::SetForTests(kBaseAddressSetting, server->baseAddress());
    Settings::SetForTests(kListPathSetting, "/packs");
    Settings::SetForTests(kItemPathSetting, "/packs/");
    // The client is given the standard test credential whatever the server was started with.
    // Passing another credential to this function is thus how a test gets its requests refused.
    Settings::SetForTests(kCredentialSetting, testing_servers::kTestCredential);
  }

  // The rows under the list that are not on their way out.
  std::vector<PackListRow*> Rows() {
    std::vector<PackListRow*> rows;
    for (GameObject* child : screen().listContent->children()) {
      // A destroyed object can still hang under its parent for a while, so it is skipped. Children
      // without a PackListRow, such as the loading row or a message shown instead of the list, are
      // left out as well.
      if (child->destroyPending()) continue;
      if (auto* row = child->GetComponent<PackListRow>()) rows.push_back(row);
    }
    return rows;
  }
  // Counts every child that is not being destroyed, including the loading row and message rows
  // that Rows() ignores. One live child with no rows means that the list shows a notice rather
  // than packs.
  int LiveChildren() {
    int n = 0;
    for (GameObject* child : screen().listContent->children()) n += child->destroyPending() ? 0 : 1;
    return n;
  }
  // Gives nullptr when no live row has the id. Callers that use the result directly have first
  // waited for the expected number of rows.
  PackListRow* RowOf(const std::string& id) {
    for (PackListRow* row : Rows()) {
      if (row->pack.idText == id) return row;
    }
    return nullptr;
  }

  // Declared before the server so that it is destroyed after it: members go in reverse order, and
  // the server works from files in this folder.
  testing_servers::ScratchFolder serverFolder;
  std::unique_ptr<testing_servers::RunningPackServer> server;
};

TEST_F(RemotePacksTest, ARefreshShowsOneRowPerRemotePackWithItsState) {
  InstalledPack animals = MakePack("Animals", "animals");
  InstalledPack cars = MakePack("Cars", "cars");
  InstalledPack dogs = MakePack("Dogs", "dogs");
  dogs.info.versionText = "3";  // newer than the service offers
  StoreInstalled({animals, cars, dogs});
  // MakePack's records are at revision 1, so this one is an update for Cars, while Dogs, raised to
  // 3 above, is ahead of the 2 served below. With Animals equal on both sides and Boats absent
  // locally, the four rows cover each relation between installed and offered revision.
  PackInfo carsUpdate = Publish("Cars", "cars", "2", 8);
  PackInfo boats = Publish("Boats", "boats", "1", 8);
  boats.description = "<b>Boats</b> & <i>ships</i>";  // shown as written
  Serve({Publish("Animals", "animals", "1", 8), boats, carsUpdate, Publish("Dogs", "dogs", "2", 8)});
  OpenStartScene();
  ASSERT_FALSE(screen().remoteListPanel->activeSelf());

  screen().RefreshRemotePacks();
  EXPECT_TRUE(screen().remoteListPanel->activeSelf());
  // No frame has run since the refresh, so the answer cannot have been handled yet and the only
  // child is the loading row.
  ASSERT_EQ(LiveChildren(), 1);
  EXPECT_EQ(screen().listContent->GetChild(0)->GetComponent<PackListRow>(), nullptr) << "the loading row";

  ASSERT_TRUE(h.StepUntil([&] { return Rows().size() == 4; })) << h.log.Dump();
  // Localised labels get their text through a lookup that can take frames to finish, so tests step
  // before comparing shown text. Comparisons of a stringReference need no such wait.
  h.Step(2);
  EXPECT_EQ(LiveChildren(), 4) << "the loading row is gone";
  struct Expected {
    const char* id;
    bool interactable;
    const char* state;
  };
  // The button is usable only where the service offers something new: a pack not installed, or a
  // higher revision. Dogs shows that a lower offered revision counts as installed and does not
  // become a downgrade.
  for (const Expected& e : {Expected{"animals", false, "Installed"}, Expected{"boats", true, "Not installed"},
                            Expected{"cars", true, "Update available"}, Expected{"dogs", false, "Installed"}}) {
    SCOPED_TRACE(e.id);
    PackListRow* row = RowOf(e.id);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->installButton->interactable(), e.interactable);
    EXPECT_EQ(row->stateLabel->GetComponent<TextLabel>()->text, e.state);
  }
  EXPECT_EQ(RowOf("cars")->revisionLabel->text, "2 (installed: 1)") << "the offered revision beside the installed one";
  EXPECT_EQ(RowOf("dogs")->revisionLabel->text, "3") << "installed at its own revision";
  EXPECT_EQ(RowOf("cars")->pack.description, "served by the test") << "whole records travel";
  EXPECT_EQ(RowOf("cars")->descriptionLabel->shownText(), "served by the test");
  EXPECT_EQ(RowOf("boats")->descriptionLabel->shownText(), *boats.description);
  EXPECT_EQ(h.log.Count(LogLevel::Info, "pack list arrived"), 1);
}

TEST_F(RemotePacksTest, InstallingANewPackAndAnUpdateSavesTheListAndSelectsThePack) {
  InstalledPack cars = MakePack("Cars", "cars");
  StoreInstalled({cars});
  Serve({Publish("Boats", "boats", "1", 9), Publish("Cars", "cars", "2", 8), Publish("Apples", "apples", "1", 5)});
  OpenStartScene();
  screen().RefreshRemotePacks();
  ASSERT_TRUE(h.StepUntil([&] { return Rows().size() == 3; })) << h.log.Dump();

  // A new pack: appended, sorted by identifier, saved, selected.
  std::vector<std::string> progress;
  RowOf("boats")->installButton->Press();
  EXPECT_TRUE(screen().progressPanel->activeSelf());
  // The predicate also collects a progress text whenever it finds the panel open, which gives the
  // check after the wait something to look at. The closing of the panel marks the end of an
  // installation, whether it succeeded or failed.
  ASSERT_TRUE(h.StepUntil([&] {
    if (screen().progressPanel->activeSelf()) progress.push_back(screen().progressText->text);
    return !screen().progressPanel->activeSelf();
  })) << h.log.Dump();
  ASSERT_FALSE(progress.empty());
  // The list stays, and its row says what the installation did without a refresh.
  EXPECT_TRUE(screen().remoteListPanel->activeSelf());
  EXPECT_EQ(Rows().size(), 3u);
  EXPECT_FALSE(RowOf("boats")->installButton->interactable());
  EXPECT_EQ(RowOf("boats")->stateLabel->stringReference(), RowOf("boats")->installedText);
  EXPECT_TRUE(RowOf("apples")->installButton->interactable());
  // The list is kept in order of identifier, so boats goes before cars and Cars moves from index 0
  // to 1. The stored selection is an index into this order, which is why it has to be written
  // again together with the list.
  ASSERT_EQ(screen().installedPacks.packs.size(), 2u);
  EXPECT_EQ(screen().installedPacks.packs[0].idText, "boats");
  EXPECT_EQ(screen().installedPacks.packs[1].idText, "cars");
  EXPECT_TRUE(screen().messagePanel->activeSelf()) << "the success is said";
  EXPECT_EQ(screen().messageEvent->stringReference(), screen().installDoneText);
  EXPECT_EQ(OptionTexts(), (std::vector<std::string>{"Boats", "Cars"}));
  EXPECT_EQ(packDropdown().value(), 0);
  EXPECT_TRUE(Directory::Exists(Path::Combine(folders.dataPath(), "pack_Boats_boats", "database")));
  // Reloading first makes the checks below read what was saved, not values that are only held in
  // memory.
  PlayerPrefs::ReloadForTests();
  EXPECT_EQ(PlayerPrefs::GetInt(std::string(kSelectedPackIndexKey)), 0);
  const auto stored = JsonUtility::FromJson<PackList>(PlayerPrefs::GetString(std::string(kInstalledPacksKey)));
  ASSERT_EQ(stored.packs.size(), 2u);
  EXPECT_EQ(stored.packs[0].description, "served by the test");

  // An update of a pack that was never loaded: nothing to merge, the record takes the new revision.
  screen().RefreshRemotePacks();
  ASSERT_TRUE(h.StepUntil([&] { return Rows().size() == 3; }));
  EXPECT_EQ(RowOf("boats")->installButton->interactable(), false);
  RowOf("cars")->installButton->Press();
  ASSERT_TRUE(h.StepUntil([&] { return !screen().progressPanel->activeSelf(); })) << h.log.Dump();
  EXPECT_EQ(screen().installedPacks.packs[1].versionText, "2");
  // Cars is at index 1 after the sort, so the selection follows the updated pack and leaves Boats,
  // which was selected by its own installation.
  EXPECT_EQ(packDropdown().value(), 1);
  EXPECT_EQ(screen().messageEvent->stringReference(), screen().updateDoneText);
  h.Step(2);
  EXPECT_EQ(screen().messageEvent->GetComponent<TextLabel>()->text, "The pack is updated; your own words are kept.");
  EXPECT_EQ(h.log.Count(LogLevel::Error), 0) << h.log.Dump();

  // The freshly installed pack loads like any other.
  packDropdown().SetValue(0);
  ASSERT_TRUE(OpenSelectedPack());
  EXPECT_EQ(SceneManager::activeSceneName(), kPackSceneName);
  // Nine is the word count Boats was published with, so the data come from the downloaded archive.
  EXPECT_EQ(DataManager::Instance()->words.size(), 9u);
}

// From the click on, a row says that its pack is being installed; afterwards the same row, still
// shown, says it is installed, at the offered revision.
TEST_F(RemotePacksTest, ARowSaysItsPackIsBeingInstalledAndThenThatItIsInstalled) {
  InstalledPack cars = MakePack("Cars", "cars");
  StoreInstalled({cars});
  Serve({Publish("Boats", "boats", "1", 9), Publish("Cars", "cars", "2", 8)});
  OpenStartScene();
  screen().RefreshRemotePacks();
  ASSERT_TRUE(h.StepUntil([&] { return Rows().size() == 2; })) << h.log.Dump();
  // The two installations run one after the other from the same list, so the second also shows
  // that the first left the screen ready for another.
  for (const char* id : {"boats", "cars"}) {  // a new pack and an update
    SCOPED_TRACE(id);
    PackListRow* row = RowOf(id);
    row->installButton->Press();
    ASSERT_TRUE(screen().progressPanel->activeSelf());
    EXPECT_EQ(row->stateLabel->stringReference(), row->installingText);
    EXPECT_FALSE(row->installButton->interactable());
    ASSERT_TRUE(h.StepUntil([&] { return !screen().progressPanel->activeSelf(); })) << h.log.Dump();
    // Comparing pointers shows that the row was changed in place. Code that holds on to a row
    // during an installation, as this loop does, depends on the list not being rebuilt at the end.
    ASSERT_EQ(RowOf(id), row) << "the same row, kept";
    h.Step(2);
    EXPECT_EQ(row->stateLabel->GetComponent<TextLabel>()->text, start_testing::TableText("en", "state-installed"));
    EXPECT_FALSE(row->installButton->interactable());
    EXPECT_EQ(row->revisionLabel->text, row->pack.versionText.value_or(""));
    // Cars began as an update, so its button label has to end at the plain install text too, ready
    // for whatever the row offers next.
    EXPECT_EQ(row->installButtonLabel->GetComponent<TextLabel>()->text,
              start_testing::TableText("en", "button-install"));
  }
  EXPECT_EQ(h.log.Count(LogLevel::Error), 0) << h.log.Dump();
}

// An installed pack's row opens the pack: greyed while another pack installs, and once a new pack
// has been installed its row opens that one, selected and stored like a choice in the drop-down.
TEST_F(RemotePacksTest, AnInstalledPacksRowOpensThePack) {
  // The local Cars has 12 words, the served Cars 5 and Boats 9. The different counts let the final
  // check tell which pack was really opened. Cars is served at the installed revision, so its row
  // offers Open and no update.
  StoreInstalled({MakePack("Cars", "cars", 12)});
  Serve({Publish("Boats", "boats", "1", 9), Publish("Cars", "cars", "1", 5)});
  OpenStartScene();
  screen().RefreshRemotePacks();
  ASSERT_TRUE(h.StepUntil([&] { return Rows().size() == 2; })) << h.log.Dump();
  h.Step();
  PackListRow* cars = RowOf("cars");
  ASSERT_TRUE(cars->openButton->gameObject()->activeSelf());
  EXPECT_FALSE(cars->installButton->gameObject()->activeSelf()) << "no greyed Install beside Installed";
  EXPECT_TRUE(cars->openButton->interactable());
  EXPECT_FALSE(RowOf("boats")->openButton->gameObject()->activeSelf());

  // Installed from the keyboard: the focus passes from Install to the Open that takes its place.
  KeyboardNavigation::Focus(RowOf("boats")->installButton.Get());
  h.Press(KeyCode::Return);
  EXPECT_FALSE(cars->openButton->interactable()) << "opening would end the installation";
  ASSERT_TRUE(h.StepUntil([&] { return !screen().progressPanel->activeSelf(); })) << h.log.Dump();
  h.Step();
  PackListRow* boats = RowOf("boats");
  ASSERT_TRUE(boats->openButton->gameObject()->activeSelf());
  EXPECT_FALSE(boats->installButton->gameObject()->activeSelf());
  EXPECT_EQ(EventSystem::current().currentSelectedGameObject(), boats->openButton->gameObject());
  EXPECT_TRUE(cars->openButton->interactable());
  EXPECT_EQ(boats->openButton->gameObject()->GetComponentInChildren<TextLabel>(true)->text,
            start_testing::TableText("en", "button-load"));

  // Choosing Cars also stores index 1. The 0 found in the preferences at the end must therefore
  // come from the row's Open button, not from the earlier installation of Boats.
  packDropdown().SetValue(1);  // Cars; the row's own pack opens whatever is selected
  boats->openButton->Press();
  ASSERT_TRUE(h.StepUntil([&] { return SceneManager::activeSceneName() == kPackSceneName; })) << h.log.Dump();
  EXPECT_EQ(DataManager::Instance()->words.size(), 9u) << "the boats' words";
  PlayerPrefs::ReloadForTests();
  EXPECT_EQ(PlayerPrefs::GetInt(std::string(kSelectedPackIndexKey)), 0) << "Boats, first by identifier";
  EXPECT_EQ(h.log.Count(LogLevel::Error), 0) << h.log.Dump();
}

// A double click on Install, and a second request while the pack installs, start one installation:
// the button is disabled by the first click, the second request is refused, and the running
// installation keeps its progress panel and ends as usual.
TEST_F(RemotePacksTest, ADoubleClickInstallsThePackOnce) {
  Serve({Publish("Boats", "boats", "1", 9)});
  OpenStartScene();
  screen().RefreshRemotePacks();
  ASSERT_TRUE(h.StepUntil([&] { return Rows().size() == 1; })) << h.log.Dump();
  // Clearing the log after the refresh lets the exact counts below cover the installation alone.
  h.log.Clear();

  PackListRow* row = RowOf("boats");
  row->installButton->Press();
  EXPECT_FALSE(row->installButton->interactable());
  row->installButton->Press();
  // This call goes round the disabled button and reaches the screen's own guard. Exactly one
  // warning is expected afterwards: a second one would mean that the second press got through as
  // well.
  screen().InstallPack(row->pack);
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "Boats is being installed already"), 1) << h.log.Dump();
  EXPECT_TRUE(screen().progressPanel->activeSelf());
  ASSERT_TRUE(h.StepUntil([&] { return !screen().progressPanel->activeSelf(); })) << h.log.Dump();

  // One written archive means one download, and the single warning of any kind on the next line
  // rules out other complaints from the refused request.
  EXPECT_EQ(h.log.Count(LogLevel::Info, "Pack archive written: "), 1) << h.log.Dump();
  EXPECT_EQ(h.log.Count(LogLevel::Warning), 1) << h.log.Dump();
  EXPECT_EQ(screen().messageEvent->stringReference(), screen().installDoneText) << "the one installation succeeded";
  ASSERT_EQ(screen().installedPacks.packs.size(), 1u);
  EXPECT_EQ(OptionTexts(), std::vector<std::string>{"Boats"});
}

// Opening a pack leaves the start scene, which would end a running installation without a word:
// while an update downloads, Open is greyed out and a load is refused; once it has ended, the
// updated pack opens.
TEST_F(RemotePacksTest, PacksOpenOnlyOnceARunningInstallationHasEnded) {
  InstalledPack cars = MakePack("Cars", "cars", 12);
  StoreInstalled({cars});
  Serve({Publish("Cars", "cars", "2", 8)});
  OpenStartScene();
  EXPECT_TRUE(screen().loadButton->interactable());
  screen().RefreshRemotePacks();
  ASSERT_TRUE(h.StepUntil([&] { return Rows().size() == 1; })) << h.log.Dump();
  h.log.Clear();

  RowOf("cars")->installButton->Press();
  ASSERT_TRUE(screen().progressPanel->activeSelf());
  // Called directly so that the button's state can be checked at once, without stepping a frame in
  // which the download might finish.
  screen().UpdateLoadButton();
  EXPECT_FALSE(screen().loadButton->interactable());
  // A direct call does not pass the greyed button, so the refusal has to come from the load
  // itself.
  screen().LoadSelectedPack();
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "a pack is being installed"), 1) << h.log.Dump();
  EXPECT_FALSE(screen().isLoading);

  ASSERT_TRUE(h.StepUntil([&] { return !screen().progressPanel->activeSelf(); })) << h.log.Dump();
  EXPECT_EQ(SceneManager::activeSceneName(), kStartSceneName) << "the installation was not cut short";
  EXPECT_EQ(screen().installedPacks.packs.at(0).versionText, "2");
  h.Step();
  EXPECT_TRUE(screen().loadButton->interactable());
  ASSERT_TRUE(OpenSelectedPack());
  EXPECT_EQ(SceneManager::activeSceneName(), kPackSceneName);
  // The installed revision had 12 words and the served one has 8, so this shows that the update
  // replaced the pack's database as well as its version text.
  EXPECT_EQ(DataManager::Instance()->words.size(), 8u) << "the served revision's words";
}

TEST_F(RemotePacksTest, AFailedInstallationShowsTheFailureMessageAndChangesNothing) {
  InstalledPack cars = MakePack("Cars", "cars");
  StoreInstalled({cars});
  PackInfo missing;
  missing.name = "Ghost";
  missing.idText = "ghost";  // listed, but the service has no archive for it
  missing.versionText = "1";
  missing.sizeBytes = 1000;
  Serve({missing});
  OpenStartScene();
  // Set before the message appears, because the last step of the test advances 3.1 seconds to see
  // it close.
  screen().messageSeconds = 3.0f;
  screen().RefreshRemotePacks();
  ASSERT_TRUE(h.StepUntil([&] { return Rows().size() == 1; })) << h.log.Dump();

  // Nothing was published for this id, so the list arrives normally and only the archive request
  // fails.
  RowOf("ghost")->installButton->Press();
  ASSERT_TRUE(h.StepUntil([&] { return !screen().progressPanel->activeSelf(); })) << h.log.Dump();
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "could not be installed: {"), 1) << h.log.Dump();
  EXPECT_TRUE(screen().messagePanel->activeSelf());
  EXPECT_EQ(screen().messageEvent->stringReference(), screen().installFailedText);
  h.Step(2);
  EXPECT_EQ(screen().messageEvent->GetComponent<TextLabel>()->text, "The pack could not be installed.");
  // The list stays, and the row offers the installation again.
  EXPECT_TRUE(screen().remoteListPanel->activeSelf());
  EXPECT_TRUE(RowOf("ghost")->installButton->interactable());
  EXPECT_EQ(RowOf("ghost")->stateLabel->GetComponent<TextLabel>()->text,
            start_testing::TableText("en", "state-not-installed"));
  ASSERT_EQ(screen().installedPacks.packs.size(), 1u);
  EXPECT_EQ(OptionTexts(), std::vector<std::string>{"Cars"});
  // The failure leaves no pack folder behind, just as it leaves the stored list and the drop-down
  // with Cars alone.
  EXPECT_FALSE(Directory::Exists(Path::Combine(folders.dataPath(), "pack_Ghost_ghost")));

  h.Advance(3.1);
  EXPECT_FALSE(screen().messagePanel->activeSelf());
}

// An installation whose list of installed packs cannot be saved (the preferences file cannot be
// replaced, as on a full disk) says that it failed, not that it is done.
TEST_F(RemotePacksTest, AnInstallationWhoseRecordCannotBeSavedIsAFailureOnScreen) {
  Serve({Publish("Boats", "boats", "1", 9)});
  OpenStartScene();
  screen().RefreshRemotePacks();
  ASSERT_TRUE(h.StepUntil([&] { return Rows().size() == 1; })) << h.log.Dump();
  // A folder in the place of the preferences file: the rename over it fails.
  const std::string prefsFile = Path::Combine(Application::preferencesPath(), "prefs.json");
  (void)File::Delete(prefsFile);
  // Done only after the list has arrived, so that opening the scene and refreshing still work with
  // ordinary preferences and the first save to fail belongs to the installation.
  ASSERT_TRUE(Directory::CreateDirectory(Path::Combine(prefsFile, "in-the-way")));

  RowOf("boats")->installButton->Press();
  ASSERT_TRUE(h.StepUntil([&] { return !screen().progressPanel->activeSelf(); })) << h.log.Dump();
  EXPECT_TRUE(screen().messagePanel->activeSelf());
  EXPECT_EQ(screen().messageEvent->stringReference(), screen().installFailedText);
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "list of installed packs could not be saved"), 1) << h.log.Dump();
  // Removes the folder with its content, so that a preferences file can be written at this path
  // again.
  ASSERT_TRUE(Directory::Delete(prefsFile, Recursive::Yes));
}

// An archive that arrives damaged, or a pack the disk has no room for, is named as the reason.
TEST_F(RemotePacksTest, ADamagedArchiveSaysSoAndChangesNothing) {
  PackInfo boats = Publish("Boats", "boats", "1", 4);
  // The garbage has to be written after Publish, which creates the real archive at this path. The
  // announced size is set to the same 4000 bytes, so the installation fails on the content and not
  // on a size that does not match.
  testing_servers::WriteFile(serverFolder.path() / "root" / "boats.zip", testing_servers::RandomBytes(4000));
  boats.sizeBytes = 4000;
  Serve({boats});
  OpenStartScene();
  screen().RefreshRemotePacks();
  ASSERT_TRUE(h.StepUntil([&] { return Rows().size() == 1; })) << h.log.Dump();
  RowOf("boats")->installButton->Press();
  ASSERT_TRUE(h.StepUntil([&] { return !screen().progressPanel->activeSelf(); })) << h.log.Dump();
  EXPECT_EQ(screen().messageEvent->stringReference(), screen().damagedText);
  h.Step(2);
  std::ifstream file(std::string(WP_ASSETS_DIR) + "/localization/en/PackManager.json");
  EXPECT_EQ(screen().messageEvent->GetComponent<TextLabel>()->text,
            nlohmann::json::parse(file).at("install-failed-damaged").get<std::string>());
  EXPECT_TRUE(screen().installedPacks.packs.empty());

  struct Case {
    PackInstallResult outcome;
    // Points at the open screen's own text, so the table can only be built after the scene is
    // opened and must not be used once that screen is gone.
    const LocalizedString* text;
  };
  // The system's own wording for a full disk is used because a failed download carries its cause
  // only as text. The same Download error gives noSpaceText when it contains this message, but
  // installFailedText when it ends in "timeout".
  const std::string noSpace = std::error_code(ENOSPC, std::generic_category()).message();
  const std::vector<Case> cases = {
      {PackInstallResult::Failed(PackInstallError::TooLarge, "the archive would expand beyond the free space"),
       &screen().noSpaceText},
      {PackInstallResult::Failed(PackInstallError::Download, "the download failed: " + noSpace), &screen().noSpaceText},
      {PackInstallResult::Failed(PackInstallError::BadPackDatabase, "no pack database"), &screen().damagedText},
      {PackInstallResult::Failed(PackInstallError::Download, "the download failed: timeout"),
       &screen().installFailedText},
      {PackInstallResult::Failed(PackInstallError::MergeFailed, "locked"), &screen().installFailedText},
      {PackInstallResult::Failed(PackInstallError::Stalled, "the download stalled"), &screen().stalledText},
  };
  // These outcomes are handed straight to FailureText without an installation, since a full disk
  // or a locked merge is hard to bring about here.
  for (const Case& c : cases) EXPECT_EQ(screen().FailureText(c.outcome), *c.text) << c.outcome.error;
}

// A service that stops sending half-way: after the stall timeout the installation fails with the
// message that says so, and the part that arrived stays for the next attempt.
TEST_F(RemotePacksTest, AStalledDownloadFailsWithItsMessage) {
  // The ordinary service is started only for its files and settings. The base address is then
  // turned to the stalling server, before the scene opens.
  Serve({Publish("Boats", "boats", "1", 9)});
  const std::string archive = testing_servers::ReadFile(serverFolder.path() / "root" / "boats.zip");
  const std::string list = testing_servers::ReadFile(serverFolder.path() / "root" / "packs.json");
  // The handler captures the archive and the list by reference. Both are declared before the
  // server and so outlive it.
  testing_servers::ScriptedServer stalling(
      [&](const testing_servers::ScriptedRequest& request, testing_servers::ScriptedServer::Connection& out) {
        if (request.path == "/packs") {
          // The file holds an object with the records under "packs", while the client expects a
          // bare array as the answer, so the array is taken out before it is sent.
          const std::string array = nlohmann::json::parse(list).at("packs").dump();
          out.SendHead(testing_servers::StatusHead(200, {{"Content-Length", std::to_string(array.size())}}));
          out.Send(array);
          return;
        }
        // The head promises the whole archive, but only half is sent and the connection then stays
        // open and silent. The client thus meets a stall, not a closed connection, and the 60
        // second wait outlasts the timeout set below.
        out.SendHead(testing_servers::StatusHead(
            200, {{"Content-Length", std::to_string(archive.size())}, {"ETag", "\"boats-1\""}}));
        out.Send(std::string_view(archive).substr(0, archive.size() / 2));
        out.Wait(std::chrono::seconds(60));
      });
  Settings::SetForTests(kBaseAddressSetting, stalling.url(""));
  Settings::SetForTests(kStallTimeoutSetting, "1");
  OpenStartScene();
  screen().RefreshRemotePacks();
  ASSERT_TRUE(h.StepUntil([&] { return Rows().size() == 1; })) << h.log.Dump();

  RowOf("boats")->installButton->Press();
  ASSERT_TRUE(h.StepUntil([&] { return !screen().progressPanel->activeSelf(); })) << h.log.Dump();
  EXPECT_TRUE(screen().messagePanel->activeSelf());
  EXPECT_EQ(screen().messageEvent->stringReference(), screen().stalledText);
  EXPECT_TRUE(screen().installedPacks.packs.empty());
  // Both sides use the same integer division, so an odd size agrees too: of 4001 bytes, 2000 are
  // sent and 2000 expected. The file name is made of the id and the version.
  EXPECT_EQ(fs::file_size(fs::path(folders.dataPath()) / ".wordpacks-spool" / "boats-1.zip.part"), archive.size() / 2);
}

TEST_F(RemotePacksTest, AnUpdateWhoseMergeFailsKeepsTheOldRecordAndTellsTheUser) {
  InstalledPack cars = MakePack("Cars", "cars");
  StoreInstalled({cars});
  // A working database that is not a database: the merge cannot read it.
  const std::string userDatabase =
      Path::Combine(folders.dataPath(), "userdata", "pack_Cars_cars", "database", "pack_Cars_cars_user.db");
  // Garbage in the place of the user's working database makes the merge fail although the download
  // itself succeeds.
  testing_servers::WriteFile(userDatabase, "not a database at all");
  Serve({Publish("Cars", "cars", "2", 8)});
  OpenStartScene();
  screen().RefreshRemotePacks();
  ASSERT_TRUE(h.StepUntil([&] { return Rows().size() == 1; })) << h.log.Dump();

  RowOf("cars")->installButton->Press();
  ASSERT_TRUE(h.StepUntil([&] { return !screen().progressPanel->activeSelf(); })) << h.log.Dump();
  EXPECT_EQ(screen().installedPacks.packs.at(0).versionText, "1");
  EXPECT_TRUE(screen().messagePanel->activeSelf());
  EXPECT_EQ(screen().messageEvent->stringReference(), screen().installFailedText);
  PlayerPrefs::ReloadForTests();
  const auto stored = JsonUtility::FromJson<PackList>(PlayerPrefs::GetString(std::string(kInstalledPacksKey)));
  EXPECT_EQ(stored.packs.at(0).versionText, "1");
  // The user's file is unchanged to the byte: a failed merge neither replaces nor removes it. The
  // record also stays at revision 1, in memory and in the preferences, so the update can be
  // offered again.
  EXPECT_EQ(testing_servers::ReadFile(userDatabase), "not a database at all");
}

// A list that does not come shows why, in plain words, in the list panel instead of rows.
TEST_F(RemotePacksTest, AListThatCannotBeFetchedShowsWhyInTheListPanel) {
  std::ifstream file(std::string(WP_ASSETS_DIR) + "/localization/en/PackManager.json");
  const nlohmann::json english = nlohmann::json::parse(file);
  testing_servers::FaultServer faults;
  struct Case {
    const char* name;
    std::string base, path;  // empty base: the pack service with another credential
    const char* key;
  };
  const std::string closed = "http://127.0.0.1:" + std::to_string(testing_servers::ClosedPort());
  const std::string fault = faults.url("");
  const std::vector<Case> cases = {
      {"refused", "", "/packs", "list-failed-refused"},
      {"unreachable", closed, "/packs", "list-failed-unreachable"},
      {"server error", fault, "/status/500", "list-failed-server"},
      {"not found", fault, "/status/404", "list-failed-other"},
      {"not JSON", fault, "/notjson", "list-failed-invalid"},
      {"not a list", fault, "/object", "list-failed-invalid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Serve writes all the settings anew, so it has to come first in each round and the overrides
    // after it. Otherwise the address and path of one case would carry over or be overwritten.
    Serve({Publish("Boats", "boats", "1", 4)}, "another-credential");
    if (!c.base.empty()) Settings::SetForTests(kBaseAddressSetting, c.base);
    Settings::SetForTests(kListPathSetting, c.path);
    OpenStartScene();
    h.log.Clear();
    screen().RefreshRemotePacks();
    // The loading row is a single live child too, so the count alone would end the wait too early.
    // The key tells the notice from it, and while a removed row is still first among the children
    // the wait goes on.
    ASSERT_TRUE(h.StepUntil([&] {
      return LiveChildren() == 1 && screen().listContent->children()
                                            .front()
                                            ->GetComponentInChildren<TextKeyLabel>(true)
                                            ->stringReference()
                                            .key == c.key;
    })) << h.log.Dump();
    h.Step(2);
    GameObject* row = nullptr;
    for (GameObject* child : screen().listContent->children()) {
      if (!child->destroyPending()) row = child;
    }
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetComponentInChildren<TextLabel>(true)->text, english.at(c.key).get<std::string>());
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(screen().remoteListPanel->activeSelf());
  }
}

TEST_F(RemotePacksTest, AnEmptyListSaysThatNoPackIsOffered) {
  // An empty list is a valid answer and not a failure, so the notice has its own key beside the
  // list-failed ones.
  Serve({});
  OpenStartScene();
  screen().RefreshRemotePacks();
  ASSERT_TRUE(h.StepUntil([&] {
    return LiveChildren() == 1 &&
           screen().listContent->children().back()->GetComponentInChildren<TextKeyLabel>(true)->stringReference().key ==
               std::string("list-empty");
  })) << h.log.Dump();
  EXPECT_TRUE(Rows().empty());
}

TEST_F(RemotePacksTest, ProgressIsTheReceivedShareOfTheAnnouncedSize) {
  OpenStartScene();
  PackInfo pack;
  pack.sizeBytes = 2000;
  struct Case {
    std::int64_t size;
    float bytes;
    float fill;
    const char* text;
  };
  // The share is bytes divided by announced size: 500 of 2000 fills 0.25 and reads 25 %. With 1500
  // of 1000 the bar stops at 1 while the text goes on to 150 %. A size of 0 gives no share, so the
  // bar stays empty and the text shows the amount received, 3.5 × 1024 × 1024 bytes as 3.5 MB.
  for (const Case& c : {Case{2000, 0, 0.0f, "0 %"}, Case{2000, 500, 0.25f, "25 %"},
                        Case{4000, 2000, 0.5f, "50 %"},  // a size larger than the archive stops below 100
                        Case{1000, 1500, 1.0f, "150 %"}, Case{0, 3.5f * 1024 * 1024, 0.0f, "3.5 MB"}}) {
    SCOPED_TRACE(c.text);
    pack.sizeBytes = c.size;
    screen().OnPackDownloadProgress(pack, c.bytes);
    EXPECT_FLOAT_EQ(screen().progressFill->fillAmount(), c.fill);
    EXPECT_EQ(screen().progressText->text, c.text);
  }
}

}  // namespace
