/*
 * Loads the sample scenes by name, steps them frame by frame and checks the log, then works
 * several of them with simulated mouse and keyboard input. The base fixture clears the static
 * scene registry and file browser settings around each test; the mouse fixture adds the registered
 * scenes and helpers that find widgets by object name. Scenes store their rows in database files
 * in the test's data folder, so what one scene inserts is there when another is loaded later in
 * the same test. Input is fed first and handled in the step that follows, which Click runs itself.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "SampleTestSupport.h"
#include "engine/core/Input.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/dbkit/SqliteConnection.h"
#include "engine/filebrowser/FileBrowser.h"
#include "engine/io/Files.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "samples/CryptoSampleScenes.h"
#include "samples/DbCrudByIdPanel.h"
#include "samples/DbImageGallery.h"
#include "samples/DbSampleSupport.h"
#include "samples/DbStatementPanels.h"
#include "samples/EncryptedNotes.h"
#include "samples/SampleScenes.h"

using namespace wp;
using samples_test::SampleTest;

namespace {

class SampleScenesTest : public SampleTest {
 protected:
  void SetUp() override {
    engine::Screen::SetSize(1280, 800);
    engine::SceneManager::ClearRegistry();
    engine::FileBrowser::ResetSettings();
  }
  void TearDown() override {
    engine::SceneManager::ClearRegistry();
    engine::FileBrowser::ResetSettings();
  }
};

TEST_F(SampleScenesTest, EveryNameIsRegisteredAfterTheScenesBeforeIt) {
  // Another scene takes index 0 first, so the samples have to be added behind it; hence the
  // expected count is the number of names plus one.
  ASSERT_EQ(engine::SceneManager::Register("Boot", [] {}), 0);
  RegisterSampleScenes();
  const auto names = SampleSceneNames();
  EXPECT_EQ(engine::SceneManager::sceneCountInBuildSettings(), static_cast<int>(names.size()) + 1);
  // A set drops duplicates, so equal sizes mean that no name occurs twice.
  EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), names.size());
  for (std::string_view name : names) EXPECT_TRUE(engine::SceneManager::IsRegistered(name)) << name;
}

TEST_F(SampleScenesTest, EverySceneBuildsAndStartsWithoutAnError) {
  // The encrypted notes take their pass phrase from this setting; without it a save fails, as a
  // later test shows.
  engine::Settings::SetForTests(samples::EncryptedNoteRow::kPassPhraseSetting, "scene test");
  engine::SceneManager::Register("Boot", [] {});
  RegisterSampleScenes();
  for (std::string_view name : SampleSceneNames()) {
    // Clearing here ties the errors counted below to this scene and not to one loaded before it.
    h.log.Clear();
    h.LoadScene(std::string(name));
    h.Step(3);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), name);
    EXPECT_EQ(h.log.Count(engine::LogLevel::Error), 0) << name << "\n" << h.log.Dump();
    // Run it a second time over the database the first run left.
    h.LoadScene(std::string(name));
    h.Step(3);
    EXPECT_EQ(h.log.Count(engine::LogLevel::Error), 0) << name << " again\n" << h.log.Dump();
  }
}

// The mouse's road through two scenes: click a field, type, click a button, click a row.
class SampleScenesByMouseTest : public SampleScenesTest {
 protected:
  // The base SetUp has to run first: it clears the registry and would otherwise throw away the
  // scenes registered here.
  void SetUp() override {
    SampleScenesTest::SetUp();
    engine::SceneManager::Register("Boot", [] {});
    RegisterSampleScenes();
  }
  void TearDown() override {
    engine::World::Get().Reset();  // while the widgets' listeners still have their owners
    SampleScenesTest::TearDown();
  }
  // A missing object is recorded as a failure under its name, and null is returned. EXPECT is used
  // because a fatal ASSERT cannot stand in a function that returns a value.
  static engine::GameObject* Named(std::string_view name) {
    engine::GameObject* found = engine::World::Get().Find(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  // Press and release are both fed at the centre of the object's rectangle before a single step
  // handles them. The object must therefore be within view, which is why a test with many rows
  // scrolls before it clicks.
  void Click(engine::GameObject* object) {
    ASSERT_NE(object, nullptr);
    engine::Input::FeedMouseMove(object->GetComponent<engine::RectTransform>()->worldRect().center());
    engine::Input::FeedMouseButton(0, true);
    engine::Input::FeedMouseButton(0, false);
    h.Step();
  }
  // The click gives the field the focus before the text is typed. Text already there is kept:
  // typing "!" after a row named "Mia" was selected gives "Mia!".
  void TypeInto(std::string_view field, const std::string& text) {
    Click(Named(field));
    h.Type(text);
  }
  std::string Output() { return Named("Output text")->GetComponent<engine::Text>()->text; }
};

TEST_F(SampleScenesByMouseTest, RowsAreInsertedSelectedAndUpdatedWithClicks) {
  h.LoadScene(std::string(kRecordsScene));
  h.Step();
  TypeInto("Name input", "Mia");
  TypeInto("First number input", "4");
  TypeInto("Second number input", "2");
  Click(Named("Insert three at once button"));
  EXPECT_EQ(Output(),
            "Name: Mia | first: 4 | second: 2\nName: Mia | first: 4 | second: 2\nName: Mia | first: 4 | second: 2\n");

  // This scene reads the table the first one filled, so the three rows inserted by one click
  // appear here.
  h.LoadScene(std::string(kRecordsByIdScene));
  h.Step();
  auto* panel = Named("Records by id canvas")->GetComponent<DbCrudByIdPanel>();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->rowObjects.size(), 3u);
  EXPECT_FALSE(Named("Detail panel")->activeSelf());
  // In the fresh table the identifiers run from 1, so the row at index 1 has identifier 2.
  Click(panel->rowObjects[1].Get());
  EXPECT_EQ(panel->selectedId, 2);
  EXPECT_TRUE(Named("Detail panel")->activeSelf());
  h.Step();  // the rows of before the click are gone

  TypeInto("Name input", "!");
  Click(Named("Update record button"));
  // An update also ends the selection, and -1 stands for no selected row. Another row must be
  // clicked before the next action on one.
  EXPECT_EQ(panel->selectedId, -1);
  ASSERT_EQ(panel->rows.size(), 3u);
  // All three rows had the same name, so one changed and one unchanged row show that the update
  // went by identifier.
  EXPECT_EQ(panel->rows[1]->name, "Mia!");
  EXPECT_EQ(panel->rows[0]->name, "Mia");
  h.Step();

  Click(panel->rowObjects[0].Get());
  Click(Named("Delete by statement button"));
  ASSERT_EQ(panel->rows.size(), 2u);
  // Row 1 was deleted, which leaves identifiers 2 and 3 with 2 in front.
  EXPECT_EQ(panel->rows[0]->id, 2);
}

TEST_F(SampleScenesByMouseTest, RowsPastTheVisibleOnesAreReachedByScrollingAndClicked) {
  h.LoadScene(std::string(kRecordsScene));
  h.Step();
  TypeInto("Name input", "Row");
  for (int i = 0; i < 6; ++i) Click(Named("Insert three at once button"));  // 18 rows
  h.LoadScene(std::string(kRecordsByIdScene));
  h.Step();
  auto* panel = Named("Records by id canvas")->GetComponent<DbCrudByIdPanel>();
  ASSERT_EQ(panel->rowObjects.size(), 18u);
  const engine::ScreenRect view = Named("Row scroll view")->GetComponent<engine::RectTransform>()->worldRect();
  // This pointer is used again after the scrolling, so the test relies on rows being moved and not
  // rebuilt while the wheel turns.
  auto* last = panel->rowObjects.back().Get();
  // Coordinates grow downwards here: a top edge beyond the view's y plus its height lies below the
  // view.
  EXPECT_GT(last->GetComponent<engine::RectTransform>()->worldRect().y, view.y + view.height)
      << "the last row starts below the view";
  engine::Input::FeedMouseMove(view.center());
  // The checks after the loop want the whole last row inside the view, so these 40 turns may
  // neither fall short of it nor carry it out over the top edge.
  for (int i = 0; i < 40; ++i) {
    engine::Input::FeedScroll(-1.0f);
    h.Step();
  }
  const engine::ScreenRect seen = last->GetComponent<engine::RectTransform>()->worldRect();
  EXPECT_GE(seen.y, view.y);
  EXPECT_LE(seen.y + seen.height, view.y + view.height) << "scrolled into view";
  Click(last);
  EXPECT_EQ(panel->selectedId, panel->rows.back()->id);
  EXPECT_TRUE(Named("Detail panel")->activeSelf());
}

TEST_F(SampleScenesByMouseTest, TheStatementButtonsReportWhatTheyDid) {
  h.LoadScene(std::string(kCommandsScene));
  h.Step();
  // The object is looked up anew on each call, so the same lambda reads the text before and after
  // every click.
  const auto status = [] { return engine::World::Get().Find("Status")->GetComponent<engine::Text>()->text; };
  EXPECT_EQ(status(), "");
  // The order counts: the table has to be created first, because the statement buttons work on it.
  // The next test presses the single button without it and gets a failure.
  const struct {
    const char* button;
    std::string_view status;
  } presses[] = {{"Create table button", DbCommandsPanel::kTableCreated},
                 {"Pair button", DbCommandsPanel::kPairCommitted},
                 {"Single button", DbCommandsPanel::kSingleDone},
                 {"Batch button", DbCommandsPanel::kBatchCommitted},
                 {"Last button", DbCommandsPanel::kLastDone}};
  for (const auto& press : presses) {
    Click(Named(press.button));
    EXPECT_EQ(status(), press.status) << press.button;
  }
}

// Each failure that used to reach only the log, made with the screen's own controls: the screen
// says what went wrong, and the sample database read back holds nothing of the failed step.
TEST_F(SampleScenesByMouseTest, AFailedStepIsShownOnTheSampleScreen) {
  // The pass phrase has to be missing from every place it could come from: the overrides are
  // cleared here, then the environment variable is unset and the settings file is pointed at a
  // path that does not exist.
  engine::Settings::ClearOverrides();
  engine::testing::ScopedEnv noPhrase(engine::Settings::EnvironmentName(samples::EncryptedNoteRow::kPassPhraseSetting),
                                      std::nullopt);
  engine::testing::ScopedEnv noFile("WORDPACKS_SETTINGS", dir / "config/none.json");
  const std::string missing = dir / "no such picture.png";
  // One failing action and its traces. Each string in shown has to occur somewhere in the text of
  // the object named by shownIn; a null table skips the look into the database.
  struct Case {
    std::string_view scene;
    std::function<void()> act;
    const char* shownIn;
    std::vector<std::string> shown;
    const char* table;  // of the failed step, empty afterwards
  };
  // The lambdas run only in the loop below, once their scene is loaded, so the names they look up
  // belong to that scene. The first case has no table because the missing table is the failure
  // itself.
  const Case cases[] = {
      {kCommandsScene,
       [&] { Click(Named("Single button")); },
       "Status",
       {std::string(DbCommandsPanel::kFailed), "CreatedRows", std::string(DbCommandsPanel::kCreateFirst)},
       nullptr},
      {kImageGalleryScene,
       [&] {
         TypeInto("Path input", missing);
         Click(Named("Add button"));
       },
       "Status",
       {std::string(DbImageGallery::kMissingFile) + missing},
       "Images"},
      {samples::kEncryptedNotesScene,
       [&] {
         TypeInto("Note input", "milk");
         Click(Named("Save button"));
       },
       "Output text",
       {std::string(samples::DbEncryptedNotesPanel::kSaveFailed),
        engine::Settings::EnvironmentName(samples::EncryptedNoteRow::kPassPhraseSetting)},
       "EncryptedNotes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    h.LoadScene(std::string(c.scene));
    h.Step();
    c.act();
    h.Step();
    const std::string text = Named(c.shownIn)->GetComponent<engine::Text>()->text;
    for (const std::string& part : c.shown) EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
    if (c.table) {
      // A connection of the test's own reads the database file, so the check does not depend on
      // what the scene holds in memory.
      engine::SqliteConnection file;
      const std::string name = c.scene == samples::kEncryptedNotesScene ? std::string(samples::kEncryptedNotesDatabase)
                                                                        : std::string(dbsamples::kSampleDatabase);
      file.Open(dir / ("data/" + name + std::string(engine::DbManager::kFileExtension)), engine::OpenMode::MustExist);
      EXPECT_TRUE(file.QueryRows(std::string("SELECT * FROM ") + c.table).empty()) << c.table;
    }
  }
  // This works because the encrypted notes are the last case and their scene is still loaded; a
  // case added after them would break it.
  EXPECT_NE(Named("Note input")->GetComponent<engine::InputField>()->text(), "") << "the unsaved note stays typed";
}

TEST_F(SampleScenesByMouseTest, TheFileBrowserSceneShowsItsLogAndImportsFromItsButton) {
  h.LoadScene(std::string(kFileBrowserScene));
  h.Step();
  ASSERT_TRUE(engine::FileBrowser::IsOpen()) << "the folder dialog opens at start";
  // The folder dialog has to be answered first, since the browser refuses a second request while
  // one is open.
  ASSERT_TRUE(engine::FileBrowserTestHook::Cancel());
  h.Step(2);
  EXPECT_NE(Output().find("File dialog cancelled\n"), std::string::npos) << Output();

  // The source lies outside the data folder, so the file found there afterwards can only be the
  // copy.
  const std::string picked = dir / "cache/picked.txt";
  ASSERT_TRUE(engine::File::WriteAllText(picked, "picked"));
  Click(Named("Import button"));
  h.Step();
  ASSERT_TRUE(engine::FileBrowser::IsOpen());
  ASSERT_TRUE(engine::FileBrowserTestHook::Choose({picked}));
  h.Step(2);
  EXPECT_EQ(engine::File::ReadAllText(dir / "data/picked.txt"), "picked");
  EXPECT_NE(Output().find("Copied to: " + (dir / "data/picked.txt")), std::string::npos) << Output();
}

}  // namespace
