#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include <unicode/uloc.h>

#include "engine/ui/UISystem.h"
#include "engine/ui/UiInternal.h"

namespace engine {
namespace {
int gWidth = 1280;
int gHeight = 800;
}  // namespace

int Screen::width() { return gWidth; }
int Screen::height() { return gHeight; }
void Screen::SetSize(int width, int height) {
  gWidth = std::max(1, width);
  gHeight = std::max(1, height);
}

namespace {

float ReferenceScale(const Canvas& canvas) {
  const Vector2 reference = canvas.referenceResolution;
  if (reference.x <= 0 || reference.y <= 0) return 1.0f;
  const float w = static_cast<float>(Screen::width()) / reference.x;
  const float h = static_cast<float>(Screen::height()) / reference.y;
  if (canvas.screenMatchMode == Canvas::ScreenMatchMode::Expand) return std::min(w, h);
  const float m = std::clamp(canvas.matchWidthOrHeight, 0.0f, 1.0f);
  return std::exp2(std::log2(w) + (std::log2(h) - std::log2(w)) * m);
}

}  // namespace

float Canvas::scaleFactor() const {
  if (scaleMode == ScaleMode::ConstantPixelSize) return constantScaleFactor > 0 ? constantScaleFactor : 1.0f;
  const float scale = ReferenceScale(*this);
  return minScaleFactor > 0 ? std::max(scale, minScaleFactor) : scale;
}

Vector2 Canvas::logicalSize() const {
  const float s = scaleFactor();
  return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

bool Canvas::MirroredAt(const GameObject* object) {
  const Canvas* root = nullptr;
  for (const GameObject* go = object; go; go = go->parent()) {
    if (auto* c = go->GetComponent<Canvas>()) root = c;
  }
  return root && root->mirrored;
}

bool Canvas::IsRightToLeftCulture(const std::string& cultureName) {
  if (cultureName.empty()) return false;
  return uloc_isRightToLeft(cultureName.c_str()) != 0;
}

bool Canvas::isRootCanvas() const {
  for (GameObject* go = gameObject() ? gameObject()->parent() : nullptr; go; go = go->parent()) {
    if (go->GetComponent<Canvas>()) return false;
  }
  return true;
}

void Canvas::OnEnable() { UISystem::CanvasEnabled(this); }
void Canvas::OnDisable() { UISystem::CanvasDisabled(this); }

CanvasGroup::Effect CanvasGroup::EffectOn(const GameObject* object) {
  Effect e;
  for (const GameObject* go = object; go; go = go->parent()) {
    bool stop = false;
    for (const auto& c : go->components()) {
      if (!(ui_detail::RolesOf(c.get()) & ui_detail::kCanvasGroup)) continue;
      auto* g = static_cast<CanvasGroup*>(c.get());
      if (!g->enabled()) continue;
      e.alpha *= g->alpha;
      e.interactable = e.interactable && g->interactable;
      e.blocksRaycasts = e.blocksRaycasts && g->blocksRaycasts;
      stop = stop || g->ignoreParentGroups;
    }
    if (stop) break;
  }
  return e;
}

}  // namespace engine
