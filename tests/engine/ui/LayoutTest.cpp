/*
 * Expected rectangles are worked out by hand and compared with what anchors, groups, fitters and
 * scroll views produce. Many tests start from one 400 x 200 box at (100, 50), so the numbers
 * include that offset. Layout is run either at once through LayoutRebuilder::ForceRebuild or by
 * stepping the harness, which also covers work spread over frames, such as destroyed rows. The
 * last fixture counts layout runs, to show that a change triggers layout and that an unchanged
 * screen does not.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/Layout.h"

using namespace engine;

namespace {

// Each side is checked on its own with float tolerance, so one failure reports every side that is
// off.
void ExpectRect(const ScreenRect& r, float x, float y, float w, float h) {
  EXPECT_FLOAT_EQ(r.x, x);
  EXPECT_FLOAT_EQ(r.y, y);
  EXPECT_FLOAT_EQ(r.width, w);
  EXPECT_FLOAT_EQ(r.height, h);
}

class LayoutTest : public UiFixture {
 protected:
  // A 400 x 200 box at (100, 50) of the window.
  RectTransform* Box(GameObject* parent = nullptr) {
    auto* go = GameObject::Create("box", parent ? parent : root());
    auto* rt = ui::Rect(go);
    rt->Place({0, 0}, {100, 50}, {400, 200});
    return rt;
  }
  // Callers pass -1 as the width of a child that states no preference, and a group may then still
  // stretch it.
  RectTransform* Child(RectTransform* parent, float prefW, float prefH) {
    auto* go = GameObject::Create("child", parent->gameObject());
    auto* e = go->AddComponent<LayoutElement>();
    e->preferredWidth = prefW;
    e->preferredHeight = prefH;
    return ui::Rect(go);
  }
};

// The position is the pivot's offset from the anchors, and the size is added to the span between
// them. The expected rectangle is in window pixels, with y growing downwards.
struct RectCase {
  const char* name;
  Vector2 anchorMin, anchorMax, pivot, position, size;
  ScreenRect expected;
};

TEST_F(LayoutTest, AnchorsAndPivotsPlaceTheRectangleInsideItsParent) {
  // For the bottom-right row, the anchor is the box's corner (500, 250), the offset puts the pivot
  // at (490, 230), and a 30 x 40 rectangle ending there starts at (460, 190). For the stretched
  // row, the size is 400 - 20 by 200 - 10, centred in the box.
  const RectCase cases[] = {
      {"top-left point", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {30, 40}, {110, 70, 30, 40}},
      {"bottom-right point, pivot at its corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {30, 40}, {460, 190, 30, 40}},
      {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {250, 125, 100, 50}},
      {"stretched with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, {110, 55, 380, 190}},
      {"stretched across, pivot on the left", {0, 0.5f}, {1, 0.5f}, {0, 0.5f}, {0, 5}, {0, 30}, {100, 140, 400, 30}},
      {"bottom edge, pivot top", {0, 1}, {1, 1}, {0.5f, 0}, {0, -40}, {-100, 40}, {150, 210, 300, 40}},
  };
  RectTransform* box = Box();
  for (const RectCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto* rt = ui::Rect(GameObject::Create(c.name, box->gameObject()));
    rt->anchorMin = c.anchorMin;
    rt->anchorMax = c.anchorMax;
    rt->pivot = c.pivot;
    rt->anchoredPosition = c.position;
    rt->sizeDelta = c.size;
    EXPECT_EQ(rt->worldRect(), c.expected);
    const ScreenRect local = rt->rect();
    // The local rectangle is measured from the pivot: with pivot 0.5 and width 100, x is -50.
    EXPECT_FLOAT_EQ(local.x, -c.pivot.x * c.expected.width);
    EXPECT_FLOAT_EQ(local.height, c.expected.height);
  }
}

TEST_F(LayoutTest, CanvasScaleMultipliesCanvasUnitsIntoWindowPixels) {
  // This is twice the 1280 x 800 reference in both directions, so the scale is 2. worldRect()
  // doubles while rect() stays in canvas units.
  Screen::SetSize(2560, 1600);
  RectTransform* box = Box();
  EXPECT_FLOAT_EQ(box->scaleFactor(), 2.0f);
  ExpectRect(box->worldRect(), 200, 100, 800, 400);
  EXPECT_FLOAT_EQ(box->rect().width, 400);
  // The new size is given in canvas units, so 300 becomes 600 window pixels.
  box->SetSizeWithCurrentAnchors(Axis::Horizontal, 300);
  EXPECT_FLOAT_EQ(box->worldRect().width, 600);
}

// The scale that fits the 1280 x 800 reference into the window, held at the floor where one is set;
// the canvas then spans the window's size divided by that scale.
TEST_F(LayoutTest, AScaleFloorHoldsTheCanvasScaleAndShrinksItsArea) {
  struct Case {
    int width, height;
    float floor;
    float scale;
    Vector2 area;
  };
  // The scale is the smaller of width / 1280 and height / 800, raised to the floor if it is below
  // it. At 800 x 600 that is min(0.625, 0.75) = 0.625, or 0.75 with the floor. At 2560 x 1440 it
  // is min(2, 1.8) = 1.8, so the floor has no effect. A floor of 0 leaves the scale as computed.
  const Case cases[] = {
      {800, 600, 0, 0.625f, {1280, 960}},
      {800, 600, 0.75f, 0.75f, {800 / 0.75f, 800}},
      {1280, 500, 0.75f, 0.75f, {1280 / 0.75f, 500 / 0.75f}},
      {2560, 1440, 0.75f, 1.8f, {2560 / 1.8f, 800}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " floor " + std::to_string(c.floor));
    Screen::SetSize(c.width, c.height);
    Canvas* canvas = nullptr;
    {
      BuildScope scope;
      canvas = ui::MakeCanvas("Floored");
      canvas->minScaleFactor = c.floor;
    }
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), c.scale);
    EXPECT_NEAR(canvas->logicalSize().x, c.area.x, 0.01f);
    EXPECT_NEAR(canvas->logicalSize().y, c.area.y, 0.01f);
    // The canvas is destroyed and a frame run before the next case builds its own.
    Destroy(canvas->gameObject());
    h.Step();
  }
  Screen::SetSize(1280, 800);
}

TEST_F(LayoutTest, VerticalGroupStacksInstantiatedRowsAndClosesTheGapOfADestroyedOne) {
  RectTransform* content = Box();
  auto* group = content->gameObject()->AddComponent<VerticalLayoutGroup>();
  group->spacing = 10;
  group->padding = {5, 5, 5, 5};
  // A template here is a function that builds one row under the given parent, and Instantiate
  // calls for it once per row.
  const Template<RectTransform> rowTemplate = [](GameObject* parent) {
    auto* row = GameObject::Create("row", parent);
    row->AddComponent<LayoutElement>()->preferredHeight = 30;
    ui::MakeLabel(row, "Label", "row");
    return ui::Rect(row);
  };
  std::vector<RectTransform*> rows;
  for (int i = 0; i < 3; ++i) rows.push_back(Instantiate(rowTemplate, content->gameObject()));
  h.Step();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // The left edge is 100 plus padding 5, the width 400 less 5 on both sides. Each row starts 30
    // + 10 below the previous one: 55, 95, 135.
    ExpectRect(rows[static_cast<std::size_t>(i)]->worldRect(), 105, 55 + 40.0f * static_cast<float>(i), 390, 30);
  }

  Destroy(rows[0]->gameObject());
  h.Step();  // laid out while the destroyed row still counted
  // The destroyed row still holds its slot in this frame, so the second row stays at 95. It takes
  // a second step to move up to 55.
  EXPECT_FLOAT_EQ(rows[1]->worldRect().y, 95);
  h.Step();
  EXPECT_FLOAT_EQ(rows[1]->worldRect().y, 55);
  EXPECT_FLOAT_EQ(rows[2]->worldRect().y, 95);
}

TEST_F(LayoutTest, InactiveAndIgnoredChildrenTakeNoSlot) {
  RectTransform* content = Box();
  content->gameObject()->AddComponent<VerticalLayoutGroup>();
  RectTransform* a = Child(content, -1, 20);
  Child(content, -1, 20)->gameObject()->SetActive(false);
  Child(content, -1, 20)->GetComponent<LayoutElement>()->ignoreLayout = true;
  RectTransform* d = Child(content, -1, 20);
  LayoutRebuilder::ForceRebuild(content);
  EXPECT_FLOAT_EQ(a->worldRect().y, 50);
  // Directly below the first child, at 50 + 20. If the inactive and the ignored child had kept
  // their slots, it would be at 110.
  EXPECT_FLOAT_EQ(d->worldRect().y, 70);
}

TEST_F(LayoutTest, HorizontalGroupSharesLeftoverSpaceByFlexibleWeight) {
  RectTransform* row = Box();
  auto* group = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
  group->spacing = 10;
  RectTransform* a = Child(row, 50, 20);
  RectTransform* b = Child(row, 100, 20);
  RectTransform* c = Child(row, 40, 20);
  // The preferred widths and two gaps take 50 + 100 + 40 + 20 = 210 of 400. The remaining 190 goes
  // to the one child with a flexible weight, making it 230 wide.
  c->GetComponent<LayoutElement>()->flexibleWidth = 1;
  LayoutRebuilder::ForceRebuild(row);
  ExpectRect(a->worldRect(), 100, 50, 50, 200);  // heights expand across the row by default
  ExpectRect(b->worldRect(), 160, 50, 100, 200);
  ExpectRect(c->worldRect(), 270, 50, 230, 200);

  // Without flexible children the row is aligned as asked.
  c->GetComponent<LayoutElement>()->flexibleWidth = -1;
  group->childAlignment = TextAnchor::MiddleRight;
  group->childForceExpandHeight = false;
  LayoutRebuilder::ForceRebuild(row);
  // The 210 units of content end at the box's right edge, 500, so they start at 290. With height
  // expansion off, the child keeps its 20 units and is centred: 50 + (200 - 20) / 2 = 140.
  ExpectRect(a->worldRect(), 100 + 400 - 210, 140, 50, 20);
  EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(row->gameObject()), 210);
}

TEST_F(LayoutTest, GridFillsRowsWithFixedColumnCount) {
  RectTransform* box = Box();
  auto* grid = box->gameObject()->AddComponent<GridLayoutGroup>();
  grid->cellSize = {100, 50};
  grid->spacing = {10, 5};
  grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  grid->constraintCount = 3;
  // The order is left, right, top, bottom, so the first cell starts 4 to the right and 6 down.
  grid->padding = {4, 0, 6, 0};
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(ui::Rect(GameObject::Create("cell", box->gameObject())));
  LayoutRebuilder::ForceRebuild(box);
  // Columns are 110 apart and rows 55 apart. Five cells in three columns fill two rows, so the
  // fourth cell starts the second row at y 56 + 55 = 111.
  ExpectRect(cells[0]->worldRect(), 104, 56, 100, 50);
  ExpectRect(cells[2]->worldRect(), 324, 56, 100, 50);
  ExpectRect(cells[3]->worldRect(), 104, 111, 100, 50);
  EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredHeight(box->gameObject()), 6 + 50 + 5 + 50);
  EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(box->gameObject()), 4 + 320);
}

TEST_F(LayoutTest, ContentSizeFitterSizesToGroupAndText) {
  RectTransform* content = Box();
  auto* group = content->gameObject()->AddComponent<VerticalLayoutGroup>();
  group->spacing = 10;
  group->padding = {5, 5, 5, 5};
  // Only the height is fitted. The width stays at the box's 400, and the label's wrapping depends
  // on it.
  content->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  for (int i = 0; i < 3; ++i) Child(content, -1, 30);
  // A wrapped label among the rows: its height follows the width the group gives it.
  TextLabel* label = ui::MakeLabel(content->gameObject(), "wrapped", "aaaa bbbb cccc", 20);
  LayoutRebuilder::ForceRebuild(content);
  // 390 wide fits the whole text on one line (14 characters of 10 units).
  EXPECT_FLOAT_EQ(content->worldRect().height, 5 + 90 + 30 + 25 + 5);
  // With 5 on the right this leaves 400 - 300 = 100. "aaaa bbbb" needs 90 and fits, while the
  // whole text needs 140, so the label takes two lines of 25.
  group->padding.left = 295;  // 100 wide: the third word wraps
  LayoutRebuilder::ForceRebuild(content);
  EXPECT_FLOAT_EQ(label->GetComponent<RectTransform>()->worldRect().height, 50);
  EXPECT_FLOAT_EQ(content->worldRect().height, 5 + 90 + 30 + 50 + 5);

  auto* fitted = ui::MakeLabel(root(), "fitted", "abcd", 20);
  ui::Rect(fitted->gameObject())->Place({0, 0}, {0, 0}, {1, 1});
  fitted->gameObject()->AddComponent<ContentSizeFitter>()->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
  LayoutRebuilder::ForceRebuild(ui::Rect(fitted->gameObject()));
  // Four characters of 10 units replace the width of 1 set above.
  EXPECT_FLOAT_EQ(ui::Rect(fitted->gameObject())->worldRect().width, 40);
}

TEST_F(LayoutTest, AspectRatioFitterModes) {
  struct Case {
    const char* name;
    AspectRatioFitter::AspectMode mode;
    float ratio;
    ScreenRect expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Ratio is width over height. In the 400 x 200 box, ratio 1 fits as 200 x 200 and ratio 4 as 400
  // x 100, both centred, while enveloping at ratio 1 needs 400 x 400 and so starts at y 150 - 200
  // = -50. The rows that begin with 0, 0 are compared by size alone.
  const Case cases[] = {
      {"fit in a wider parent", AspectRatioFitter::AspectMode::FitInParent, 1.0f, {200, 50, 200, 200}},
      {"fit in a taller parent", AspectRatioFitter::AspectMode::FitInParent, 4.0f, {100, 100, 400, 100}},
      {"envelope", AspectRatioFitter::AspectMode::EnvelopeParent, 1.0f, {100, -50, 400, 400}},
      {"width controls height", AspectRatioFitter::AspectMode::WidthControlsHeight, 2.0f, {0, 0, 80, 40}},
      {"height controls width", AspectRatioFitter::AspectMode::HeightControlsWidth, 2.0f, {0, 0, 120, 60}},
      {"zero ratio is ignored", AspectRatioFitter::AspectMode::FitInParent, 0.0f, {0, 0, 80, 60}},
      {"NaN ratio is ignored", AspectRatioFitter::AspectMode::FitInParent, nan, {0, 0, 80, 60}},
  };
  RectTransform* box = Box();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* go = GameObject::Create(c.name, box->gameObject());
    auto* rt = ui::Rect(go);
    rt->Place({0, 0}, {0, 0}, {80, 60});
    rt->pivot = {0.5f, 0.5f};  // fitted rectangles are aligned on their pivot
    auto* fitter = go->AddComponent<AspectRatioFitter>();
    fitter->aspectMode = c.mode;
    fitter->aspectRatio = c.ratio;
    LayoutRebuilder::ForceRebuild(rt);
    const ScreenRect r = rt->worldRect();
    // Written as !(ratio > 0) so that NaN is caught along with zero. A test for ratio <= 0 would
    // be false for NaN and send that case to the full comparison.
    const bool placedOnly = c.mode == AspectRatioFitter::AspectMode::WidthControlsHeight ||
                            c.mode == AspectRatioFitter::AspectMode::HeightControlsWidth || !(c.ratio > 0);
    if (placedOnly) {
      EXPECT_FLOAT_EQ(r.width, c.expected.width);
      EXPECT_FLOAT_EQ(r.height, c.expected.height);
    } else {
      EXPECT_EQ(r, c.expected);
    }
    Destroy(go);
    h.Step();
  }
}

TEST_F(LayoutTest, ScrollViewPlacesContentFromTheNormalizedPosition) {
  RectTransform* box = Box();
  ScrollRect* scroll = ui::MakeScrollView(box->gameObject(), "list");
  GameObject* content = scroll->content->gameObject();
  for (int i = 0; i < 20; ++i) {
    ui::MakeButton(content, "row", "row")->GetComponent<LayoutElement>()->preferredHeight = 40;
  }
  // The request has to survive until layout gives the content a height, since at this point there
  // is nothing to scroll yet.
  scroll->SetVerticalNormalizedPosition(0.0f);  // before the content has its size
  h.Step();
  const ScreenRect viewport = scroll->viewport->worldRect();
  const ScreenRect c = scroll->content->worldRect();
  // Twenty rows of 40, nineteen gaps of 6 and padding of 4 at each end make 922.
  EXPECT_FLOAT_EQ(c.height, 4 + 20 * 40 + 19 * 6 + 4);
  EXPECT_FLOAT_EQ(scroll->scrollableSize().y, c.height - viewport.height);
  EXPECT_FLOAT_EQ(c.yMax(), viewport.yMax());  // 0 shows the bottom
  EXPECT_FLOAT_EQ(scroll->verticalScrollbar->value(), 0.0f);
  scroll->SetVerticalNormalizedPosition(1.0f);
  h.Step();
  EXPECT_FLOAT_EQ(scroll->content->worldRect().y, viewport.y);

  // The wheel over a row scrolls the view that holds it.
  const Vector2 over = scroll->viewport->worldRect().center();
  // The pointer must be over the view before the wheel is fed, because the wheel acts on whatever
  // lies under it.
  Input::FeedMouseMove(over);
  Input::FeedScroll(-1.0f);
  h.Step();
  // One notch down moves the content by 10 units, so the normalized position falls by 10 divided
  // by the scrollable height.
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f - 10.0f / scroll->scrollableSize().y, 1e-5f);
  EXPECT_NEAR(scroll->content->worldRect().y, viewport.y - 10, 1e-3f);
}

TEST_F(LayoutTest, AScrollBarShowsOnlyWhileTheContentIsTallerThanTheView) {
  RectTransform* box = Box();
  ScrollRect* scroll = ui::MakeScrollView(box->gameObject(), "list");
  GameObject* content = scroll->content->gameObject();
  GameObject* bar = scroll->verticalScrollbar->gameObject();
  h.Step();
  EXPECT_FALSE(bar->activeSelf()) << "empty";
  std::vector<GameObject*> rows;
  for (int i = 0; i < 2; ++i) rows.push_back(ui::MakeButton(content, "row", "row")->gameObject());
  h.Step();
  EXPECT_FALSE(bar->activeSelf()) << "two rows fit";
  for (int i = 0; i < 30; ++i) rows.push_back(ui::MakeButton(content, "row", "row")->gameObject());
  h.Step();
  EXPECT_TRUE(bar->activeSelf()) << "thirty-two rows do not";
  // Starts at 1 to keep a single row.
  for (std::size_t i = 1; i < rows.size(); ++i) Destroy(rows[i]);
  // Two steps, because destroyed rows still count in the first layout after Destroy.
  h.Step(2);
  EXPECT_FALSE(bar->activeSelf()) << "back to one row";
}

}  // namespace

namespace {

// A column of two rows under a fitted label: what each kind of change must lay out again.
class LayoutOnChangeTest : public LayoutTest {
 protected:
  // Two frames are run so that each test starts from a settled layout and its first reading of the
  // run counter is stable.
  void SetUp() override {
    BuildScope scope;
    RectTransform* box = Box();
    column = box->gameObject()->AddComponent<VerticalLayoutGroup>();
    first = Child(box, 100, 30);
    second = Child(box, 100, 40);
    auto* labelObject = GameObject::Create("label", root());
    label = MakeLabelObject(labelObject);
    h.Step(2);
  }
  static TextLabel* MakeLabelObject(GameObject* go) {
    ui::Rect(go)->Place({0, 0}, {600, 10}, {10, 10});
    auto* text = go->AddComponent<TextLabel>();
    // Without wrapping, the preferred width grows with the text, so a longer text must widen the
    // fitted rectangle.
    text->wrap = false;
    auto* fitter = go->AddComponent<ContentSizeFitter>();
    fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    return text;
  }
  VerticalLayoutGroup* column = nullptr;
  RectTransform* first = nullptr;
  RectTransform* second = nullptr;
  TextLabel* label = nullptr;
};

TEST_F(LayoutOnChangeTest, LayoutRunsOnlyAfterSomethingItReadsChanged) {
  // The counter is cumulative, so the tests compare readings and never rely on its absolute value.
  const std::uint64_t settled = LayoutRebuilder::layoutRuns();
  h.Step(5);
  EXPECT_EQ(LayoutRebuilder::layoutRuns(), settled) << "nothing changed, nothing laid out";

  // The cases run in order and build on each other: the height of 60 set by the first is part of
  // the later sums, and the spacing of 10 remains too. Switching the first child off moves the
  // second to 50, and switching it on again puts it back at 50 + 60 + 10 = 120.
  struct Case {
    const char* name;
    std::function<void()> change;
    std::function<bool()> laidOut;  // the change's effect on the rectangles
  } cases[] = {
      {"a layout element's size", [&] { first->GetComponent<LayoutElement>()->preferredHeight = 60; },
       [&] { return second->worldRect().y == 50 + 60; }},
      {"a group's spacing", [&] { column->spacing = 10; }, [&] { return second->worldRect().y == 50 + 60 + 10; }},
      {"a child switched off", [&] { first->gameObject()->SetActive(false); },
       [&] { return second->worldRect().y == 50; }},
      {"a child switched on", [&] { first->gameObject()->SetActive(true); },
       [&] { return second->worldRect().y == 50 + 60 + 10; }},
      {"a label's text", [&] { label->text = "a much longer text than before"; },
       [&] { return label->GetComponent<RectTransform>()->worldRect().width > 100; }},
      {"the window size", [&] { Screen::SetSize(1000, 700); },
       [&] { return label->GetComponent<RectTransform>()->worldRect().width > 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint64_t before = LayoutRebuilder::layoutRuns();
    c.change();
    h.Step();
    EXPECT_GT(LayoutRebuilder::layoutRuns(), before);
    EXPECT_TRUE(c.laidOut());
    // One more frame is allowed for follow-up layout before the count is taken. After that, three
    // idle frames must not add a run.
    h.Step();
    const std::uint64_t after = LayoutRebuilder::layoutRuns();
    h.Step(3);
    EXPECT_EQ(LayoutRebuilder::layoutRuns(), after) << "settles again";
  }
  Screen::SetSize(1280, 800);
}

}  // namespace
