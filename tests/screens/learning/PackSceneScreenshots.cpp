// Offscreen pictures of the pack scene in its main states, written under the build folder for a
// person to look at: a word with its picture, the spelling, a video frame, the stage after stop,
// the suggestions, the
// filter panel, the exercise, the word browser by letter and by category, the item groups and the
// home page.

#include <filesystem>
#include <string>

#include "engine/core/EventSystem.h"
#include "engine/render/Run.h"
#include "tests/screens/learning/LearningFixture.h"
#include "tests/support/content/DemoManifest.h"

namespace wp::learning_test {
namespace {

// The fixture loads one generated pack before each test, so every test starts from a freshly
// loaded scene, brings it into one state and ends in Shoot. Apart from Shoot's two checks the
// tests assert nothing about the scene; whether a picture looks right is left to the person
// viewing it.
class PackSceneScreenshots : public LearningTest {
 protected:
  // The base SetUp runs first, and the spec must be complete before LoadPackScene, which receives
  // it whole. Creating the folder here lets Shoot write without checking, and an existing folder
  // is no error.
  void SetUp() override {
    LearningTest::SetUp();
    std::filesystem::create_directories(WP_SCREENSHOT_DIR);
    testdata::PackSpec spec;
    spec.pictureSize = 48;
    spec.mediaItemsPerWord = 2;
    spec.videoSource = Fixture("clip_mpeg4.mp4");
    // The demo pack's own texts, so that every label shows in the pack's one language.
    testdata::UseManifestTexts(spec, testdata::ManifestTexts(testdata::DemoManifestPath(WP_ASSETS_DIR)));
    spec.rootPictures = {"home.png", "home2.png", "list.png"};
    LoadPackScene(spec);
  }
  // Steps once so that the last input reaches the scene, then renders at 1280 by 800. The render
  // is asserted before the size is read because file_size throws on a missing file. More than 1000
  // bytes shows only that an image was written, not that it is the right one. A name used twice
  // overwrites the earlier picture.
  void Shoot(const std::string& name) {
    h.Step();
    const std::string path = std::string(WP_SCREENSHOT_DIR) + "/" + name + ".png";
    ASSERT_TRUE(engine::Offscreen::RenderScreenshot(1280, 800, path)) << h.log.Dump();
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
  }
};

TEST_F(PackSceneScreenshots, WordWithItsPicture) {
  screens.modeToggles[3]->SetIsOn(true);
  h.Type("c");
  Shoot("word_picture");
}

TEST_F(PackSceneScreenshots, Spelling) {
  screens.modeToggles[2]->SetIsOn(true);
  h.Type("s");
  // Lets the spelling run on for 1.4 seconds, so the picture shows it under way and not at its
  // start.
  h.Advance(1.4);
  Shoot("spelling");
}

TEST_F(PackSceneScreenshots, VideoFrame) {
  h.Type("a");
  h.StepUntil([&] { return screens.stageVideo->isShown(); });
  // The extra steps let playback move on from the moment the panel is first shown.
  h.Step(10);
  Shoot("video");
}

TEST_F(PackSceneScreenshots, StageAfterStop) {
  h.Type("a");
  h.StepUntil([&] { return screens.stageVideo->isShown(); });
  // The button is found by its object's name, so "Stop" here has to match the name used in the
  // scene.
  for (engine::Button* button : screens.canvas->gameObject()->GetComponentsInChildren<engine::Button>()) {
    if (button->gameObject()->name() == "Stop") button->Press();
  }
  Shoot("stage_after_stop");
}

TEST_F(PackSceneScreenshots, SuggestionsOpen) {
  h.Type("b");
  // The field is selected before its text is set, as it would be for someone typing into it; the
  // word for b stays on the stage behind the list.
  engine::EventSystem::current().SetSelectedGameObject(screens.lookup->inputField->gameObject());
  screens.lookup->inputField->SetText("c");
  Shoot("suggestions");
}

TEST_F(PackSceneScreenshots, FilterPanelOpen) {
  h.Type("d");
  screens.filterButton->Press();
  h.Step();
  screens.letterFilterSwitch->SetIsOn(true);
  // One letter is switched off after the filter itself is on, so the panel shows both toggle
  // states.
  screens.filter->letterToggles[2]->SetIsOn(false);
  Shoot("filters");
}

TEST_F(PackSceneScreenshots, MessageForALetterWithoutWords) {
  // A word is on the stage first, so the picture shows what the message does to a stage already in
  // use.
  h.Type("a");
  h.Type("z");
  Shoot("message");
}

TEST_F(PackSceneScreenshots, RelatedItems) {
  h.Type("e");
  screens.lookup->OpenMediaItemPager();
  h.StepUntil([&] { return screens.pager->videoPanel->isShown(); });
  Shoot("related_items");
}

TEST_F(PackSceneScreenshots, MissingLetterExercise) {
  h.Type("c");
  screens.practiseButton->Press();
  h.Step();
  // These are the exercise's own mode toggles, not the stage's toggles of the same name. The word
  // is copied after the mode is set, and its first two letters are then typed as the answer.
  screens.exercise.modeToggles[2]->SetIsOn(true);
  const std::string word = screens.exercise.exercise->word;
  h.Type(word.substr(0, 2));
  Shoot("exercise");
}

TEST_F(PackSceneScreenshots, WordBrowserByLetter) {
  screens.tabs[PackScreens::kBrowseTab]->SetIsOn(true);
  h.Step();
  screens.words.browser->choiceContainer->children()[2]->GetComponent<ChoiceTile>()->toggle->SetIsOn(true);
  h.StepUntil([&] { return screens.words.video->isShown(); });
  h.Step(5);
  Shoot("browse_letters");
}

TEST_F(PackSceneScreenshots, WordBrowserByCategory) {
  screens.tabs[PackScreens::kBrowseTab]->SetIsOn(true);
  h.Step();
  screens.words.categoryModeToggle->SetIsOn(true);
  h.Step();
  // The tile is fetched after the switch to categories and a step, so it comes from the category
  // list and not from the letter list.
  auto* tile = screens.words.browser->choiceContainer->children()[1]->GetComponent<ChoiceTile>();
  tile->toggle->SetIsOn(true);
  h.StepUntil([&] { return screens.words.video->isShown(); });
  // Hovering comes after the wait for the video, so the tile is pictured both chosen and under the
  // pointer.
  tile->OnPointerEnter({});
  h.Step(5);
  Shoot("browse_categories");
}

TEST_F(PackSceneScreenshots, ItemGroups) {
  screens.tabs[PackScreens::kGroupsTab]->SetIsOn(true);
  h.Step();
  screens.groups.browser->GroupButton(0)->Press();
  // Next needs a chosen group, so it follows the group button; the wait is then for the item moved
  // to.
  screens.groups.nextButton->Press();
  h.StepUntil([&] { return screens.groups.detail->videoPanel->isShown(); });
  h.Step(5);
  Shoot("item_groups");
}

TEST_F(PackSceneScreenshots, ItemGroupsBeforeAChoice) {
  screens.tabs[PackScreens::kGroupsTab]->SetIsOn(true);
  h.Step();
  Shoot("item_groups_start");
}

TEST_F(PackSceneScreenshots, Home) {
  screens.tabs[PackScreens::kHomeTab]->SetIsOn(true);
  h.Step();
  Shoot("home");
}

TEST_F(PackSceneScreenshots, HomeSecondPanel) {
  screens.tabs[PackScreens::kHomeTab]->SetIsOn(true);
  h.Step();
  screens.home.home->panelSwitch->SetIsOn(true);
  Shoot("home_second");
}

// Each media mode after the word changed (a picture shown before, so a stale one would show).
TEST_F(PackSceneScreenshots, EachMediaModeAfterAWordChange) {
  const char* names[] = {"mode_video", "mode_second_video", "mode_spelling", "mode_picture"};
  for (int mode = 0; mode < 4; ++mode) {
    SCOPED_TRACE(names[mode]);
    screens.modeToggles[3]->SetIsOn(true);
    h.Type("c");
    screens.modeToggles[static_cast<size_t>(mode)]->SetIsOn(true);
    h.Type("b");
    // The index picks both toggle and file name. Modes 0 and 1 wait for a video panel, mode 2
    // needs time for the spelling, and mode 3, the picture, is shot at once.
    if (mode < 2) {
      h.StepUntil([&] { return screens.stageVideo->isShown(); });
      h.Step(5);
    } else if (mode == 2) {
      h.Advance(1.4);
    }
    Shoot(names[mode]);
  }
}

TEST_F(PackSceneScreenshots, ExerciseSolvedOffersAnotherWord) {
  h.Type("d");
  screens.practiseButton->Press();
  h.Step();
  for (int i = 0; i < 3; ++i) h.Type("Z");
  Shoot("exercise_solved");
}

TEST_F(PackSceneScreenshots, ExerciseAfterAWrongLetter) {
  h.Type("d");
  screens.practiseButton->Press();
  h.Step();
  h.Type("Z");
  Shoot("exercise_wrong");
  // The right letter follows the wrong one in the same exercise, so the second picture also shows
  // how the scene recovers from the mistake.
  h.Type("D");
  Shoot("exercise_right");
}

TEST_F(PackSceneScreenshots, HomeAfterALetter) {
  screens.tabs[PackScreens::kHomeTab]->SetIsOn(true);
  h.Step();
  h.Type("e");
  Shoot("home_after_letter");
}

TEST_F(PackSceneScreenshots, FilterInForceAndALetterItHides) {
  screens.filterButton->Press();
  h.Step();
  screens.letterFilterSwitch->SetIsOn(true);
  // Clearing all letters and switching one back on leaves a single letter allowed, so the b typed
  // after the panel closes is one the filter hides.
  screens.filter->SetAllLetters(false);
  screens.filter->letterToggles[0]->SetIsOn(true);
  screens.filterCloseButton->Press();
  h.Step();
  h.Type("b");
  Shoot("filter_in_force");
}

}  // namespace
}  // namespace wp::learning_test
