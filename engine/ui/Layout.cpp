/*
 * Measures and places trees of UI objects, and decides which canvases need it done again.
 * RebuildAll hashes what a layout reads and calls LayOutTree where the hash differs from the
 * stored one; ForceRebuildLayoutImmediate skips that check. LayOutTree walks the tree once per
 * axis, and LayOutAxis fits an object's own rectangle, lets its group place the children, then
 * descends, so a parent is settled before its children. Measuring runs the other way: SizesOf asks
 * the children recursively and shares results within a pass through gMemo. RolesOf underlies it
 * all, turning a component's dynamic type into cached bits that tell which static casts are valid.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string_view>
#include <typeinfo>
#include <unordered_map>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UiInternal.h"

namespace engine {
namespace {

// Sizes of one object on one axis, in canvas units; flex is a weight, not a length. ComputeSizes
// leaves pref >= min, which the interpolation in PlaceLinear relies on.
struct Sizes {
  float min = 0, pref = 0, flex = 0;
};

// Axis 0 is x and width, axis 1 is y and height. Indexing by axis lets the same code serve both
// passes of a layout.
float& At(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float At(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float SizeOn(const ScreenRect& r, int axis) { return axis == 0 ? r.width : r.height; }

ScreenRect ScreenArea() { return {0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}; }

using ui_detail::Role;
using ui_detail::RolesOf;

// The layout-relevant components of one object, found in one scan of its components.
struct LayoutComponents {
  RectTransform* rect = nullptr;
  Canvas* canvas = nullptr;
  const LayoutGroup* group = nullptr;  // the first enabled one
  unsigned groupRoles = 0;
  const LayoutElement* element = nullptr;  // the first enabled one
  ContentSizeFitter* sizeFitter = nullptr;
  AspectRatioFitter* aspectFitter = nullptr;
  TextBase* text = nullptr;
  Image* image = nullptr;  // the first enabled one with a sprite
  bool scrolls = false;    // has a ScrollRect or a Scrollbar
};

// The first match of each kind wins. RectTransform, Canvas and the scrolls flag are recorded
// before the enabled test below, so a disabled scrollbar still sets scrolls, while a disabled
// group, fitter, text or image is passed over in favour of a later enabled one.
LayoutComponents LayoutComponentsOf(const GameObject* go) {
  LayoutComponents p;
  for (const auto& owned : go->components()) {
    Component* c = owned.get();
    const unsigned roles = RolesOf(c);
    if (!roles) continue;
    if ((roles & ui_detail::kRectTransform) && !p.rect) p.rect = static_cast<RectTransform*>(c);
    if ((roles & ui_detail::kCanvas) && !p.canvas) p.canvas = static_cast<Canvas*>(c);
    if (roles & (ui_detail::kScrollRect | ui_detail::kScrollbar)) p.scrolls = true;
    // The cast treats a component with any role bit but kRectTransform as a Behaviour. A new role
    // given to something that is not a Behaviour would break it here and in HashComponent.
    if (!(roles & ui_detail::kRectTransform) && !static_cast<Behaviour*>(c)->enabled()) continue;
    if ((roles & ui_detail::kLayoutGroup) && !p.group) {
      p.group = static_cast<LayoutGroup*>(c);
      p.groupRoles = roles;
    }
    if ((roles & ui_detail::kLayoutElement) && !p.element) p.element = static_cast<LayoutElement*>(c);
    if ((roles & ui_detail::kContentSizeFitter) && !p.sizeFitter) p.sizeFitter = static_cast<ContentSizeFitter*>(c);
    if ((roles & ui_detail::kAspectRatioFitter) && !p.aspectFitter) p.aspectFitter = static_cast<AspectRatioFitter*>(c);
    if ((roles & ui_detail::kTextBase) && !p.text) p.text = static_cast<TextBase*>(c);
    // An image without a sprite has no size to offer, so the scan goes on to the next one.
    if ((roles & ui_detail::kImage) && !p.image && static_cast<Image*>(c)->sprite) p.image = static_cast<Image*>(c);
  }
  return p;
}

const LayoutElement* ElementOf(const GameObject* go) { return LayoutComponentsOf(go).element; }

// Active children that take part in their parent's layout, in sibling order.
std::vector<GameObject*> LayoutChildren(const GameObject* go) {
  std::vector<GameObject*> out;
  out.reserve(static_cast<std::size_t>(go->childCount()));
  for (int i = 0; i < go->childCount(); ++i) {
    GameObject* child = go->GetChild(i);
    if (!child->activeInHierarchy()) continue;
    // ElementOf returns an enabled element, so ignoreLayout on a disabled LayoutElement does not
    // take the child out of the layout.
    const LayoutElement* e = ElementOf(child);
    if (e && e->ignoreLayout) continue;
    out.push_back(child);
  }
  return out;
}

float Padding(const RectOffset& p, int axis) { return axis == 0 ? p.left + p.right : p.top + p.bottom; }
float PaddingStart(const RectOffset& p, int axis) { return axis == 0 ? p.left : p.top; }

// The world rectangle includes the canvas scale; dividing by it gives the canvas units in which
// padding, spacing and cell sizes are expressed.
float CurrentSize(const GameObject* go, int axis) {
  return SizeOn(RectTransform::WorldRectOf(go), axis) / ui_detail::ScaleOf(go);
}

// Length of count cells with spacing between them but not after the last: 3 cells of 100 with
// spacing 10 take 320. Zero cells take 0, not a negative gap.
float Block(int count, float cell, float spacing) {
  return count > 0 ? static_cast<float>(count) * cell + static_cast<float>(count - 1) * spacing : 0.0f;
}

// Rounds up, so a partly filled last row counts: 7 cells in 3 columns give (7 + 2) / 3 = 3 rows.
int CeilDiv(int a, int b) { return b > 0 ? (a + b - 1) / b : 0; }

int Fit(float inner, float cell, float spacing) {
  // Guards the division below against a zero or negative step.
  if (cell + spacing <= 0) return 1;
  return std::max(1, static_cast<int>(std::floor((inner + spacing + 0.001f) / (cell + spacing))));
}

// Columns and rows of a grid for n cells inside the given inner size.
void GridShape(const GridLayoutGroup& g, int n, float innerW, float innerH, int& cols, int& rows) {
  switch (g.constraint) {
    case GridLayoutGroup::Constraint::FixedColumnCount:
      cols = std::max(1, g.constraintCount);
      rows = CeilDiv(n, cols);
      break;
    case GridLayoutGroup::Constraint::FixedRowCount:
      rows = std::max(1, g.constraintCount);
      cols = CeilDiv(n, rows);
      break;
    case GridLayoutGroup::Constraint::Flexible:
      if (g.startAxis == GridLayoutGroup::StartAxis::Horizontal) {
        cols = Fit(innerW, g.cellSize.x, g.spacing.x);
        rows = CeilDiv(n, cols);
      } else {
        rows = Fit(innerH, g.cellSize.y, g.spacing.y);
        cols = CeilDiv(n, rows);
      }
      break;
  }
}

// Declared ahead because measuring is recursive: SizesOf calls ComputeSizes, ContentSizes,
// LinearGroupSizes and ChildSizes, which comes back here for each child whose size the group
// controls.
Sizes SizesOf(const GameObject* go, int axis);

// What a group sees of a child. An uncontrolled child reports its current size as both minimum and
// preferred, so it neither shrinks nor grows; a controlled one is measured through SizesOf.
Sizes ChildSizes(const GameObject* child, int axis, bool control, bool expand) {
  Sizes s;
  if (control) {
    s = SizesOf(child, axis);
  } else {
    s.min = s.pref = CurrentSize(child, axis);
  }
  // Raises the weight to 1 but keeps a larger one, so a child with flexible weight 3 still gets
  // three times the share of an unweighted neighbour.
  if (expand) s.flex = std::max(s.flex, 1.0f);
  return s;
}

// Content sizes of a row or column. Along its direction the children add up, across it the largest
// counts. A column of three rows preferring 20 each, with spacing 5 and padding 10 above and
// below, prefers 60 + 10 + 20 = 90 in height.
Sizes LinearGroupSizes(const GameObject* go, const HorizontalOrVerticalLayoutGroup& g, bool vertical, int axis) {
  // True for the height of a vertical group and for the width of a horizontal one.
  const bool along = (axis == 1) == vertical;
  const bool control = axis == 0 ? g.childControlWidth : g.childControlHeight;
  const bool expand = axis == 0 ? g.childForceExpandWidth : g.childForceExpandHeight;
  const auto children = LayoutChildren(go);
  const float pad = Padding(g.padding, axis);
  Sizes out;
  for (const GameObject* child : children) {
    const Sizes s = ChildSizes(child, axis, control, expand);
    if (along) {
      out.min += s.min;
      out.pref += s.pref;
      out.flex += s.flex;
    } else {
      out.min = std::max(out.min, s.min);
      out.pref = std::max(out.pref, s.pref);
      out.flex = std::max(out.flex, s.flex);
    }
  }
  if (along && children.size() > 1) {
    const float gaps = g.spacing * static_cast<float>(children.size() - 1);
    out.min += gaps;
    out.pref += gaps;
  }
  out.min += pad;
  out.pref += pad;
  return out;
}

// Cell counts depend on the space available, so the free axis is estimated from the number of
// children and the other axis is derived from the grid's current rectangle.
Sizes GridSizes(const GameObject* go, const GridLayoutGroup& g, int axis) {
  const int n = static_cast<int>(LayoutChildren(go).size());
  const float pad = Padding(g.padding, axis);
  const float cell = At(g.cellSize, axis), sp = At(g.spacing, axis);
  Sizes out;
  const bool flexible = g.constraint == GridLayoutGroup::Constraint::Flexible;
  // The axis a flexible grid fills first wants a square-ish block; the other follows from the size.
  const bool freeAxis = flexible && ((axis == 0) == (g.startAxis == GridLayoutGroup::StartAxis::Horizontal));
  if (freeAxis) {
    // The smallest square that holds n cells: 7 children give a preferred run of 3 cells. The
    // minimum is a single cell, since a flexible grid can wrap down to that.
    const int k = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n)))));
    out.min = pad + (n > 0 ? cell : 0.0f);
    out.pref = pad + Block(n > 0 ? k : 0, cell, sp);
    return out;
  }
  int cols = 0, rows = 0;
  GridShape(g, n, CurrentSize(go, 0) - Padding(g.padding, 0), CurrentSize(go, 1) - Padding(g.padding, 1), cols, rows);
  // GridShape reports at least one column or row even with no children; without this reset an
  // empty grid would ask for a cell's worth of space beyond its padding.
  if (n == 0) cols = rows = 0;
  out.min = out.pref = pad + Block(axis == 0 ? cols : rows, cell, sp);
  return out;
}

// Sizes from content alone, before a LayoutElement overrides them. A linear or grid group takes
// precedence over a text, and a text over an image. Text and images set only a preferred size, so
// their minimum stays 0 and a group may shrink them fully.
Sizes ContentSizes(const GameObject* go, const LayoutComponents& p, int axis) {
  if (p.groupRoles & (ui_detail::kVerticalGroup | ui_detail::kHorizontalGroup)) {
    return LinearGroupSizes(go, *static_cast<const HorizontalOrVerticalLayoutGroup*>(p.group),
                            (p.groupRoles & ui_detail::kVerticalGroup) != 0, axis);
  }
  if (p.groupRoles & ui_detail::kGridGroup) return GridSizes(go, *static_cast<const GridLayoutGroup*>(p.group), axis);
  Sizes s;
  if (p.text) {
    // Text height is measured at the object's current width, which is why the width pass has to be
    // finished before heights are asked for.
    s.pref = axis == 0 ? p.text->preferredWidth() : p.text->preferredHeight(CurrentSize(go, 0));
  } else if (p.image) {
    s.pref = At(p.image->preferredSize(), axis);
  }
  return s;
}

// During one axis pass of a layout every object's sizes on that axis are computed once: groups
// ask for their children's sizes while fitting themselves and again while placing them.
std::unordered_map<const GameObject*, Sizes>* gMemo = nullptr;

Sizes ComputeSizes(const GameObject* go, int axis);

// Reads through gMemo while a pass is running. Outside one, as in calls from LayoutUtility, gMemo
// is null and the subtree is measured afresh. The memo is keyed by object alone, so it must not
// outlive the axis it was filled for.
Sizes SizesOf(const GameObject* go, int axis) {
  if (!gMemo) return ComputeSizes(go, axis);
  if (auto it = gMemo->find(go); it != gMemo->end()) return it->second;
  const Sizes s = ComputeSizes(go, axis);
  gMemo->emplace(go, s);
  return s;
}

// Each value a LayoutElement sets replaces the content's value on its own; 0 counts as set, a
// negative number does not.
Sizes ComputeSizes(const GameObject* go, int axis) {
  const LayoutComponents p = LayoutComponentsOf(go);
  Sizes s = ContentSizes(go, p, axis);
  if (const LayoutElement* e = p.element) {
    const float mn = axis == 0 ? e->minWidth : e->minHeight;
    const float pf = axis == 0 ? e->preferredWidth : e->preferredHeight;
    const float fx = axis == 0 ? e->flexibleWidth : e->flexibleHeight;
    if (mn >= 0) s.min = mn;
    if (pf >= 0) s.pref = pf;
    if (fx >= 0) s.flex = fx;
  }
  // A minimum above the preferred size wins: a minimum of 50 over a text preferring 30 gives 50
  // for both.
  s.pref = std::max(s.pref, s.min);
  return s;
}

// Drives one axis of a child: a point anchor at the parent's top-left, then position and size.
void SetChildAxis(GameObject* child, int axis, float pos, float size) {
  auto* rt = child->GetComponent<RectTransform>();
  // A child without a RectTransform gets one here, so that every child the group counts can be
  // driven.
  if (!rt) rt = child->AddComponent<RectTransform>();
  At(rt->anchorMin, axis) = 0;
  At(rt->anchorMax, axis) = 0;
  // anchoredPosition locates the pivot, not the edge, so the pivot's share of the size is added:
  // position 10, size 100 and pivot 0.5 give 60. With both anchors on one point, sizeDelta is the
  // size itself.
  At(rt->anchoredPosition, axis) = pos + At(rt->pivot, axis) * size;
  At(rt->sizeDelta, axis) = size;
}

// Places the children of a row or column on one axis. It runs once per axis: across the direction
// each child is handled alone, along it the children share the inner length.
void PlaceLinear(GameObject* go, const HorizontalOrVerticalLayoutGroup& g, bool vertical, int axis, float inner) {
  const bool along = (axis == 1) == vertical;
  const bool control = axis == 0 ? g.childControlWidth : g.childControlHeight;
  const bool expand = axis == 0 ? g.childForceExpandWidth : g.childForceExpandHeight;
  auto children = LayoutChildren(go);
  // Reverses this local list only; the sibling order in the tree is untouched.
  if (g.reverseArrangement) std::reverse(children.begin(), children.end());
  const float start = PaddingStart(g.padding, axis);
  const float align = axis == 0 ? ui_detail::AlignX(g.childAlignment) : ui_detail::AlignY(g.childAlignment);
  std::vector<Sizes> sizes;
  sizes.reserve(children.size());
  for (const GameObject* child : children) sizes.push_back(ChildSizes(child, axis, control, expand));

  if (!along) {
    for (std::size_t i = 0; i < children.size(); ++i) {
      const Sizes& s = sizes[i];
      float size = s.pref;
      // Across the direction, a weighted child fills the inner size and an unweighted one stops at
      // its preferred size. Neither goes below its minimum, even if that overflows the group.
      if (control) size = s.flex > 0 ? std::max(s.min, inner) : std::max(s.min, std::min(inner, s.pref));
      SetChildAxis(children[i], axis, start + (inner - size) * align, size);
    }
    return;
  }

  Sizes total;
  for (const Sizes& s : sizes) {
    total.min += s.min;
    total.pref += s.pref;
    total.flex += s.flex;
  }
  const float gaps = children.empty() ? 0.0f : g.spacing * static_cast<float>(children.size() - 1);
  // The gaps are taken off first, because only the remainder can be divided among the children.
  const float available = inner - gaps;
  std::vector<float> out(children.size());
  float used = 0;
  for (std::size_t i = 0; i < children.size(); ++i) {
    const Sizes& s = sizes[i];
    float size;
    if (!control) {
      size = s.pref;
    } else if (available <= total.min) {
      // Too little room even for the minimums: children keep them and run past the end of the
      // group.
      size = s.min;
    } else if (available < total.pref) {
      // Between the two totals every child moves the same fraction from minimum to preferred. With
      // 310 available, minimums 50 and 100 and preferred sizes 100 and 300, t = (310 - 150) / 250
      // = 0.64, giving 82 and 228. The branches around this one ensure the divisor is above zero.
      const float t = (available - total.min) / (total.pref - total.min);
      size = s.min + (s.pref - s.min) * t;
    } else {
      size = s.pref;
      // The surplus is divided by weight on top of the preferred sizes: 490 available for two
      // children preferring 100, with weights 1 and 3, gives 172.5 and 317.5. Without weights the
      // surplus stays free and goes to alignment.
      if (total.flex > 0) size += (available - total.pref) * s.flex / total.flex;
    }
    out[i] = size;
    used += size;
  }
  used += gaps;
  // Leftover space is clamped at zero, so children that overflow begin at the padding whatever the
  // alignment.
  float pos = start + std::max(0.0f, inner - used) * align;
  for (std::size_t i = 0; i < children.size(); ++i) {
    SetChildAxis(children[i], axis, pos, out[i]);
    pos += out[i] + g.spacing;
  }
}

// Places grid children on one axis, giving each the cell size regardless of its own measured size.
void PlaceGrid(GameObject* go, const GridLayoutGroup& g, int axis, float innerW, float innerH) {
  const auto children = LayoutChildren(go);
  const int n = static_cast<int>(children.size());
  int cols = 0, rows = 0;
  GridShape(g, n, innerW, innerH, cols, rows);
  const float cell = At(g.cellSize, axis), sp = At(g.spacing, axis);
  const float inner = axis == 0 ? innerW : innerH;
  const float align = axis == 0 ? ui_detail::AlignX(g.childAlignment) : ui_detail::AlignY(g.childAlignment);
  // Alignment uses the full block of columns or rows, not just the occupied cells: two children in
  // a grid with room for five columns are aligned as a block five cells wide.
  const float block = Block(axis == 0 ? cols : rows, cell, sp);
  const float start = PaddingStart(g.padding, axis) + std::max(0.0f, inner - block) * align;
  for (int i = 0; i < n; ++i) {
    int col, row;
    if (g.startAxis == GridLayoutGroup::StartAxis::Horizontal) {
      // With a horizontal start axis and 3 columns, child 4 lands in column 1, row 1 (counting
      // from 0); a vertical start axis swaps the two roles.
      col = i % std::max(1, cols);
      row = i / std::max(1, cols);
    } else {
      row = i % std::max(1, rows);
      col = i / std::max(1, rows);
    }
    const int index = axis == 0 ? col : row;
    SetChildAxis(children[static_cast<std::size_t>(i)], axis, start + static_cast<float>(index) * (cell + sp), cell);
  }
}

// Rejects NaN, infinity, zero and negative ratios, since the fitter divides by the ratio.
bool GoodRatio(float r) { return std::isfinite(r) && r > 0; }

// Sets the axis of rt to size (canvas units) inside a parent of parentSize, keeping its anchors.
void SetSize(RectTransform& rt, int axis, float size, float parentSize) {
  // sizeDelta is relative to the span between the anchors. Stretched over a 300-wide parent, a
  // size of 100 needs a sizeDelta of -200; with point anchors the span is 0 and sizeDelta equals
  // the size.
  const float span = At(rt.anchorMax, axis) - At(rt.anchorMin, axis);
  At(rt.sizeDelta, axis) = size - parentSize * span;
}

// Lets an object size its own rectangle before its world rectangle is computed and its children
// are placed. The content fitter goes first, so the aspect fitter reads the size it has just
// written.
void ApplyFitters(GameObject* go, const LayoutComponents& parts, RectTransform& rt, int axis,
                  const ScreenRect& parentWorld, float scale) {
  const float parentSize = SizeOn(parentWorld, axis) / scale;
  if (ContentSizeFitter* f = parts.sizeFitter) {
    const auto mode = axis == 0 ? f->horizontalFit : f->verticalFit;
    if (mode != ContentSizeFitter::FitMode::Unconstrained) {
      const Sizes s = SizesOf(go, axis);
      SetSize(rt, axis, mode == ContentSizeFitter::FitMode::MinSize ? s.min : s.pref, parentSize);
    }
  }
  if (AspectRatioFitter* f = parts.aspectFitter; f && GoodRatio(f->aspectRatio)) {
    const float ratio = f->aspectRatio;
    const ScreenRect own = RectTransform::ChildRect(parentWorld, rt, scale);
    switch (f->aspectMode) {
      case AspectRatioFitter::AspectMode::None:
        break;
      case AspectRatioFitter::AspectMode::WidthControlsHeight:
        // Acts in the height pass, when the width is already settled.
        if (axis == 1) SetSize(rt, 1, own.width / scale / ratio, parentSize);
        break;
      case AspectRatioFitter::AspectMode::HeightControlsWidth:
        if (axis == 0) SetSize(rt, 0, own.height / scale * ratio, parentSize);
        break;
      case AspectRatioFitter::AspectMode::FitInParent:
      case AspectRatioFitter::AspectMode::EnvelopeParent: {
        const float pw = parentWorld.width / scale, ph = parentWorld.height / scale;
        // A parent without area has no usable ratio, and the division below would fail; the
        // rectangle is left as it is.
        if (pw <= 0 || ph <= 0) break;
        const bool parentWider = pw / ph > ratio;
        const bool fit = f->aspectMode == AspectRatioFitter::AspectMode::FitInParent;
        float w, h;
        // One comparison covers both modes. For a 200 by 100 parent and ratio 1, fitting takes the
        // height and gives 100 by 100, while enveloping takes the width and gives 200 by 200.
        if (parentWider == fit) {
          h = ph;
          w = ph * ratio;
        } else {
          w = pw;
          h = pw / ratio;
        }
        // Both axes are written at once, against fully stretched anchors, so sizeDelta is the
        // difference from the parent: 100 by 100 inside 200 by 100 becomes (-100, 0). Since the
        // result depends on the parent and the ratio alone, running it in both passes does no
        // harm.
        rt.anchorMin = {0, 0};
        rt.anchorMax = {1, 1};
        rt.anchoredPosition = {0, 0};
        rt.sizeDelta = {w - pw, h - ph};
        break;
      }
    }
  }
}

// State carried through both axis walks of one layout: the canvas scale and mirroring, the scroll
// components to finish afterwards, and the record that lets the second walk skip subtrees.
struct Pass {
  float scale = 1;
  bool mirrored = false;
  std::vector<Ref<ScrollRect>> scrolls;
  std::vector<Ref<Scrollbar>> bars;
  // The first axis records, per object in visiting order, the size of its subtree and whether
  // anything in it drives layout; the second axis skips the subtrees that drive nothing (their
  // sizes were set by their parents' groups).
  struct Node {
    std::size_t size;
    bool drives;
  };
  std::vector<Node> nodes;
  std::size_t cursor = 0;
};

// Returns whether anything in the subtree drives layout. Both walks must meet the same active
// objects in the same order, because the second finds its records by counting; changing active
// flags or the hierarchy in between would misalign them.
bool LayOutAxis(GameObject* go, const ScreenRect& parentWorld, int axis, Pass& pass) {
  if (!go->activeInHierarchy()) return false;
  const std::size_t index = axis == 0 ? pass.nodes.size() : pass.cursor++;
  if (axis == 0) {
    // Reserves this object's slot before its children append theirs; the real values are written
    // once the children are done.
    pass.nodes.push_back({1, false});
  } else if (index < pass.nodes.size() && !pass.nodes[index].drives) {
    pass.cursor = index + pass.nodes[index].size;
    return false;
  }
  const LayoutComponents parts = LayoutComponentsOf(go);
  const bool rootCanvas = parts.canvas && parts.canvas->isRootCanvas();
  RectTransform* rt = parts.rect;
  // A root canvas takes the screen area as its rectangle, so fitters on it are not applied.
  if (rt && !rootCanvas) ApplyFitters(go, parts, *rt, axis, parentWorld, pass.scale);
  // An object without a RectTransform passes its parent's rectangle on to its children.
  const ScreenRect world = rootCanvas ? ScreenArea()
                           : rt       ? RectTransform::ChildRect(parentWorld, *rt, pass.scale, pass.mirrored)
                                      : parentWorld;
  if (const LayoutGroup* g = parts.group) {
    const float innerW = world.width / pass.scale - Padding(g->padding, 0);
    const float innerH = world.height / pass.scale - Padding(g->padding, 1);
    if (parts.groupRoles & (ui_detail::kVerticalGroup | ui_detail::kHorizontalGroup)) {
      PlaceLinear(go, *static_cast<const HorizontalOrVerticalLayoutGroup*>(g),
                  (parts.groupRoles & ui_detail::kVerticalGroup) != 0, axis, axis == 0 ? innerW : innerH);
    } else if (parts.groupRoles & ui_detail::kGridGroup) {
      PlaceGrid(go, *static_cast<const GridLayoutGroup*>(g), axis, innerW, innerH);
    }
  }
  // Collected in the height walk alone, so each is listed once. Having a scroll component counts
  // as driving layout, which keeps the second walk from skipping its subtree.
  if (axis == 1 && parts.scrolls) {
    for (ScrollRect* s : go->GetComponents<ScrollRect>()) {
      if (s->isActiveAndEnabled()) pass.scrolls.emplace_back(s);
    }
    for (Scrollbar* b : go->GetComponents<Scrollbar>()) pass.bars.emplace_back(b);
  }
  bool drives = parts.group || parts.sizeFitter || parts.aspectFitter || parts.scrolls;
  for (int i = 0; i < go->childCount(); ++i) {
    // The recursive call stands left of || on purpose: the other way round, the first driving
    // child would stop its later siblings from being visited.
    drives = LayOutAxis(go->GetChild(i), world, axis, pass) || drives;
  }
  if (axis == 0) pass.nodes[index] = {pass.nodes.size() - index, drives};
  return drives;
}

// Runs both axis walks, then the scroll views, whose content and viewport must have their final
// sizes, and last the scrollbar handles.
void LayOutTree(GameObject* root) {
  if (!root) return;
  Pass pass;
  pass.scale = ui_detail::ScaleOf(root);
  pass.mirrored = Canvas::MirroredAt(root);
  // Widths first, so that heights (wrapped text) see the final widths.
  for (int axis = 0; axis < 2; ++axis) {
    std::unordered_map<const GameObject*, Sizes> memo;
    // A new memo for each axis, since widths must not be returned as heights.
    gMemo = &memo;
    LayOutAxis(root, ScreenArea(), axis, pass);
    gMemo = nullptr;
  }
  // Scroll views in tree order: an outer view moves its content before an inner one is placed.
  for (auto& ref : pass.scrolls) {
    ScrollRect* s = ref.Get();
    if (!s) continue;
    // Without a viewport assigned, the scroll view's own rectangle serves as one.
    RectTransform* vp = s->viewport ? s->viewport.Get() : s->GetComponent<RectTransform>();
    const ScreenRect vpWorld = vp ? vp->worldRect() : RectTransform::WorldRectOf(s->gameObject());
    s->ApplyToContent(vpWorld, pass.scale);
  }
  for (auto& ref : pass.bars) {
    if (Scrollbar* b = ref.Get()) b->UpdateHandle();
  }
}

// ---- whether a canvas needs a layout ----

// A running hash of the values a layout reads: one multiply-and-fold step per value, texts by the
// standard library's string hash.
struct Hasher {
  std::uint64_t h = 0x243f6a8885a308d3ull;
  // Callers cast bools and ints to this type, because such an argument would convert equally well
  // to the float overload and the call would be ambiguous.
  void Add(std::uint64_t v) {
    h = (h ^ v) * 0x9e3779b97f4a7c15ull;
    h ^= h >> 29;
  }
  // Hashes the bit pattern, so a NaN matches itself instead of forcing a layout every time. 0 and
  // -0 count as different, which costs at most one extra layout.
  void Add(float v) { Add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(v))); }
  void Add(Vector2 v) {
    Add(v.x);
    Add(v.y);
  }
  void Add(const void* p) { Add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p))); }
  void Add(std::string_view text) {
    Add(static_cast<std::uint64_t>(text.size()));
    Add(static_cast<std::uint64_t>(std::hash<std::string_view>{}(text)));
  }
};

// Adds one component's layout inputs to the hash. A property that layout starts to read has to be
// added here as well, or RebuildAll will not notice when it changes.
void HashComponent(Hasher& k, const Component* c) {
  const unsigned roles = RolesOf(c);
  if (!roles) return;
  // The address makes replacing or reordering components count as a change, even if their values
  // are equal.
  k.Add(static_cast<const void*>(c));
  k.Add(static_cast<std::uint64_t>(roles));
  if (!(roles & ui_detail::kRectTransform))
    k.Add(static_cast<std::uint64_t>(static_cast<const Behaviour*>(c)->enabled()));
  if (roles & ui_detail::kRectTransform) {
    const auto* rt = static_cast<const RectTransform*>(c);
    k.Add(rt->anchorMin);
    k.Add(rt->anchorMax);
    k.Add(rt->pivot);
    k.Add(rt->anchoredPosition);
    k.Add(rt->sizeDelta);
  }
  if (roles & ui_detail::kLayoutElement) {
    const auto* e = static_cast<const LayoutElement*>(c);
    k.Add(static_cast<std::uint64_t>(e->ignoreLayout));
    for (float v :
         {e->minWidth, e->minHeight, e->preferredWidth, e->preferredHeight, e->flexibleWidth, e->flexibleHeight})
      k.Add(v);
  }
  if (roles & ui_detail::kLayoutGroup) {
    const auto* g = static_cast<const LayoutGroup*>(c);
    for (float v : {g->padding.left, g->padding.right, g->padding.top, g->padding.bottom}) k.Add(v);
    k.Add(static_cast<std::uint64_t>(g->childAlignment));
  }
  if (roles & (ui_detail::kVerticalGroup | ui_detail::kHorizontalGroup)) {
    const auto* g = static_cast<const HorizontalOrVerticalLayoutGroup*>(c);
    k.Add(g->spacing);
    // Packs the flags into separate bits: a default VerticalLayoutGroup, controlling both axes and
    // expanding in width, gives 1 + 2 + 4 = 7.
    k.Add(static_cast<std::uint64_t>(g->childControlWidth | g->childControlHeight << 1 | g->childForceExpandWidth << 2 |
                                     g->childForceExpandHeight << 3 | g->reverseArrangement << 4));
  }
  if (roles & ui_detail::kGridGroup) {
    const auto* g = static_cast<const GridLayoutGroup*>(c);
    k.Add(g->cellSize);
    k.Add(g->spacing);
    k.Add(static_cast<std::uint64_t>(static_cast<int>(g->startAxis) << 8 | static_cast<int>(g->constraint)));
    k.Add(static_cast<std::uint64_t>(g->constraintCount));
  }
  if (roles & ui_detail::kContentSizeFitter) {
    const auto* f = static_cast<const ContentSizeFitter*>(c);
    k.Add(static_cast<std::uint64_t>(static_cast<int>(f->horizontalFit) << 8 | static_cast<int>(f->verticalFit)));
  }
  if (roles & ui_detail::kAspectRatioFitter) {
    const auto* f = static_cast<const AspectRatioFitter*>(c);
    k.Add(static_cast<std::uint64_t>(f->aspectMode));
    k.Add(f->aspectRatio);
  }
  if (roles & ui_detail::kTextBase) {
    const auto* t = static_cast<const TextBase*>(c);
    k.Add(std::string_view(t->text));
    k.Add(t->fontSize);
    k.Add(static_cast<std::uint64_t>(static_cast<int>(t->fontStyle) << 2 | t->wrap << 1 | t->richText));
  }
  if (roles & ui_detail::kImage) {
    const auto* image = static_cast<const Image*>(c);
    k.Add(static_cast<const void*>(image->sprite.get()));
    if (image->sprite) k.Add(image->preferredSize());
  }
  if (roles & ui_detail::kScrollRect) {
    const auto* s = static_cast<const ScrollRect*>(c);
    k.Add(s->normalizedPosition());
    k.Add(static_cast<std::uint64_t>(s->horizontal | s->vertical << 1));
    k.Add(static_cast<const void*>(s->content.Get()));
    k.Add(static_cast<const void*>(s->viewport.Get()));
  }
  if (roles & ui_detail::kScrollbar) {
    const auto* b = static_cast<const Scrollbar*>(c);
    k.Add(b->value());
    k.Add(b->size());
  }
}

// Everything of the tree under go that a layout reads; an inactive object counts by its flag only.
void HashTree(Hasher& k, const GameObject* go) {
  k.Add(static_cast<const void*>(go));
  k.Add(static_cast<std::uint64_t>(go->activeSelf() | go->destroyPending() << 1));
  if (!go->activeSelf()) return;
  for (const auto& c : go->components()) HashComponent(k, c.get());
  const int n = go->childCount();
  // The child count marks where a list of children ends, so moving an object from one parent to
  // another changes the hash.
  k.Add(static_cast<std::uint64_t>(n));
  for (int i = 0; i < n; ++i) HashTree(k, go->GetChild(i));
}

// Screen size, scale and mirroring affect every rectangle below, so they are hashed along with the
// tree.
std::uint64_t LayoutInputs(const GameObject* root) {
  Hasher k;
  // Width goes in the upper 32 bits and height in the lower. Casting the height to an unsigned
  // 32-bit value keeps its sign bit from spreading into the width.
  k.Add(static_cast<std::uint64_t>(Screen::width()) << 32 | static_cast<std::uint32_t>(Screen::height()));
  k.Add(ui_detail::ScaleOf(root));
  k.Add(static_cast<std::uint64_t>(Canvas::MirroredAt(root)));
  HashTree(k, root);
  return k.h;
}

// Per root canvas, what its inputs were right after its last layout.
std::unordered_map<const Canvas*, std::uint64_t>& LaidOut() {
  static std::unordered_map<const Canvas*, std::uint64_t> laidOut;
  return laidOut;
}
std::uint64_t gLayoutRuns = 0;

// Shared by RebuildAll and the forced rebuild, so layoutRuns counts both; canvases that RebuildAll
// skips are not counted.
void LayOutCanvas(GameObject* root) {
  LayOutTree(root);
  ++gLayoutRuns;
}

}  // namespace

namespace {

// dynamic_cast also matches base classes, so a VerticalLayoutGroup gets both kLayoutGroup and
// kVerticalGroup, and a class derived from it gets the same bits. The answer depends on the
// dynamic type alone, which is what allows RolesOf to cache it.
unsigned ComputeRoles(const Component* c) {
  unsigned r = 0;
  if (dynamic_cast<const RectTransform*>(c)) r |= ui_detail::kRectTransform;
  if (dynamic_cast<const Canvas*>(c)) r |= ui_detail::kCanvas;
  if (dynamic_cast<const LayoutGroup*>(c)) r |= ui_detail::kLayoutGroup;
  if (dynamic_cast<const VerticalLayoutGroup*>(c)) r |= ui_detail::kVerticalGroup;
  if (dynamic_cast<const HorizontalLayoutGroup*>(c)) r |= ui_detail::kHorizontalGroup;
  if (dynamic_cast<const GridLayoutGroup*>(c)) r |= ui_detail::kGridGroup;
  if (dynamic_cast<const LayoutElement*>(c)) r |= ui_detail::kLayoutElement;
  if (dynamic_cast<const ContentSizeFitter*>(c)) r |= ui_detail::kContentSizeFitter;
  if (dynamic_cast<const AspectRatioFitter*>(c)) r |= ui_detail::kAspectRatioFitter;
  if (dynamic_cast<const TextBase*>(c)) r |= ui_detail::kTextBase;
  if (dynamic_cast<const Image*>(c)) r |= ui_detail::kImage;
  if (dynamic_cast<const ScrollRect*>(c)) r |= ui_detail::kScrollRect;
  if (dynamic_cast<const Scrollbar*>(c)) r |= ui_detail::kScrollbar;
  if (dynamic_cast<const Graphic*>(c)) r |= ui_detail::kGraphic;
  if (dynamic_cast<const RectMask2D*>(c)) r |= ui_detail::kRectMask;
  if (dynamic_cast<const CanvasGroup*>(c)) r |= ui_detail::kCanvasGroup;
  return r;
}

}  // namespace

// Returns the role bits of a component, or 0 for null. The chain of dynamic casts runs on the
// first sight of a type; later calls cost a table lookup.
unsigned ui_detail::RolesOf(const Component* c) {
  if (!c) return 0;
  // An open-addressed table keyed by the type_info object (one per type in a statically linked
  // program; a duplicate would only take a second slot). A program has a few dozen component types.
  struct Slot {
    const std::type_info* type;
    unsigned roles;
  };
  static std::vector<Slot> table(256, Slot{nullptr, 0});
  static std::size_t used = 0;
  const std::type_info* type = &typeid(*c);
  // Masking works as a modulo only while the table size is a power of two: it starts at 256 and
  // doubles.
  std::size_t mask = table.size() - 1;
  std::size_t i = (reinterpret_cast<std::uintptr_t>(type) >> 4) & mask;
  while (table[i].type) {
    if (table[i].type == type) return table[i].roles;
    i = (i + 1) & mask;
  }
  const unsigned r = ComputeRoles(c);
  // Keeps the table at most half full, so probing soon meets an empty slot and the search loops
  // end. At 256 slots, the 129th type triggers the growth to 512.
  if (2 * (used + 1) > table.size()) {
    std::vector<Slot> old(table.size() * 2, Slot{nullptr, 0});
    old.swap(table);
    mask = table.size() - 1;
    for (const Slot& s : old) {
      if (!s.type) continue;
      std::size_t j = (reinterpret_cast<std::uintptr_t>(s.type) >> 4) & mask;
      while (table[j].type) j = (j + 1) & mask;
      table[j] = s;
    }
    // The mask has changed, so the slot found before growing no longer applies and is searched
    // again.
    i = (reinterpret_cast<std::uintptr_t>(type) >> 4) & mask;
    while (table[i].type) i = (i + 1) & mask;
  }
  table[i] = {type, r};
  ++used;
  return r;
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rect) {
  if (!rect || !rect->gameObject()) return;
  GameObject* top = nullptr;
  // Walks all the way up without stopping at the first canvas, so with nested canvases the
  // outermost one is laid out.
  for (GameObject* go = rect->gameObject(); go; go = go->parent()) {
    if (go->GetComponent<Canvas>()) top = go;
  }
  // The hash stored for RebuildAll is not updated here, so the next RebuildAll compares against
  // the state after its own last layout.
  LayOutCanvas(top ? top : rect->gameObject()->root());
}

void LayoutRebuilder::RebuildAll() {
  const std::vector<Canvas*> canvases = UISystem::CanvasesInDrawOrder();
  auto& laidOut = LaidOut();
  // Forgets canvases no longer in the list, comparing addresses without dereferencing them. A
  // canvas that comes back later has no entry and is laid out again.
  std::erase_if(laidOut, [&](const auto& entry) {
    return std::find(canvases.begin(), canvases.end(), entry.first) == canvases.end();
  });
  for (Canvas* c : canvases) {
    GameObject* root = c->gameObject();
    const std::uint64_t before = LayoutInputs(root);
    if (auto it = laidOut.find(c); it != laidOut.end() && it->second == before) continue;
    LayOutCanvas(root);
    // Hashed again after the layout, because the layout writes rectangles that are themselves
    // inputs. Storing the earlier hash would make the next call see those writes as a change and
    // lay out an unchanged canvas again.
    laidOut[c] = LayoutInputs(root);
  }
}

std::uint64_t LayoutRebuilder::layoutRuns() { return gLayoutRuns; }

// The three getters measure on demand and return 0 for null. The cast needs Axis::Horizontal to be
// 0 and Axis::Vertical to be 1, matching the axis index used above. Results for wrapped text,
// grids and uncontrolled children depend on current rectangles, so they can differ before and
// after a layout.
float LayoutUtility::GetMinSize(const GameObject* object, Axis axis) {
  return object ? SizesOf(object, static_cast<int>(axis)).min : 0.0f;
}
float LayoutUtility::GetPreferredSize(const GameObject* object, Axis axis) {
  return object ? SizesOf(object, static_cast<int>(axis)).pref : 0.0f;
}
float LayoutUtility::GetFlexibleSize(const GameObject* object, Axis axis) {
  return object ? SizesOf(object, static_cast<int>(axis)).flex : 0.0f;
}

}  // namespace engine
