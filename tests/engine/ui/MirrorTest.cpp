// A mirrored canvas lays its interface out from the right: rectangles, groups and the alignment of
// labels are mirrored, what the pointer hits follows, and what is drawn inside a line is not.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/Layout.h"

using namespace engine;

namespace {

class MirrorTest : public UiFixture {
 protected:
  // A 400 x 200 box at (100, 50) of the 1280-pixel window (unmirrored).
  RectTransform* Box() {
    auto* rt = ui::Rect(GameObject::Create("box", root()));
    rt->Place({0, 0}, {100, 50}, {400, 200});
    return rt;
  }
};

struct MirrorCase {
  const char* name;
  // Builds the object to read back inside the box.
  RectTransform* (*build)(RectTransform* box);
  float x, mirroredX;  // its left edge in the window, unmirrored and mirrored
  float width, y;
};

RectTransform* Fixed(RectTransform* box, const char* name, float width) {
  auto* go = GameObject::Create(name, box->gameObject());
  go->AddComponent<LayoutElement>()->preferredWidth = width;
  return ui::Rect(go);
}

// A row of three (50, 100 and 40 wide, 10 apart); the case reads the child given by its index.
template <int Index>
RectTransform* RowChild(RectTransform* box) {
  auto* group = box->gameObject()->AddComponent<HorizontalLayoutGroup>();
  group->spacing = 10;
  RectTransform* children[] = {Fixed(box, "a", 50), Fixed(box, "b", 100), Fixed(box, "c", 40)};
  return children[Index];
}

RectTransform* Anchored(RectTransform* box) {
  auto* rt = ui::Rect(GameObject::Create("anchored", box->gameObject()));
  rt->Place({0, 0}, {10, 20}, {30, 40});
  return rt;
}

RectTransform* PinnedRight(RectTransform* box) {
  auto* rt = ui::Rect(GameObject::Create("pinned", box->gameObject()));
  rt->Place({1, 0}, {-10, 20}, {30, 40});
  return rt;
}

RectTransform* StretchedWithInsets(RectTransform* box) {
  auto* rt = ui::Rect(GameObject::Create("stretched", box->gameObject()));
  rt->Stretch(20, 0, 60, 0);
  return rt;
}

TEST_F(MirrorTest, RectanglesAndGroupsAreLaidOutFromTheRight) {
  // Mirrored, the box spans 780..1180; each child keeps its distance from the box's other edge.
  const MirrorCase cases[] = {
      {"first of a row", RowChild<0>, 100, 1130, 50, 50},
      {"second of a row", RowChild<1>, 160, 1020, 100, 50},
      {"third of a row", RowChild<2>, 270, 970, 40, 50},
      {"anchored at the top-left", Anchored, 110, 1140, 30, 70},
      {"pinned to the right", PinnedRight, 460, 790, 30, 70},
      {"stretched with insets", StretchedWithInsets, 120, 840, 320, 50},
  };
  for (const MirrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    RectTransform* box = Box();
    RectTransform* object = c.build(box);
    for (const bool mirrored : {false, true, false}) {
      canvas->mirrored = mirrored;
      LayoutRebuilder::ForceRebuild(box);
      const ScreenRect r = object->worldRect();
      EXPECT_FLOAT_EQ(r.x, mirrored ? c.mirroredX : c.x) << (mirrored ? "mirrored" : "not mirrored");
      EXPECT_FLOAT_EQ(r.width, c.width);
      EXPECT_FLOAT_EQ(r.y, c.y);  // vertical placement is not mirrored
    }
    box->gameObject()->SetActive(false);
  }
}

TEST_F(MirrorTest, ThePointerHitsWhatIsDrawnWhereItIsMirrored) {
  RectTransform* box = Box();
  std::vector<std::string> clicks;
  Button* button = ui::MakeButton(box->gameObject(), "button", "Go");
  ui::Rect(button->gameObject())->Place({0, 0}, {10, 20}, {100, 40});
  button->onClick.AddListener([&] { clicks.push_back("go"); });
  canvas->mirrored = true;
  h.Step();
  // Unmirrored it would be at 110..210; mirrored it is at 1070..1170 (the box at 780..1180).
  Click({160, 90});
  EXPECT_TRUE(clicks.empty());
  Click({1120, 90});
  EXPECT_EQ(clicks, std::vector<std::string>{"go"});
}

struct AlignCase {
  const char* name;
  const char* text;
  TextAnchor alignment;
  bool mirrored;
  float fromLeft;  // where the line starts: 0 at the left, 1 flush right, 0.5 centred
};

TEST_F(MirrorTest, LabelsSwapTheirHorizontalAlignmentButNotTheirLetters) {
  const AlignCase cases[] = {
      {"left, not mirrored", "abc", TextAnchor::UpperLeft, false, 0},
      {"left, mirrored: flush right", "abc", TextAnchor::UpperLeft, true, 1},
      {"right, mirrored: flush left", "abc", TextAnchor::MiddleRight, true, 0},
      {"centred stays centred", "abc", TextAnchor::MiddleCenter, true, 0.5f},
      {"right-to-left line, not mirrored: flush right", "שלום", TextAnchor::UpperLeft, false, 1},
      {"right-to-left line, mirrored: still flush right", "שלום", TextAnchor::UpperLeft, true, 1},
  };
  RectTransform* box = Box();
  for (const AlignCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextLabel* label = ui::MakeLabel(box->gameObject(), c.name, c.text);
    ui::Rect(label->gameObject())->Stretch();
    label->alignment = c.alignment;
    canvas->mirrored = c.mirrored;
    const TextLayout layout = label->Layout();
    ASSERT_FALSE(layout.pieces.empty());
    float left = layout.pieces.front().x, right = left;
    for (const PlacedRun& p : layout.pieces) {
      left = std::min(left, p.x);
      right = std::max(right, p.x + p.width);
    }
    EXPECT_NEAR(left, (400 - (right - left)) * c.fromLeft, 0.01f);
    // The letters of the line keep their own order: the first shown piece is the text's start
    // for left-to-right text whatever the interface's direction.
    if (std::string(c.text) == "abc") {
      EXPECT_EQ(layout.pieces.front().run.text.substr(0, 1), "a");
    }
    label->gameObject()->SetActive(false);
  }
}

TEST_F(MirrorTest, AHorizontalScrollViewStartsAtTheRightAndFollowsTheDrag) {
  RectTransform* box = Box();
  ScrollRect* scroll = ui::MakeScrollView(box->gameObject(), "strip", ui::ScrollAxis::Horizontal);
  std::vector<Button*> tiles;
  for (int i = 0; i < 20; ++i) {
    tiles.push_back(ui::MakeButton(scroll->content->gameObject(), "tile", "tile"));
    tiles.back()->GetComponent<LayoutElement>()->preferredWidth = 60;
  }
  canvas->mirrored = true;
  h.Step();
  const ScreenRect viewport = scroll->viewport->worldRect();
  const ScreenRect start = scroll->content->worldRect();
  ASSERT_GT(scroll->scrollableSize().x, 100);
  // At 0 the content's start, its first tile, is at the viewport's right edge.
  EXPECT_FLOAT_EQ(start.xMax(), viewport.xMax());
  EXPECT_GT(CenterOf(tiles[0]).x, CenterOf(tiles[1]).x);
  // Laid out again, it stays where it is.
  h.Step(3);
  EXPECT_EQ(scroll->content->worldRect(), start);

  // Dragged 50 pixels to the right, the tiles follow the pointer towards the content's end.
  const Vector2 from = CenterOf(tiles[1]);
  Input::FeedMouseMove(from);
  Input::FeedMouseButton(0, true);
  h.Step();
  Input::FeedMouseMove({from.x + 50, from.y});
  h.Step();
  Input::FeedMouseButton(0, false);
  h.Step();
  EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 50.0f / scroll->scrollableSize().x, 1e-5f);
  EXPECT_NEAR(CenterOf(tiles[1]).x, from.x + 50, 1e-3f);

  // At 1 its end is at the viewport's left edge, and the bar's handle at the track's left end.
  scroll->SetHorizontalNormalizedPosition(1.0f);
  h.Step();
  EXPECT_FLOAT_EQ(scroll->content->worldRect().x, viewport.x);
  if (Scrollbar* bar = scroll->horizontalScrollbar.Get()) {
    const ScreenRect track = RectTransform::WorldRectOf(bar->handleRect->gameObject()->parent());
    EXPECT_NEAR(bar->handleRect->worldRect().x, track.x, 1e-3f);
  }
}

TEST_F(MirrorTest, PlacingAtAWorldRectangleLandsThereMirroredOrNot) {
  RectTransform* box = Box();
  auto* rt = ui::Rect(GameObject::Create("placed", box->gameObject()));
  rt->Stretch(5, 5, 5, 5);
  for (const bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "mirrored" : "not mirrored");
    canvas->mirrored = mirrored;
    const ScreenRect target{900, 60, 120, 30};
    rt->PlaceAtWorld(target);
    EXPECT_EQ(rt->worldRect(), target);
  }
}

TEST(MirrorCultureTest, RightToLeftLanguagesAreKnownByTheirCulture) {
  const struct {
    const char* culture;
    bool rightToLeft;
  } cases[] = {
      {"ar", true},  {"he-IL", true}, {"fa-IR", true}, {"ur", true}, {"en-US", false},
      {"de", false}, {"ja", false},   {"hi", false},   {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Canvas::IsRightToLeftCulture(c.culture), c.rightToLeft) << c.culture;
}

}  // namespace
