#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/UiInternal.h"

namespace engine {
namespace {

ScreenRect ScreenArea() { return {0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}; }

}  // namespace

ScreenRect ScreenRect::Intersect(const ScreenRect& o) const {
  const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
  const float x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
  if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
  return {x0, y0, x1 - x0, y1 - y0};
}

ScreenRect RectTransform::ChildRect(const ScreenRect& parent, const RectTransform& c, float scale, bool mirrored) {
  const float ax0 = parent.x + c.anchorMin.x * parent.width, ax1 = parent.x + c.anchorMax.x * parent.width;
  const float ay0 = parent.y + c.anchorMin.y * parent.height, ay1 = parent.y + c.anchorMax.y * parent.height;
  const float w = (ax1 - ax0) + c.sizeDelta.x * scale;
  const float h = (ay1 - ay0) + c.sizeDelta.y * scale;
  const float px = ax0 + (ax1 - ax0) * c.pivot.x + c.anchoredPosition.x * scale;
  const float py = ay0 + (ay1 - ay0) * c.pivot.y + c.anchoredPosition.y * scale;
  const float x = px - c.pivot.x * w;
  if (mirrored) return {parent.x + (parent.xMax() - (x + w)), py - c.pivot.y * h, w, h};
  return {x, py - c.pivot.y * h, w, h};
}

ScreenRect RectTransform::WorldRectOf(const GameObject* go) {
  if (!go) return ScreenArea();
  // One walk up to the root canvas (or the root), then the rectangles back down: cost is the depth.
  const GameObject* chain[64];
  std::vector<const GameObject*> deep;
  int n = 0;
  float scale = 1.0f;
  bool mirrored = false;
  const GameObject* start = nullptr;
  for (const GameObject* a = go; a; a = a->parent()) {
    if (auto* c = ui_detail::FirstWithRole<Canvas>(a, ui_detail::kCanvas)) {
      scale = c->scaleFactor();
      mirrored = c->mirrored;
      if (c->isRootCanvas()) {
        start = a;
        break;
      }
    }
    if (n < 64)
      chain[n++] = a;
    else
      deep.push_back(a);
  }
  // Objects above the root canvas do not matter: it covers the window.
  if (start == go) return ScreenArea();
  ScreenRect r = ScreenArea();
  for (auto it = deep.rbegin(); it != deep.rend(); ++it) {
    if (auto* rt = ui_detail::FirstWithRole<RectTransform>(*it, ui_detail::kRectTransform))
      r = ChildRect(r, *rt, scale, mirrored);
  }
  for (int i = n - 1; i >= 0; --i) {
    if (auto* rt = ui_detail::FirstWithRole<RectTransform>(chain[i], ui_detail::kRectTransform)) {
      r = ChildRect(r, *rt, scale, mirrored);
    }
  }
  return r;
}

float RectTransform::scaleFactor() const {
  Canvas* root = nullptr;
  for (GameObject* go = gameObject(); go; go = go->parent()) {
    if (auto* c = go->GetComponent<Canvas>()) root = c;
  }
  return root ? root->scaleFactor() : 1.0f;
}

ScreenRect RectTransform::worldRect() const { return WorldRectOf(gameObject()); }

ScreenRect RectTransform::rect() const {
  const ScreenRect w = worldRect();
  const float s = scaleFactor();
  const float width = w.width / s, height = w.height / s;
  return {-pivot.x * width, -pivot.y * height, width, height};
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const int i = static_cast<int>(axis);
  const ScreenRect parent = WorldRectOf(gameObject() ? gameObject()->parent() : nullptr);
  const float s = scaleFactor();
  const float parentSize = (i == 0 ? parent.width : parent.height) / s;
  const float span = i == 0 ? anchorMax.x - anchorMin.x : anchorMax.y - anchorMin.y;
  (i == 0 ? sizeDelta.x : sizeDelta.y) = size - parentSize * span;
}

void RectTransform::PlaceAtWorld(const ScreenRect& world) {
  const GameObject* parent = gameObject() ? gameObject()->parent() : nullptr;
  const ScreenRect p = WorldRectOf(parent);
  const float s = scaleFactor();
  // Mirrored, the left edge of the unmirrored rectangle is the distance of its right edge from
  // the parent's right edge.
  const float left = Canvas::MirroredAt(gameObject()) ? p.xMax() - world.xMax() : world.x - p.x;
  anchorMin = anchorMax = pivot = {0, 0};
  anchoredPosition = {left / s, (world.y - p.y) / s};
  sizeDelta = {world.width / s, world.height / s};
}

void RectTransform::Stretch(float left, float top, float right, float bottom) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  pivot = {0.5f, 0.5f};
  sizeDelta = {-(left + right), -(top + bottom)};
  anchoredPosition = {(left - right) * 0.5f, (top - bottom) * 0.5f};
}

void RectTransform::Place(Vector2 anchorAndPivot, Vector2 position, Vector2 size) {
  anchorMin = anchorMax = pivot = anchorAndPivot;
  anchoredPosition = position;
  sizeDelta = size;
}

}  // namespace engine
