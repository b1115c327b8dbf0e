// The small interface behaviours: the drop-down scroll sync, the hover label (against a real
// generated pack's text table), the width cap and the scroll sensitivity.

#include <string>
#include <vector>

#include "engine/ui/Builders.h"
#include "screens/learning/DropdownScrollSync.h"
#include "screens/learning/HoverLabel.h"
#include "screens/learning/MaxWidthFitter.h"
#include "screens/learning/ScrollSensitivity.h"
#include "tests/screens/learning/LearningFixture.h"

namespace wp::learning_test {
namespace {

namespace ui = engine::ui;

// Each test works on one scene, registered as "Small", whose builder puts the behaviours on a
// single canvas and stores pointers to them here. The pointers stay null until Open has loaded
// that scene, so a test calls Boot and Open before it touches them.
class SmallBehavioursTest : public LearningTest {
 protected:
  void SetUp() override {
    LearningTest::SetUp();
    engine::SceneManager::Register("Small", [this] {
      engine::Canvas* canvas = ui::MakeCanvas("Small canvas");
      engine::GameObject* c = canvas->gameObject();

      dropdown = ui::MakeDropdown(c, "Choice");
      engine::GameObject* view = engine::GameObject::Create("Viewport", c);
      ui::Rect(view)->Place({0, 0}, {0, 0}, {280, 160});
      engine::GameObject* item = engine::GameObject::Create("Item", view);
      ui::Rect(item)->Place({0, 0}, {0, 0}, {280, 40});
      bar = ui::MakeScrollbar(c, "Bar", engine::Scrollbar::Direction::BottomToTop);
      sync = c->AddComponent<DropdownScrollSync>();
      sync->dropdown = dropdown;
      sync->viewport = ui::Rect(view);
      sync->scrollbar = bar;
      sync->itemRect = ui::Rect(item);

      engine::GameObject* target = engine::GameObject::Create("Hover target", c);
      ui::Rect(target)->Place({0, 0}, {100, 100}, {120, 60});
      hover = target->AddComponent<HoverLabel>();
      hover->textKey = "hoverKey";
      // The label is made with an empty text and each call is counted. A text found on it later
      // was therefore written by the hover behaviour, and the counter tells reuse from a second
      // creation.
      hover->labelPrefab = [this](engine::GameObject* parent) {
        ++labelsMade;
        engine::GameObject* label = engine::GameObject::Create("Hover label", parent);
        ui::MakeLabel(label, "Text", "");
        return label;
      };

      engine::GameObject* wide = engine::GameObject::Create("Wide", c);
      // 3000 is wider than the canvas and than both caps tried below, so any smaller width read
      // later is the fitter's work.
      ui::Rect(wide)->Place({0, 0}, {0, 0}, {3000, 40});
      fitter = wide->AddComponent<MaxWidthFitter>();

      scroll = ui::MakeScrollView(c, "List");
      sensitivity = scroll->gameObject()->AddComponent<ScrollSensitivity>();
    });
  }
  void Open() {
    h.LoadScene("Small");
    h.Step();
  }

  engine::TextDropdown* dropdown = nullptr;
  engine::Scrollbar* bar = nullptr;
  DropdownScrollSync* sync = nullptr;
  HoverLabel* hover = nullptr;
  int labelsMade = 0;
  MaxWidthFitter* fitter = nullptr;
  engine::ScrollRect* scroll = nullptr;
  ScrollSensitivity* sensitivity = nullptr;
};

TEST_F(SmallBehavioursTest, TheSelectedOptionIsScrolledToTheMiddleOfTheVisibleRowsWhereTheListAllows) {
  Boot();
  Open();
  // The expected value is 1 - t / (options - rows), where 1 is the top and t is the selected index
  // less (rows - 1) / 2, clamped to 0..options - rows. With ten options and index 5, t = 5 - 1.5 =
  // 3.5 of the 6 rows that do not fit, which gives about 0.417.
  struct Case {
    int options;
    int selected;
    float expected;
  };
  // 160 / 40 = 4 visible rows.
  const std::vector<Case> cases = {
      {4, 3, 1.0f},
      {3, 2, 1.0f},  // no more options than rows: the top, whatever is selected
      {10, 0, 1.0f},
      {10, 1, 1.0f},  // t clamps to 0
      {10, 5, 1.0f - 3.5f / 6.0f},
      {10, 9, 0.0f},  // t = 7.5 clamps to 6
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.options) + " options, " + std::to_string(c.selected) + " selected");
    dropdown->ClearOptions();
    dropdown->AddOptions(std::vector<std::string>(static_cast<size_t>(c.options), "option"));
    dropdown->SetValue(c.selected);
    // No case expects 0.5, so a bar that was never moved cannot pass for a scrolled one.
    bar->SetValue(0.5f);
    sync->ScheduleScroll();
    EXPECT_FLOAT_EQ(bar->value(), 0.5f) << "one frame later";
    h.Step();
    EXPECT_FLOAT_EQ(bar->value(), c.expected);
  }
  // A row without height leaves the bar as it is.
  sync->itemRect->sizeDelta = {280, 0};
  // The drop-down still has ten options with the last one selected, for which a normal scroll
  // would write 0. Row height divides the viewport height to count the rows, so a height of 0 has
  // no usable count.
  bar->SetValue(0.25f);
  sync->ScrollToSelected();
  EXPECT_FLOAT_EQ(bar->value(), 0.25f);
}

TEST_F(SmallBehavioursTest, TheHoverLabelWaitsForTheDataAndIsMadeOnceWithItsText) {
  Boot();
  Open();
  // No pack is installed yet. The early call must leave no half-made label behind, because the
  // same component has to make it once the data are there.
  hover->ShowLabel();
  EXPECT_EQ(labelsMade, 0);
  EXPECT_FALSE(hover->labelInstance);

  testdata::PackSpec spec = PlainSpec({"a"}, 1);
  spec.texts.push_back({"hoverKey", "Press to listen"});
  pack = testdata::GeneratePack(folders.dataPath(), spec);
  PackPaths::Instance()->activePackFolder = pack.folderName;
  data().InstallDatabase(pack.databasePath);
  ASSERT_TRUE(data().IsReady());

  hover->OnPointerEnter({});
  ASSERT_EQ(labelsMade, 1);
  engine::GameObject* label = hover->labelInstance.Get();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->parent(), hover->gameObject());
  EXPECT_EQ(label->GetComponentInChildren<engine::TextLabel>(true)->text, "Press to listen");
  // The label sits kLift above the target in world coordinates, with x unchanged.
  const engine::Vector3 lifted = hover->gameObject()->position() + engine::Vector3{0, HoverLabel::kLift, 0};
  EXPECT_FLOAT_EQ(label->position().y, lifted.y);
  EXPECT_FLOAT_EQ(label->position().x, lifted.x);

  hover->OnPointerExit({});
  EXPECT_FALSE(label->activeSelf());
  // Shown again, not made again, and its text is not looked up again.
  label->GetComponentInChildren<engine::TextLabel>(true)->text = "kept";
  hover->OnPointerEnter({});
  EXPECT_EQ(labelsMade, 1);
  EXPECT_TRUE(label->activeSelf());
  EXPECT_EQ(label->GetComponentInChildren<engine::TextLabel>(true)->text, "kept");
}

TEST_F(SmallBehavioursTest, TheWidthIsCappedByTheCanvasAndByTheMaximum) {
  Boot();
  Open();
  // The canvas is 1280 units wide: narrower than the default cap.
  EXPECT_FLOAT_EQ(fitter->rectTransform->rect().width, 1280.0f);
  // Assigning the maximum does not resize anything by itself; the next frame applies it. The
  // smallest limit wins: of 3000, 1280 and 600 it is 600.
  fitter->maxWidth = 600;
  h.Step();
  EXPECT_FLOAT_EQ(fitter->rectTransform->rect().width, 600.0f);
}

TEST_F(SmallBehavioursTest, TheScrollSensitivityIsWrittenAndKept) {
  Boot();
  Open();
  EXPECT_FLOAT_EQ(scroll->scrollSensitivity, 5.0f);
  scroll->scrollSensitivity = 1.0f;
  // The component writes its own value over the scroll view's, so the 1 set directly is gone after
  // a frame. A lasting change has to be made on the component.
  sensitivity->sensitivity = 12.0f;
  h.Step();
  EXPECT_FLOAT_EQ(scroll->scrollSensitivity, 12.0f);
}

}  // namespace
}  // namespace wp::learning_test
