// The widget kit on a generated pack that gives every pack text its own text: the segmented
// control (one segment on, by pointer and keyboard, each showing its key's text) and the pop-up
// (modal: its backdrop takes the clicks meant for what lies below, and the keyboard stays inside).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/data/DataManager.h"
#include "content/data/PackPaths.h"
#include "content/root/RootBuilder.h"
#include "engine/core/EventSystem.h"
#include "engine/core/Input.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/KeyboardNavigation.h"
#include "screens/kit/Kit.h"
#include "tests/support/content/PackGenerator.h"
#include "tests/support/content/ScratchFolders.h"
#include "tests/support/engine/core/Harness.h"

namespace wp {
namespace {

using engine::GameObject;
using engine::Vector2;

// The scene builders registered in SetUp fill most of these members, so the pointers, the control
// and the pop-up can be used only once the "Kit" scene has loaded.
class KitTest : public ::testing::Test {
 protected:
  // The order matters: "Boot" builds the persistent root, then the pack is generated and
  // installed, and only then is "Kit" loaded, because its builder calls PackText while it makes
  // the controls.
  void SetUp() override {
    engine::Screen::SetSize(1280, 800);
    // Registration goes through static calls, and the "Kit" builder captures this fixture, so no
    // builder of an earlier test may remain.
    engine::SceneManager::ClearRegistry();
    engine::SceneManager::Register("Boot", [] { BuildPersistentRoot(); });
    engine::SceneManager::Register("Kit", [this] {
      canvas = engine::ui::MakeCanvas("Canvas")->gameObject();
      control = kit::MakeSegmentedControl(canvas, "Modes",
                                          {{"Video", PackText("modeVideo"), 140},
                                           {"Spelling", PackText("modeSpelling"), 160},
                                           {"Picture", PackText("modePicture"), 140}});
      kit::Fix(control.row, {40, 40}, {600, 44});
      // The listeners are added after the control is made, so switching the first segment on
      // during construction is not recorded. The tests can then count changes from zero.
      for (engine::Toggle* segment : control.segments) {
        segment->onValueChanged.AddListener([this, segment](bool on) { changes.push_back({segment, on}); });
      }
      below = engine::ui::MakeButton(canvas, "Below", "");
      kit::Fix(below->gameObject(), {40, 300}, {200, 44});
      below->onClick.AddListener([this] { ++belowClicks; });
      popup = kit::MakePopup(canvas, "Pop-up", {400, 200}, PackText("filtersTitle"));
      inside = kit::MakeButton(popup.card, "Inside", PackText("doneButton"), kit::ButtonStyle::Quiet);
      kit::Fix(inside->gameObject(), {40, 100}, {200, 44});
      // The pop-up starts hidden so that a test can first reach the controls beneath it. The modal
      // test switches the layer on itself.
      popup.layer->SetActive(false);
    });
    h.LoadScene("Boot");
    testdata::PackSpec spec;
    spec.textForEveryKey = true;
    const testdata::GeneratedPack pack = testdata::GeneratePack(folders.dataPath(), spec);
    PackPaths::Instance()->activePackFolder = pack.folderName;
    DataManager::Instance()->InstallDatabase(pack.databasePath);
    // A fatal failure here leaves SetUp, and GoogleTest then skips the test body, so no test runs
    // on controls that were never built.
    ASSERT_TRUE(DataManager::Instance()->IsReady());
    h.LoadScene("Kit");
    h.Step(2);
  }
  // The click is fed as pointer input at the centre of the component's rectangle instead of
  // calling its listener, so whatever lies on top there receives it. Press and release are both
  // queued before the one step.
  void Click(engine::Component* c) {
    engine::Input::FeedMouseMove(c->GetComponent<engine::RectTransform>()->worldRect().center());
    engine::Input::FeedMouseButton(0, true);
    engine::Input::FeedMouseButton(0, false);
    h.Step();
  }
  // One value per segment in order, so comparing the whole vector checks the segment that is on
  // and also that the others are off.
  std::vector<bool> On() const {
    std::vector<bool> on;
    for (const engine::Toggle* s : control.segments) on.push_back(s->isOn());
    return on;
  }
  static std::string LabelOf(const engine::Component* c) {
    return c->gameObject()->GetComponentInChildren<engine::TextLabel>(true)->text;
  }

  testdata::ScratchFolders folders;
  engine::testkit::Harness h;
  GameObject* canvas = nullptr;
  kit::SegmentedControl control;
  engine::Button* below = nullptr;
  kit::Popup popup;
  engine::Button* inside = nullptr;
  int belowClicks = 0;
  std::vector<std::pair<engine::Toggle*, bool>> changes;
};

TEST_F(KitTest, ASegmentedControlKeepsExactlyOneSegmentOn) {
  EXPECT_EQ(On(), (std::vector<bool>{true, false, false})) << "the first is on at first";
  EXPECT_EQ(LabelOf(control.segments[0]), testdata::GeneratedPackText("modeVideo"));
  EXPECT_EQ(LabelOf(control.segments[1]), testdata::GeneratedPackText("modeSpelling"));
  EXPECT_EQ(LabelOf(control.segments[2]), testdata::GeneratedPackText("modePicture"));
  // Side by side, in the order given.
  const float x0 = control.segments[0]->GetComponent<engine::RectTransform>()->worldRect().xMax();
  // Comparing the right edge of the first with the left edge of the second demands a gap between
  // them, not just the right order.
  const float x1 = control.segments[1]->GetComponent<engine::RectTransform>()->worldRect().x;
  EXPECT_LT(x0, x1);

  Click(control.segments[2]);
  EXPECT_EQ(On(), (std::vector<bool>{false, false, true}));
  // Going from the first segment to the third turns segment 0 off and segment 2 on. Segment 1 was
  // off and stays off, so it reports nothing and the count is two.
  ASSERT_EQ(changes.size(), 2u) << "one off, one on";
  Click(control.segments[2]);
  EXPECT_EQ(On(), (std::vector<bool>{false, false, true})) << "the segment that is on stays on";
  EXPECT_EQ(changes.size(), 2u);

  // The keyboard: Space on a focused segment switches to it.
  engine::KeyboardNavigation::Focus(control.segments[1]);
  h.Press(engine::KeyCode::Space);
  EXPECT_EQ(On(), (std::vector<bool>{false, true, false}));
}

TEST_F(KitTest, APopUpTakesTheClicksAndTheKeyboardFromWhatLiesBelow) {
  // This first click proves that the button can be reached at that spot; otherwise an unchanged
  // count under the pop-up would prove nothing.
  Click(below);
  ASSERT_EQ(belowClicks, 1);
  popup.layer->SetActive(true);
  h.Step();
  EXPECT_EQ(popup.title->text, testdata::GeneratedPackText("filtersTitle"));
  EXPECT_EQ(LabelOf(inside), testdata::GeneratedPackText("doneButton"));
  Click(below);
  // A segment is tried as well as the button, since a toggle changes state by itself and would
  // show a click that got through even without a listener.
  Click(control.segments[1]);
  EXPECT_EQ(belowClicks, 1) << "the backdrop took the click";
  EXPECT_EQ(On(), (std::vector<bool>{true, false, false}));
  // Tab moves the focus among the pop-up's controls only.
  for (int i = 0; i < 4; ++i) {
    // The card was given one button, so each Tab, the first included, has to land on it. Repeating
    // the press catches a focus that enters the pop-up and then leaves it.
    h.Press(engine::KeyCode::Tab);
    GameObject* focused = engine::EventSystem::current().currentSelectedGameObject();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused, inside->gameObject());
  }
}

}  // namespace
}  // namespace wp
