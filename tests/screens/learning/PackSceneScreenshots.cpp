// Offscreen pictures of the pack scene in its main states, written under the build folder for a
// person to look at: a word with its picture, the spelling, a video frame, the suggestions and the
// filter panel.

#include <filesystem>
#include <string>

#include "engine/core/EventSystem.h"
#include "engine/render/Run.h"
#include "tests/screens/learning/LearningFixture.h"

namespace wp::learning_test {
namespace {

class PackSceneScreenshots : public LearningTest {
 protected:
  void SetUp() override {
    LearningTest::SetUp();
    std::filesystem::create_directories(WP_SCREENSHOT_DIR);
    testdata::PackSpec spec;
    spec.pictureSize = 48;
    spec.mediaItemsPerWord = 2;
    spec.videoSource = Fixture("clip_mpeg4.mp4");
    spec.texts.push_back({WordLookupScreen::kNoWordKey, "No word begins with this letter"});
    LoadPackScene(spec);
  }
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
  h.Advance(1.4);
  Shoot("spelling");
}

TEST_F(PackSceneScreenshots, VideoFrame) {
  h.Type("a");
  StepUntil([&] { return screens.stageVideo->isShown(); });
  h.Step(10);
  Shoot("video");
}

TEST_F(PackSceneScreenshots, SuggestionsOpen) {
  h.Type("b");
  engine::EventSystem::current().SetSelectedGameObject(screens.lookup->inputField->gameObject());
  screens.lookup->inputField->SetText("c");
  Shoot("suggestions");
}

TEST_F(PackSceneScreenshots, FilterPanelOpen) {
  h.Type("d");
  screens.filterButton->Press();
  h.Step();
  screens.letterFilterSwitch->SetIsOn(true);
  screens.filter->letterToggles[2]->SetIsOn(false);
  Shoot("filters");
}

TEST_F(PackSceneScreenshots, MessageForALetterWithoutWords) {
  h.Type("a");
  h.Type("z");
  Shoot("message");
}

TEST_F(PackSceneScreenshots, RelatedItems) {
  h.Type("e");
  screens.lookup->OpenMediaItemPager();
  StepUntil([&] { return screens.pager->videoPanel->isShown(); });
  Shoot("related_items");
}

}  // namespace
}  // namespace wp::learning_test
