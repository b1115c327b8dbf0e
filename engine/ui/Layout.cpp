#include "engine/ui/Layout.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <unordered_map>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UiInternal.h"

namespace engine {
namespace {

struct Sizes {
  float min = 0, pref = 0, flex = 0;
};

float& At(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float At(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float SizeOn(const ScreenRect& r, int axis) { return axis == 0 ? r.width : r.height; }

ScreenRect ScreenArea() { return {0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}; }

using ui_detail::Role;
using ui_detail::RolesOf;

// The layout-relevant components of one object, found in one scan of its components.
struct Parts {
  RectTransform* rect = nullptr;
  Canvas* canvas = nullptr;
  const LayoutGroup* group = nullptr;      // the first enabled one
  const LayoutElement* element = nullptr;  // the first enabled one
  ContentSizeFitter* sizeFitter = nullptr;
  AspectRatioFitter* aspectFitter = nullptr;
  TextBase* text = nullptr;
  Image* image = nullptr;  // the first enabled one with a sprite
  bool scrolls = false;    // has a ScrollRect or a Scrollbar
};

Parts PartsOf(const GameObject* go) {
  Parts p;
  for (const auto& owned : go->components()) {
    Component* c = owned.get();
    const unsigned roles = RolesOf(c);
    if (!roles) continue;
    if ((roles & ui_detail::kRectTransform) && !p.rect) p.rect = static_cast<RectTransform*>(c);
    if ((roles & ui_detail::kCanvas) && !p.canvas) p.canvas = static_cast<Canvas*>(c);
    if (roles & (ui_detail::kScrollRect | ui_detail::kScrollbar)) p.scrolls = true;
    if (!(roles & ui_detail::kRectTransform) && !static_cast<Behaviour*>(c)->enabled()) continue;
    if ((roles & ui_detail::kLayoutGroup) && !p.group) p.group = static_cast<LayoutGroup*>(c);
    if ((roles & ui_detail::kLayoutElement) && !p.element) p.element = static_cast<LayoutElement*>(c);
    if ((roles & ui_detail::kContentSizeFitter) && !p.sizeFitter) p.sizeFitter = static_cast<ContentSizeFitter*>(c);
    if ((roles & ui_detail::kAspectRatioFitter) && !p.aspectFitter) p.aspectFitter = static_cast<AspectRatioFitter*>(c);
    if ((roles & ui_detail::kTextBase) && !p.text) p.text = static_cast<TextBase*>(c);
    if ((roles & ui_detail::kImage) && !p.image && static_cast<Image*>(c)->sprite) p.image = static_cast<Image*>(c);
  }
  return p;
}

const LayoutElement* ElementOf(const GameObject* go) { return PartsOf(go).element; }

// Active children that take part in their parent's layout, in sibling order.
std::vector<GameObject*> LayoutChildren(const GameObject* go) {
  std::vector<GameObject*> out;
  out.reserve(static_cast<std::size_t>(go->childCount()));
  for (int i = 0; i < go->childCount(); ++i) {
    GameObject* child = go->GetChild(i);
    if (!child->activeInHierarchy()) continue;
    const LayoutElement* e = ElementOf(child);
    if (e && e->ignoreLayout) continue;
    out.push_back(child);
  }
  return out;
}

float Padding(const RectOffset& p, int axis) { return axis == 0 ? p.left + p.right : p.top + p.bottom; }
float PaddingStart(const RectOffset& p, int axis) { return axis == 0 ? p.left : p.top; }

float CurrentSize(const GameObject* go, int axis) {
  return SizeOn(RectTransform::WorldRectOf(go), axis) / ui_detail::ScaleOf(go);
}

float Block(int count, float cell, float spacing) {
  return count > 0 ? static_cast<float>(count) * cell + static_cast<float>(count - 1) * spacing : 0.0f;
}

int CeilDiv(int a, int b) { return b > 0 ? (a + b - 1) / b : 0; }

int Fit(float inner, float cell, float spacing) {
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

Sizes SizesOf(const GameObject* go, int axis);

Sizes ChildSizes(const GameObject* child, int axis, bool control, bool expand) {
  Sizes s;
  if (control) {
    s = SizesOf(child, axis);
  } else {
    s.min = s.pref = CurrentSize(child, axis);
  }
  if (expand) s.flex = std::max(s.flex, 1.0f);
  return s;
}

Sizes LinearGroupSizes(const GameObject* go, const HorizontalOrVerticalLayoutGroup& g, int axis) {
  const bool vertical = dynamic_cast<const VerticalLayoutGroup*>(&g) != nullptr;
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

Sizes GridSizes(const GameObject* go, const GridLayoutGroup& g, int axis) {
  const int n = static_cast<int>(LayoutChildren(go).size());
  const float pad = Padding(g.padding, axis);
  const float cell = At(g.cellSize, axis), sp = At(g.spacing, axis);
  Sizes out;
  const bool flexible = g.constraint == GridLayoutGroup::Constraint::Flexible;
  // The axis a flexible grid fills first wants a square-ish block; the other follows from the size.
  const bool freeAxis = flexible && ((axis == 0) == (g.startAxis == GridLayoutGroup::StartAxis::Horizontal));
  if (freeAxis) {
    const int k = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n)))));
    out.min = pad + (n > 0 ? cell : 0.0f);
    out.pref = pad + Block(n > 0 ? k : 0, cell, sp);
    return out;
  }
  int cols = 0, rows = 0;
  GridShape(g, n, CurrentSize(go, 0) - Padding(g.padding, 0), CurrentSize(go, 1) - Padding(g.padding, 1), cols, rows);
  if (n == 0) cols = rows = 0;
  out.min = out.pref = pad + Block(axis == 0 ? cols : rows, cell, sp);
  return out;
}

Sizes ContentSizes(const GameObject* go, const Parts& p, int axis) {
  if (p.group) {
    if (auto* lin = dynamic_cast<const HorizontalOrVerticalLayoutGroup*>(p.group)) return LinearGroupSizes(go, *lin, axis);
    if (auto* grid = dynamic_cast<const GridLayoutGroup*>(p.group)) return GridSizes(go, *grid, axis);
  }
  Sizes s;
  if (p.text) {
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

Sizes SizesOf(const GameObject* go, int axis) {
  if (!gMemo) return ComputeSizes(go, axis);
  if (auto it = gMemo->find(go); it != gMemo->end()) return it->second;
  const Sizes s = ComputeSizes(go, axis);
  gMemo->emplace(go, s);
  return s;
}

Sizes ComputeSizes(const GameObject* go, int axis) {
  const Parts p = PartsOf(go);
  Sizes s = ContentSizes(go, p, axis);
  if (const LayoutElement* e = p.element) {
    const float mn = axis == 0 ? e->minWidth : e->minHeight;
    const float pf = axis == 0 ? e->preferredWidth : e->preferredHeight;
    const float fx = axis == 0 ? e->flexibleWidth : e->flexibleHeight;
    if (mn >= 0) s.min = mn;
    if (pf >= 0) s.pref = pf;
    if (fx >= 0) s.flex = fx;
  }
  s.pref = std::max(s.pref, s.min);
  return s;
}

// Drives one axis of a child: a point anchor at the parent's top-left, then position and size.
void SetChildAxis(GameObject* child, int axis, float pos, float size) {
  auto* rt = child->GetComponent<RectTransform>();
  if (!rt) rt = child->AddComponent<RectTransform>();
  At(rt->anchorMin, axis) = 0;
  At(rt->anchorMax, axis) = 0;
  At(rt->anchoredPosition, axis) = pos + At(rt->pivot, axis) * size;
  At(rt->sizeDelta, axis) = size;
}

void PlaceLinear(GameObject* go, const HorizontalOrVerticalLayoutGroup& g, int axis, float inner) {
  const bool vertical = dynamic_cast<const VerticalLayoutGroup*>(&g) != nullptr;
  const bool along = (axis == 1) == vertical;
  const bool control = axis == 0 ? g.childControlWidth : g.childControlHeight;
  const bool expand = axis == 0 ? g.childForceExpandWidth : g.childForceExpandHeight;
  auto children = LayoutChildren(go);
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
  const float available = inner - gaps;
  std::vector<float> out(children.size());
  float used = 0;
  for (std::size_t i = 0; i < children.size(); ++i) {
    const Sizes& s = sizes[i];
    float size;
    if (!control) {
      size = s.pref;
    } else if (available <= total.min) {
      size = s.min;
    } else if (available < total.pref) {
      const float t = (available - total.min) / (total.pref - total.min);
      size = s.min + (s.pref - s.min) * t;
    } else {
      size = s.pref;
      if (total.flex > 0) size += (available - total.pref) * s.flex / total.flex;
    }
    out[i] = size;
    used += size;
  }
  used += gaps;
  float pos = start + std::max(0.0f, inner - used) * align;
  for (std::size_t i = 0; i < children.size(); ++i) {
    SetChildAxis(children[i], axis, pos, out[i]);
    pos += out[i] + g.spacing;
  }
}

void PlaceGrid(GameObject* go, const GridLayoutGroup& g, int axis, float innerW, float innerH) {
  const auto children = LayoutChildren(go);
  const int n = static_cast<int>(children.size());
  int cols = 0, rows = 0;
  GridShape(g, n, innerW, innerH, cols, rows);
  const float cell = At(g.cellSize, axis), sp = At(g.spacing, axis);
  const float inner = axis == 0 ? innerW : innerH;
  const float align = axis == 0 ? ui_detail::AlignX(g.childAlignment) : ui_detail::AlignY(g.childAlignment);
  const float block = Block(axis == 0 ? cols : rows, cell, sp);
  const float start = PaddingStart(g.padding, axis) + std::max(0.0f, inner - block) * align;
  for (int i = 0; i < n; ++i) {
    int col, row;
    if (g.startAxis == GridLayoutGroup::StartAxis::Horizontal) {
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

bool GoodRatio(float r) { return std::isfinite(r) && r > 0; }

// Sets the axis of rt to size (canvas units) inside a parent of parentSize, keeping its anchors.
void SetSize(RectTransform& rt, int axis, float size, float parentSize) {
  const float span = At(rt.anchorMax, axis) - At(rt.anchorMin, axis);
  At(rt.sizeDelta, axis) = size - parentSize * span;
}

void ApplyFitters(GameObject* go, const Parts& parts, RectTransform& rt, int axis, const ScreenRect& parentWorld,
                  float scale) {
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
        if (axis == 1) SetSize(rt, 1, own.width / scale / ratio, parentSize);
        break;
      case AspectRatioFitter::AspectMode::HeightControlsWidth:
        if (axis == 0) SetSize(rt, 0, own.height / scale * ratio, parentSize);
        break;
      case AspectRatioFitter::AspectMode::FitInParent:
      case AspectRatioFitter::AspectMode::EnvelopeParent: {
        const float pw = parentWorld.width / scale, ph = parentWorld.height / scale;
        if (pw <= 0 || ph <= 0) break;
        const bool parentWider = pw / ph > ratio;
        const bool fit = f->aspectMode == AspectRatioFitter::AspectMode::FitInParent;
        float w, h;
        if (parentWider == fit) {
          h = ph;
          w = ph * ratio;
        } else {
          w = pw;
          h = pw / ratio;
        }
        rt.anchorMin = {0, 0};
        rt.anchorMax = {1, 1};
        rt.anchoredPosition = {0, 0};
        rt.sizeDelta = {w - pw, h - ph};
        break;
      }
    }
  }
}

struct Pass {
  float scale = 1;
  std::vector<Ref<ScrollRect>> scrolls;
  std::vector<Ref<Scrollbar>> bars;
};

void LayOutAxis(GameObject* go, const ScreenRect& parentWorld, int axis, Pass& pass) {
  if (!go->activeInHierarchy()) return;
  const Parts parts = PartsOf(go);
  const bool rootCanvas = parts.canvas && parts.canvas->isRootCanvas();
  RectTransform* rt = parts.rect;
  if (rt && !rootCanvas) ApplyFitters(go, parts, *rt, axis, parentWorld, pass.scale);
  const ScreenRect world = rootCanvas ? ScreenArea()
                           : rt       ? RectTransform::ChildRect(parentWorld, *rt, pass.scale)
                                      : parentWorld;
  if (const LayoutGroup* g = parts.group) {
    const float innerW = world.width / pass.scale - Padding(g->padding, 0);
    const float innerH = world.height / pass.scale - Padding(g->padding, 1);
    if (auto* lin = dynamic_cast<const HorizontalOrVerticalLayoutGroup*>(g)) {
      PlaceLinear(go, *lin, axis, axis == 0 ? innerW : innerH);
    } else if (auto* grid = dynamic_cast<const GridLayoutGroup*>(g)) {
      PlaceGrid(go, *grid, axis, innerW, innerH);
    }
  }
  if (axis == 1 && parts.scrolls) {
    for (ScrollRect* s : go->GetComponents<ScrollRect>()) {
      if (s->isActiveAndEnabled()) pass.scrolls.emplace_back(s);
    }
    for (Scrollbar* b : go->GetComponents<Scrollbar>()) pass.bars.emplace_back(b);
  }
  for (std::size_t i = 0; i < static_cast<std::size_t>(go->childCount()); ++i) {
    LayOutAxis(go->GetChild(static_cast<int>(i)), world, axis, pass);
  }
}

void LayOutTree(GameObject* root) {
  if (!root) return;
  Pass pass;
  pass.scale = ui_detail::ScaleOf(root);
  // Widths first, so that heights (wrapped text) see the final widths.
  for (int axis = 0; axis < 2; ++axis) {
    std::unordered_map<const GameObject*, Sizes> memo;
    gMemo = &memo;
    LayOutAxis(root, ScreenArea(), axis, pass);
    gMemo = nullptr;
  }
  // Scroll views in tree order: an outer view moves its content before an inner one is placed.
  for (auto& ref : pass.scrolls) {
    ScrollRect* s = ref.Get();
    if (!s) continue;
    RectTransform* vp = s->viewport ? s->viewport.Get() : s->GetComponent<RectTransform>();
    const ScreenRect vpWorld = vp ? vp->worldRect() : RectTransform::WorldRectOf(s->gameObject());
    s->ApplyToContent(vpWorld, pass.scale);
  }
  for (auto& ref : pass.bars) {
    if (Scrollbar* b = ref.Get()) b->UpdateHandle();
  }
}

}  // namespace

unsigned ui_detail::RolesOf(const Component* c) {
  if (!c) return 0;
  // Keyed by the type_info object: one per type in a statically linked program; a second entry
  // for the same type would only cost a second lookup.
  static std::unordered_map<const std::type_info*, unsigned> table;
  const std::type_info* type = &typeid(*c);
  if (auto it = table.find(type); it != table.end()) return it->second;
  unsigned r = 0;
  if (dynamic_cast<const RectTransform*>(c)) r |= kRectTransform;
  if (dynamic_cast<const Canvas*>(c)) r |= kCanvas;
  if (dynamic_cast<const LayoutGroup*>(c)) r |= kLayoutGroup;
  if (dynamic_cast<const LayoutElement*>(c)) r |= kLayoutElement;
  if (dynamic_cast<const ContentSizeFitter*>(c)) r |= kContentSizeFitter;
  if (dynamic_cast<const AspectRatioFitter*>(c)) r |= kAspectRatioFitter;
  if (dynamic_cast<const TextBase*>(c)) r |= kTextBase;
  if (dynamic_cast<const Image*>(c)) r |= kImage;
  if (dynamic_cast<const ScrollRect*>(c)) r |= kScrollRect;
  if (dynamic_cast<const Scrollbar*>(c)) r |= kScrollbar;
  if (dynamic_cast<const Graphic*>(c)) r |= kGraphic;
  if (dynamic_cast<const RectMask2D*>(c)) r |= kRectMask;
  if (dynamic_cast<const CanvasGroup*>(c)) r |= kCanvasGroup;
  table.emplace(type, r);
  return r;
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rect) {
  if (!rect || !rect->gameObject()) return;
  GameObject* top = nullptr;
  for (GameObject* go = rect->gameObject(); go; go = go->parent()) {
    if (go->GetComponent<Canvas>()) top = go;
  }
  LayOutTree(top ? top : rect->gameObject()->root());
}

void LayoutRebuilder::RebuildAll() {
  for (Canvas* c : UISystem::CanvasesInDrawOrder()) LayOutTree(c->gameObject());
}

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
