#include "screens/learning/ChoiceTile.h"

#include <algorithm>
#include <utility>

#include "engine/text/Casing.h"
#include "engine/text/CodePoints.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace wp {

namespace {
void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}
}  // namespace

void ChoiceTile::Awake() {
  if (!toggle) toggle = GetComponent<engine::Toggle>();
}

void ChoiceTile::SetGroup(engine::ToggleGroup* group, bool on) {
  engine::Toggle* t = toggle.Get();
  if (!t) return;
  t->SetGroup(group);
  t->SetIsOn(on);
}

void ChoiceTile::SetAction(std::function<void(bool)> action) {
  engine::Toggle* t = toggle.Get();
  if (!t) return;
  t->onValueChanged.RemoveAllListeners();
  t->onValueChanged.AddListener(std::move(action));
}

void ChoiceTile::ShowText(const std::string& text) {
  SetShown(textRoot, true);
  SetShown(pictureRoot, false);
  mode = kTextMode;
  if (engine::TextLabel* l = label.Get()) l->text = engine::intl::ToUpper(text);
}

void ChoiceTile::ShowPicture(std::shared_ptr<engine::Sprite> sprite, const std::string& captionText) {
  SetShown(pictureRoot, true);
  SetShown(textRoot, false);
  if (engine::Image* p = picture.Get()) p->sprite = std::move(sprite);
  if (engine::TextLabel* c = caption.Get()) c->text = captionText;
  mode = kPictureMode;
}

void ChoiceTile::OnPointerEnter(const engine::PointerEventData&) {
  if (mode != kPictureMode) return;
  engine::GameObject* preview = hoverPreview.Get();
  if (!preview) return;
  engine::GameObject* target = gameObject()->parent();
  for (int i = 0; i < 2 && target; ++i) target = target->parent();
  if (!target) return;
  MovePreview(target);
  PlaceBesideTile();
  preview->SetAsLastSibling();
  preview->SetActive(true);
}

void ChoiceTile::PlaceBesideTile() {
  engine::GameObject* preview = hoverPreview.Get();
  auto* rect = preview ? preview->GetComponent<engine::RectTransform>() : nullptr;
  engine::GameObject* parent = preview ? preview->parent() : nullptr;
  if (!rect || !parent) return;
  // Beside the tile, on the right where it fits, else on the left; top-aligned with the tile and
  // kept inside the window, so that it covers neither the word list below nor leaves the window.
  constexpr float kGapUnits = 8.0f;
  const float scale = rect->scaleFactor() > 0 ? rect->scaleFactor() : 1.0f;
  const engine::ScreenRect tile = engine::RectTransform::WorldRectOf(gameObject());
  const engine::ScreenRect own = rect->worldRect();
  const float windowWidth = static_cast<float>(engine::Screen::width());
  const float windowHeight = static_cast<float>(engine::Screen::height());
  const float gap = kGapUnits * scale;
  float x = tile.xMax() + gap;
  if (x + own.width > windowWidth) x = tile.x - gap - own.width;
  x = std::clamp(x, 0.0f, std::max(0.0f, windowWidth - own.width));
  const float y = std::clamp(tile.y, 0.0f, std::max(0.0f, windowHeight - own.height));
  rect->PlaceAtWorld({x, y, own.width, own.height});
}

void ChoiceTile::OnPointerExit(const engine::PointerEventData&) {
  if (mode != kPictureMode) return;
  engine::GameObject* preview = hoverPreview.Get();
  if (!preview) return;
  MovePreview(gameObject());
  preview->SetActive(false);
}

void ChoiceTile::MovePreview(engine::GameObject* parent) {
  engine::GameObject* preview = hoverPreview.Get();
  auto* rect = preview->GetComponent<engine::RectTransform>();
  if (!rect) {
    preview->SetParent(parent, true);
    return;
  }
  // Interface rectangles follow their parent: re-anchor at the parent's top-left corner so that
  // the preview keeps its rectangle on the screen.
  const engine::ScreenRect before = rect->worldRect();
  preview->SetParent(parent, true);
  rect->PlaceAtWorld(before);
}

}  // namespace wp
