#include "tests/support/engine/ui/LayoutAudit.h"

#include <algorithm>
#include <map>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

namespace engine {
namespace {

constexpr float kSlack = 1.0f;  // window pixels of rounding allowed
constexpr float kDrawnWidthMargin = 1.05f;

std::string PathOf(const GameObject* go) {
  std::string path = go->name();
  for (const GameObject* p = go->parent(); p; p = p->parent()) path = p->name() + "/" + path;
  return path;
}

std::string Describe(const ScreenRect& r) {
  auto n = [](float v) { return std::to_string(static_cast<int>(v)); };
  return "(" + n(r.x) + "," + n(r.y) + " " + n(r.width) + "x" + n(r.height) + ")";
}

bool Inside(const ScreenRect& r, const ScreenRect& area) {
  return r.x >= area.x - kSlack && r.y >= area.y - kSlack && r.xMax() <= area.xMax() + kSlack &&
         r.yMax() <= area.yMax() + kSlack;
}

bool HasMask(const GameObject* go) {
  for (const auto& c : go->components()) {
    if (auto* mask = dynamic_cast<RectMask2D*>(c.get()); mask && mask->enabled()) return true;
  }
  return false;
}

bool InsideMask(const GameObject* go) {
  for (const GameObject* p = go->parent(); p; p = p->parent()) {
    if (HasMask(p)) return true;
  }
  return false;
}

void CheckText(const TextBase& text, const UISystem::Visit& v, std::vector<std::string>& faults) {
  if (text.text.empty() || v.rect.width <= 0 || v.rect.height <= 0) return;
  const float s = v.scale > 0 ? v.scale : 1.0f;
  const float boxW = v.rect.width / s, boxH = v.rect.height / s;
  const TextLayout layout = text.Layout();
  const float slack = kSlack / s;
  // Small pixel sizes draw a few per cent wider than the text measures (hinting): a width must
  // fit with that margin.
  const float width = text.preferredWidth() * kDrawnWidthMargin;
  const bool tooWide = !text.wrap && width > boxW + slack;
  // A wrapped text that breaks a word between its letters is cut as well.
  const bool brokenWord = text.wrap && width > boxW + slack && text.text.find(' ') == std::string::npos;
  // The label of a control (a button, a toggle, a tab) reads on one line.
  const bool controlLabel =
      v.object->GetComponentInParent<Selectable>() != nullptr && text.text.find('\n') == std::string::npos;
  const bool wrapsInControl = controlLabel && width > boxW + slack;
  if (tooWide || brokenWord || wrapsInControl || layout.height > boxH + slack) {
    faults.push_back("text does not fit: " + PathOf(v.object) + " \"" + text.text + "\" needs " +
                     std::to_string(static_cast<int>(std::max(layout.width, text.preferredWidth()))) + "x" +
                     std::to_string(static_cast<int>(layout.height)) + " in " + std::to_string(static_cast<int>(boxW)) +
                     "x" + std::to_string(static_cast<int>(boxH)));
  }
}

using Placed = std::vector<std::pair<const GameObject*, ScreenRect>>;

// The canvas's child a control lives under: a page, a bar, a pop-up layer. Controls of one layer
// are drawn side by side and must not overlap; a pop-up's layer covers the page below on purpose.
// Null for a control that is a child of the canvas itself.
const GameObject* LayerOf(const GameObject* go, const Canvas* canvas) {
  const GameObject* root = canvas->gameObject();
  for (const GameObject* o = go; o && o->parent(); o = o->parent()) {
    if (o->parent() == root) return o == go ? nullptr : o;
  }
  return nullptr;
}

bool IsAncestor(const GameObject* ancestor, const GameObject* go) {
  for (const GameObject* p = go->parent(); p; p = p->parent()) {
    if (p == ancestor) return true;
  }
  return false;
}

// Pairs of controls whose rectangles overlap. Across parents (acrossParents), only pairs whose
// parents differ count (siblings are reported on their own) and a control never overlaps one it
// lives inside.
void ReportOverlaps(const Placed& controls, bool acrossParents, std::vector<std::string>& faults) {
  for (std::size_t i = 0; i < controls.size(); ++i) {
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      const GameObject* a = controls[i].first;
      const GameObject* b = controls[j].first;
      if (acrossParents && (a->parent() == b->parent() || IsAncestor(a, b) || IsAncestor(b, a))) continue;
      const ScreenRect overlap = controls[i].second.Intersect(controls[j].second);
      if (overlap.width > kSlack && overlap.height > kSlack) {
        faults.push_back("controls overlap: " + PathOf(a) + " " + Describe(controls[i].second) + " and " +
                         (acrossParents ? PathOf(b) : b->name()) + " " + Describe(controls[j].second));
      }
    }
  }
}

}  // namespace

std::vector<std::string> FindLayoutFaults() {
  std::vector<std::string> faults;
  const ScreenRect window{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
  for (Canvas* canvas : UISystem::CanvasesInDrawOrder()) {
    std::map<const GameObject*, std::vector<std::pair<const GameObject*, ScreenRect>>> controlsByParent,
        controlsByLayer;
    UISystem::Walk(canvas, [&](const UISystem::Visit& v) {
      if (v.alpha <= 0.01f) return false;
      if (v.object->GetComponent<Canvas>() == nullptr && HasMask(v.object) && !Inside(v.rect, window)) {
        faults.push_back("scroll view leaves the window: " + PathOf(v.object) + " " + Describe(v.rect));
      }
      for (const auto& c : v.object->components()) {
        if (auto* text = dynamic_cast<TextBase*>(c.get());
            text && text->isActiveAndEnabled() && text->widgetAlpha > 0) {
          CheckText(*text, v, faults);
        }
        auto* control = dynamic_cast<Selectable*>(c.get());
        if (!control || !control->isActiveAndEnabled()) continue;
        if (!InsideMask(v.object) && !Inside(v.rect, window)) {
          faults.push_back("control leaves the window: " + PathOf(v.object) + " " + Describe(v.rect));
        }
        if (v.object->parent()) controlsByParent[v.object->parent()].emplace_back(v.object, v.rect);
        if (const GameObject* layer = LayerOf(v.object, canvas)) {
          const ScreenRect shown = v.rect.Intersect(v.clip);
          if (shown.width > 0 && shown.height > 0) controlsByLayer[layer].emplace_back(v.object, shown);
        }
        break;
      }
      return true;
    });
    for (const auto& [parent, controls] : controlsByParent) ReportOverlaps(controls, false, faults);
    for (const auto& [layer, controls] : controlsByLayer) ReportOverlaps(controls, true, faults);
  }
  return faults;
}

std::vector<std::string> FindSmallText(float minPixels) {
  std::vector<std::string> faults;
  for (Canvas* canvas : UISystem::CanvasesInDrawOrder()) {
    UISystem::Walk(canvas, [&](const UISystem::Visit& v) {
      if (v.alpha <= 0.01f) return false;
      for (const auto& c : v.object->components()) {
        auto* text = dynamic_cast<TextBase*>(c.get());
        if (!text || !text->isActiveAndEnabled() || text->widgetAlpha <= 0 || text->text.empty()) continue;
        const float drawn = text->fontSize * v.scale;
        if (drawn < minPixels - 0.01f) {
          faults.push_back("text drawn at " + std::to_string(drawn).substr(0, 5) + " px: " + PathOf(v.object) + " \"" +
                           text->text + "\"");
        }
      }
      return true;
    });
  }
  return faults;
}

std::vector<std::string> FindEmptyBands(float margin) {
  const float width = static_cast<float>(Screen::width());
  const float height = static_cast<float>(Screen::height());
  struct Edge {
    float reach;  // the nearest the content comes to the edge, in window pixels
    float scale;  // of the canvas that draws there
  };
  Edge left{width, 1}, right{width, 1}, bottom{height, 1};
  bool any = false;
  for (Canvas* canvas : UISystem::CanvasesInDrawOrder()) {
    UISystem::Walk(canvas, [&](const UISystem::Visit& v) {
      if (v.alpha <= 0.01f) return false;
      const auto* graphic = v.object->GetComponent<Graphic>();
      if (!graphic || !graphic->isActiveAndEnabled() || graphic->widgetAlpha <= 0) return true;
      const ScreenRect r = v.rect.Intersect(v.clip);
      if (r.width <= 0 || r.height <= 0) return true;
      if ((r.x <= kSlack && r.xMax() >= width - kSlack) || (r.y <= kSlack && r.yMax() >= height - kSlack)) return true;
      any = true;
      const float s = v.scale > 0 ? v.scale : 1.0f;
      // The sides are measured below the window's top quarter: a bar along the top whose controls
      // reach the edges does not hide a page that stops short of them.
      const bool belowTop = r.yMax() > height / 4;
      if (belowTop && r.x < left.reach) left = {std::max(0.0f, r.x), s};
      if (belowTop && width - r.xMax() < right.reach) right = {std::max(0.0f, width - r.xMax()), s};
      if (height - r.yMax() < bottom.reach) bottom = {std::max(0.0f, height - r.yMax()), s};
      return true;
    });
  }
  std::vector<std::string> bands;
  if (!any) return bands;
  for (const auto& [name, edge] : {std::pair{"left", left}, {"right", right}, {"foot", bottom}}) {
    if (edge.reach > margin * edge.scale + kSlack) {
      bands.push_back(std::string("an empty band of ") + std::to_string(static_cast<int>(edge.reach)) + " px at the " +
                      name);
    }
  }
  return bands;
}

}  // namespace engine
