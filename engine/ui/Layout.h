#pragma once
// Automatic layout: groups that place their children, fitters that size their own rectangle.
//
// Layout runs once per frame after the LateUpdates (the world's Late hook), over each enabled root
// canvas in which something it reads changed since its last layout (the window size, the objects,
// their order and active flags, enabled components, rectangles, layout elements, groups, fitters,
// texts, pictures and scroll positions), and on demand through LayoutRebuilder::ForceRebuild. The
// check costs one walk over the canvas per frame, hashing those values; the layout it spares
// measures every text. It writes the RectTransform
// properties of what it drives (the children of a group get top-left point anchors, a position and
// a size), so worldRect() is up to date right after it.
//
// Which children count: active children without LayoutElement::ignoreLayout. A child destroyed
// during the frame still counts until the frame ends; the next layout closes its gap.
//
// Sizes per axis: minimum, preferred and flexible (a weight for the space left over). They come
// from a LayoutElement where it sets them (values >= 0), otherwise from the object's layout group,
// text or image, otherwise 0 (flexible 0).

#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutElement : public Behaviour {
 public:
  bool ignoreLayout = false;
  // -1: not set.
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
};

class LayoutGroup : public Behaviour {
 public:
  RectOffset padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
};

// Places children one after the other along one axis. With childControl* the group sizes the
// children on that axis (between their minimum and preferred sizes, plus a share of the space left
// over by flexible weight); without it, children keep their own size. childForceExpand* gives each
// child a flexible weight of at least 1 on that axis. Defaults: control both axes, expand across
// the layout direction only (a column of rows spans the width and keeps each row's height).
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool childControlWidth = true;
  bool childControlHeight = true;
  bool childForceExpandWidth = false;
  bool childForceExpandHeight = false;
  bool reverseArrangement = false;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() { childForceExpandWidth = true; }
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() { childForceExpandHeight = true; }
};

// Cells of one size, filled row by row from the top-left (or column by column).
class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
  enum class StartAxis { Horizontal, Vertical };

  Vector2 cellSize{100, 100};
  Vector2 spacing;
  StartAxis startAxis = StartAxis::Horizontal;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;
};

// Sizes its own rectangle to its content's minimum or preferred size (a layout group's, a text's).
class ContentSizeFitter : public Behaviour {
 public:
  enum class FitMode { Unconstrained, MinSize, PreferredSize };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;
};

// Keeps its rectangle at a width-to-height ratio. A ratio that is not a positive number is
// ignored (the rectangle keeps its size).
class AspectRatioFitter : public Behaviour {
 public:
  enum class AspectMode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };
  AspectMode aspectMode = AspectMode::FitInParent;
  float aspectRatio = 1.0f;
};

class LayoutRebuilder {
 public:
  // Lays out the whole canvas that holds rect now (outside a canvas: the tree of rect's root).
  static void ForceRebuildLayoutImmediate(RectTransform* rect);
  static void ForceRebuild(RectTransform* rect) { ForceRebuildLayoutImmediate(rect); }
  // Lays out every enabled root canvas in which something changed (what the Late hook runs).
  static void RebuildAll();
  // How many canvas layouts ran since the program started (for tests and diagnostics).
  static std::uint64_t layoutRuns();
};

class LayoutUtility {
 public:
  static float GetMinSize(const GameObject* object, Axis axis);
  static float GetPreferredSize(const GameObject* object, Axis axis);
  static float GetFlexibleSize(const GameObject* object, Axis axis);
  static float GetPreferredWidth(const GameObject* object) { return GetPreferredSize(object, Axis::Horizontal); }
  static float GetPreferredHeight(const GameObject* object) { return GetPreferredSize(object, Axis::Vertical); }
};

}  // namespace engine
