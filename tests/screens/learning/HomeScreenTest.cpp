// The home page of the pack scene against a real generated pack: the two pictures at the pack
// root, the typed-key hint, the two panels and the way back to the start scene.

#include <string>
#include <vector>

#include "content/root/SceneNames.h"
#include "engine/dbkit/DbManager.h"
#include "tests/screens/learning/LearningFixture.h"

namespace wp::learning_test {
namespace {

using engine::LogLevel;

class HomeScreenTest : public LearningTest {
 protected:
  void SetUp() override {
    LearningTest::SetUp();
    // The start scene is reduced to one marker object, enough for the close test to see that the
    // scene was built.
    engine::SceneManager::Register(std::string(kStartSceneName), [] { engine::GameObject::Create("Start marker"); });
  }
  // Chooses which pictures exist at the pack root, the one thing in which these packs differ. The
  // picture size of 16 is the width that the first test expects of both textures.
  testdata::PackSpec Spec(std::vector<std::string> rootPictures) {
    testdata::PackSpec spec = PlainSpec({"a", "b"}, 4);
    spec.rootPictures = std::move(rootPictures);
    spec.pictureSize = 16;
    return spec;
  }
  void OpenHome() {
    screens.tabs[PackScreens::kHomeTab]->SetIsOn(true);
    h.Step();
  }
  // Looks the screen up on each call, because building the pack scene replaces screens; a
  // reference kept across a reload would belong to the old scene.
  HomeScreen& home() { return *screens.home.home; }
};

TEST_F(HomeScreenTest, BothPackPicturesShowAndTheSecondRootIsShownWhateverItsState) {
  // The second root is built hidden: the home screen's start shows it.
  engine::SceneManager::Register("Pack", [this] {
    // Registered before LoadPackScene, so that this builder is the one that runs. Hiding the root
    // here, right after the build, comes before the step in which the screen starts.
    screens = BuildPackScreens();
    screens.home.home->secondPictureRoot->SetActive(false);
  });
  LoadPackScene(Spec({"home.png", "home2.png"}), Page::Home);
  EXPECT_TRUE(home().firstPictureFrame->gameObject()->activeSelf());
  ASSERT_NE(home().firstPicture->sprite, nullptr);
  ASSERT_NE(home().secondPicture->sprite, nullptr);
  EXPECT_EQ(home().firstPicture->sprite->texture()->width(), 16);
  EXPECT_EQ(home().secondPicture->sprite->texture()->width(), 16);
  EXPECT_TRUE(home().secondPictureRoot->activeSelf());
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "Home screen"), 0) << h.log.Dump();
}

TEST_F(HomeScreenTest, MissingPicturesHideTheirFrameAndRootWithoutAMessage) {
  struct Case {
    std::vector<std::string> files;
    bool firstShown;
  };
  // No files must hide both places, while home.png alone shows the first frame and still hides the
  // second root. The scene is loaded afresh for each case.
  for (const Case& c : {Case{{}, false}, Case{{"home.png"}, true}}) {
    SCOPED_TRACE(c.files.size());
    LoadPackScene(Spec(c.files));
    OpenHome();
    EXPECT_EQ(home().firstPictureFrame->gameObject()->activeSelf(), c.firstShown);
    EXPECT_FALSE(home().secondPictureRoot->activeSelf());
    EXPECT_EQ(h.log.Count(LogLevel::Warning, "Home screen"), 0) << h.log.Dump();
    EXPECT_EQ(h.log.Count(LogLevel::Error, "Home screen"), 0);
  }
}

TEST_F(HomeScreenTest, ALetterHidesTheHintAndOpensTheLookupWithAWordOfThatLetter) {
  LoadPackScene(Spec({"home.png"}));
  OpenHome();
  EXPECT_TRUE(home().typedKeyHint->activeSelf());
  h.Type("b");
  EXPECT_FALSE(home().typedKeyHint->activeSelf());
  EXPECT_TRUE(screens.tabs[PackScreens::kLookupTab]->isOn());
  EXPECT_FALSE(screens.pages[PackScreens::kHomeTab]->activeSelf());
  ASSERT_NE(screens.lookup->currentEntry, nullptr);
  EXPECT_EQ(screens.lookup->currentEntry->text->front(), 'b');
  EXPECT_EQ(screens.lookup->wordLabel->text, *screens.lookup->currentEntry->text);

  // Letters typed on the lookup page reach the lookup only.
  home().typedKeyHint->SetActive(true);
  // The hint was switched on by hand although the home page is hidden. A home screen that still
  // listened would hide it again, so its staying active shows that the letter went past it.
  h.Type("a");
  EXPECT_TRUE(home().typedKeyHint->activeSelf());
  EXPECT_EQ(screens.lookup->currentEntry->text->front(), 'a');

  // Back home, a letter leads to the lookup again.
  screens.tabs[PackScreens::kHomeTab]->SetIsOn(true);
  h.Step();
  h.Type("b");
  EXPECT_TRUE(screens.pages[PackScreens::kLookupTab]->activeSelf());
  EXPECT_EQ(screens.lookup->currentEntry->text->front(), 'b');
}

TEST_F(HomeScreenTest, ThePanelSwitchAndBackMoveBetweenTheTwoPanels) {
  LoadPackScene(Spec({"home.png", "home2.png"}));
  OpenHome();
  // Both panels are checked after every action, since showing one without hiding the other would
  // also be wrong.
  engine::GameObject* first = home().firstPanel.Get();
  engine::GameObject* second = home().secondPanel.Get();
  EXPECT_TRUE(first->activeSelf());
  EXPECT_FALSE(second->activeSelf());
  home().panelSwitch->SetIsOn(true);
  EXPECT_FALSE(first->activeSelf());
  EXPECT_TRUE(second->activeSelf());
  home().SetSecondPanel(true);  // the same value again changes nothing
  EXPECT_FALSE(first->activeSelf());
  EXPECT_TRUE(second->activeSelf());
  screens.home.secondPanelBackButton->Press();
  // The back button must turn the switch itself off, not just swap the panels. If the switch
  // stayed on, setting it on again would be no change and the second panel could not be reopened
  // that way.
  EXPECT_FALSE(home().panelSwitch->isOn());
  EXPECT_TRUE(first->activeSelf());
  EXPECT_FALSE(second->activeSelf());
}

TEST_F(HomeScreenTest, CloseClosesThePackDatabaseAndReturnsToTheStartScene) {
  LoadPackScene(Spec({"home.png"}));
  OpenHome();
  // The pointer is taken before closing and read again after the scene has changed, so the manager
  // has to outlive the pack scene; closing ends its connection, not the object.
  engine::DbManager* db = data().dbManager.Get();
  ASSERT_NE(db, nullptr);
  ASSERT_TRUE(db->IsOpen());
  screens.home.closeButton->Press();
  h.Step(2);
  EXPECT_FALSE(db->IsOpen());
  EXPECT_EQ(engine::SceneManager::activeSceneName(), kStartSceneName);
  EXPECT_NE(engine::World::Get().Find("Start marker"), nullptr);
  // The canvas of the pack scene must be gone too, which shows that the start scene replaced it
  // and was not added beside it.
  EXPECT_EQ(engine::World::Get().Find("Pack canvas"), nullptr);
}

}  // namespace
}  // namespace wp::learning_test
