#include "engine/ui/Dropdown.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/io/Log.h"
#include "engine/ui/Builders.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiInternal.h"

namespace engine {
namespace {

// Covers the window under an open list: a click anywhere outside the list closes it.
// Escape closes it too, and gives the focus back to the drop-down.
class DropdownBlocker : public Behaviour, public IPointerClickHandler, public ICancelHandler {
 public:
  Ref<TextDropdown> owner;
  void OnPointerClick(const PointerEventData&) override {
    if (TextDropdown* d = owner.Get()) d->Hide();
  }
  void OnCancel() override {
    TextDropdown* d = owner.Get();
    if (!d) return;
    d->Hide();
    KeyboardNavigation::Focus(d);
  }
};

GameObject* TopCanvasObject(GameObject* from) {
  GameObject* top = nullptr;
  for (GameObject* go = from; go; go = go->parent()) {
    if (go->GetComponent<Canvas>()) top = go;
  }
  return top ? top : from->root();
}

}  // namespace

void TextDropdown::ClearOptions() {
  options_.clear();
  value_ = 0;
  RefreshShownValue();
}

void TextDropdown::AddOptions(const std::vector<OptionData>& options) {
  options_.insert(options_.end(), options.begin(), options.end());
  value_ = Clamp(value_);
  RefreshShownValue();
}

void TextDropdown::AddOptions(const std::vector<std::string>& texts) {
  std::vector<OptionData> options;
  options.reserve(texts.size());
  for (const auto& t : texts) options.push_back({t, nullptr, Color::white()});
  AddOptions(options);
}

std::string TextDropdown::OptionText(int index) const {
  if (index < 0 || index >= optionCount()) {
    Debug::LogWarning("Dropdown option " + std::to_string(index) + " is out of range (" +
                      std::to_string(optionCount()) + " options)");
    return {};
  }
  return options_[static_cast<std::size_t>(index)].text;
}

int TextDropdown::Clamp(int value) const {
  if (options_.empty()) return 0;
  return std::clamp(value, 0, optionCount() - 1);
}

void TextDropdown::SetValue(int value) {
  value = Clamp(value);
  if (value == value_) return;
  value_ = value;
  RefreshShownValue();
  onValueChanged.Invoke(value_);
}

void TextDropdown::SetValueWithoutNotify(int value) {
  value_ = Clamp(value);
  RefreshShownValue();
}

void TextDropdown::RefreshShownValue() {
  const OptionData* shown = options_.empty() ? nullptr : &options_[static_cast<std::size_t>(value_)];
  if (TextBase* caption = captionText.Get()) caption->text = shown ? shown->text : std::string();
  if (Image* picture = captionImage.Get()) {
    picture->sprite = shown ? shown->image : nullptr;
    picture->color = shown ? shown->color : Color::white();
    picture->widgetAlpha = picture->sprite ? 1.0f : 0.0f;
  }
}

void TextDropdown::Show() {
  if (IsExpanded() || !isActiveAndEnabled() || !IsInteractable()) return;
  const ui::Theme& t = ui::theme();
  GameObject* top = TopCanvasObject(gameObject());
  const float scale = ui_detail::ScaleOf(gameObject());
  const ScreenRect me = RectTransform::WorldRectOf(gameObject());
  {
    BuildScope scope;
    auto* blocker = GameObject::Create("Blocker", top);
    ui::Rect(blocker)->Stretch();
    blocker->AddComponent<Image>()->color = Color::clear();
    blocker->AddComponent<DropdownBlocker>()->owner = this;

    const float rows = static_cast<float>(std::max(1, optionCount()));
    const float height = std::min(listMaxHeight, rows * itemHeight + 8.0f);
    const float width = me.width / scale;
    // In the canvas's own (unmirrored) units: under a mirrored canvas the list is placed where
    // the drop-down stands before mirroring, so that both land at the same place on the screen.
    const float x = (Canvas::MirroredAt(gameObject()) ? static_cast<float>(Screen::width()) - me.xMax() : me.x) / scale;
    float y = me.yMax() / scale + 4.0f;
    // Opens upwards when it would leave the window and there is room above.
    if (y + height > static_cast<float>(Screen::height()) / scale && me.y / scale - 4.0f - height >= 0) {
      y = me.y / scale - 4.0f - height;
    }
    Image* panel = ui::MakePanel(top, "Dropdown List", {0, 0}, {0, 0}, t.surface);
    // Held by the canvas edge nearer the drop-down, so that it stays beside it when the window
    // changes size while the list is open (a control at the right edge keeps its right inset).
    const float canvasWidth = static_cast<float>(Screen::width()) / scale;
    if (x + width / 2 > canvasWidth / 2) {
      ui::Rect(panel->gameObject())->Place({1, 0}, {x + width - canvasWidth, y}, {width, height});
    } else {
      ui::Rect(panel->gameObject())->Place({0, 0}, {x, y}, {width, height});
    }
    panel->outlineWidth = 1.0f;
    panel->outlineColor = t.border;
    ScrollRect* scroll = ui::MakeScrollView(panel->gameObject(), "Scroll View");
    ui::Rect(scroll->gameObject())->Stretch(2, 2, 2, 2);
    GameObject* rowsParent = scroll->content->gameObject();
    if (auto* group = rowsParent->GetComponent<VerticalLayoutGroup>()) group->spacing = 0;
    Ref<TextDropdown> self(this);
    for (int i = 0; i < optionCount(); ++i) {
      const OptionData& option = options_[static_cast<std::size_t>(i)];
      Button* item = ui::MakeButton(rowsParent, "Item " + std::to_string(i) + ": " + option.text, option.text);
      item->GetComponent<LayoutElement>()->preferredHeight = itemHeight;
      auto* image = item->GetComponent<Image>();
      image->color = i == value_ ? t.selection : t.surface;
      image->cornerRadius = 6.0f;
      auto* label = item->gameObject()->GetComponentInChildren<TextBase>(true);
      label->color = t.text;
      label->alignment = TextAnchor::MiddleLeft;
      const float inset = option.image ? itemHeight : 12.0f;
      ui::Rect(label->gameObject())->Stretch(inset, 0, 8, 0);
      if (option.image) {
        Image* picture =
            ui::MakeImage(item->gameObject(), "Item Image", option.image, {itemHeight - 10, itemHeight - 10});
        ui::Rect(picture->gameObject())->Place({0, 0.5f}, {6, 0}, {itemHeight - 10, itemHeight - 10});
        picture->color = option.color;
        picture->raycastTarget = false;
      }
      item->onClick.AddListener(item, [self, i] {
        if (TextDropdown* d = self.Get()) d->Choose(i);
      });
    }
    if (optionCount() > 1)
      scroll->SetVerticalNormalizedPosition(1.0f - static_cast<float>(value_) / static_cast<float>(optionCount() - 1));
    list_ = panel->gameObject();
    blocker_ = blocker;
  }
  onListShown.Invoke(list_.Get());
}

void TextDropdown::Hide() {
  if (GameObject* list = list_.Get()) Destroy(list);
  if (GameObject* blocker = blocker_.Get()) Destroy(blocker);
  list_ = nullptr;
  blocker_ = nullptr;
}

ScrollRect* TextDropdown::listScrollRect() const {
  GameObject* list = list_.Get();
  return list ? list->GetComponentInChildren<ScrollRect>(true) : nullptr;
}

void TextDropdown::Choose(int index) {
  Ref<TextDropdown> self(this);
  SetValue(index);
  if (self) Hide();
}

void TextDropdown::OnPointerClick(const PointerEventData& data) {
  if (data.button != 0 || !isActiveAndEnabled() || !IsInteractable()) return;
  if (IsExpanded())
    Hide();
  else
    Show();
}

void TextDropdown::OnSubmit() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  if (IsExpanded()) {
    Hide();
    return;
  }
  Show();
  ScrollRect* scroll = listScrollRect();
  GameObject* rows = scroll && scroll->content ? scroll->content->gameObject() : nullptr;
  if (rows && value_ < rows->childCount()) {
    if (auto* item = rows->GetChild(value_)->GetComponent<Selectable>()) KeyboardNavigation::Focus(item);
  }
}

void TextDropdown::OnDisable() {
  Selectable::OnDisable();
  Hide();
}

std::shared_ptr<Sprite> TextDropdown::ChevronSprite() {
  static const std::shared_ptr<Sprite> chevron = [] {
    // Two strokes meeting below the middle, anti-aliased by each pixel's distance to them.
    constexpr int kSide = 32;
    constexpr float kHalfWidth = 1.7f;
    struct Point {
      float x, y;
    };
    const Point left{7.5f, 11.5f}, tip{16.0f, 20.0f}, right{24.5f, 11.5f};
    const auto distance = [](Point p, Point a, Point b) {
      const float dx = b.x - a.x, dy = b.y - a.y;
      const float t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
      return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
    };
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kSide * kSide * 4), 255);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const Point p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
        const float d = std::min(distance(p, left, tip), distance(p, tip, right));
        const float coverage = std::clamp(kHalfWidth + 0.5f - d, 0.0f, 1.0f);
        rgba[static_cast<std::size_t>((y * kSide + x) * 4 + 3)] =
            static_cast<std::uint8_t>(std::lround(coverage * 255));
      }
    }
    auto texture = Texture2D::Create(kSide, kSide);
    texture->name = "chevron";
    (void)texture->SetPixels(std::move(rgba));
    return Sprite::Create(texture, Rect{0, 0, kSide, kSide});
  }();
  return chevron;
}

}  // namespace engine
