#include "engine/ui/Builders.h"

namespace engine::ui {
namespace {

template <class T>
T* AddLabel(GameObject* parent, const std::string& name, const std::string& text, float size, TextAnchor alignment) {
  auto* go = GameObject::Create(name, parent);
  Rect(go)->Stretch();
  auto* label = go->AddComponent<T>();
  label->text = text;
  label->fontSize = size;
  label->alignment = alignment;
  label->color = theme().text;
  label->raycastTarget = false;
  return label;
}

// Controls keep their default size inside layout groups.
void PreferSize(GameObject* go, Vector2 size) {
  auto* e = go->AddComponent<LayoutElement>();
  e->preferredWidth = size.x;
  e->preferredHeight = size.y;
}

Image* AddRounded(GameObject* go, Color color, float radius) {
  auto* image = go->AddComponent<Image>();
  image->color = color;
  image->cornerRadius = radius;
  return image;
}

template <class T>
T* BuildInputField(GameObject* parent, const std::string& name, const std::string& placeholderText) {
  const Theme& t = theme();
  auto* go = GameObject::Create(name, parent);
  const Vector2 size{320, t.controlHeight};
  Rect(go)->Place({0.5f, 0.5f}, {0, 0}, size);
  PreferSize(go, size);
  Image* box = AddRounded(go, t.surface, t.radius);
  box->outlineWidth = 1.0f;
  box->outlineColor = t.border;
  auto* field = go->AddComponent<T>();
  field->targetGraphic = box;
  auto* text = AddLabel<TextLabel>(go, "Text", "", t.bodySize, TextAnchor::MiddleLeft);
  Rect(text->gameObject())->Stretch(12, 4, 12, 4);
  text->richText = false;
  text->wrap = false;
  auto* placeholder = AddLabel<TextLabel>(go, "Placeholder", placeholderText, t.bodySize, TextAnchor::MiddleLeft);
  Rect(placeholder->gameObject())->Stretch(12, 4, 12, 4);
  placeholder->richText = false;
  placeholder->wrap = false;
  placeholder->color = t.mutedText;
  placeholder->fontStyle = FontStyle::Italic;
  field->textComponent = text;
  field->placeholder = placeholder;
  return field;
}

}  // namespace

const Theme& theme() {
  static const Theme t;
  return t;
}

float ReadableScale() { return theme().minTextPixels / theme().smallSize; }

RectTransform* Rect(GameObject* object) {
  if (!object) return nullptr;
  if (auto* rt = object->GetComponent<RectTransform>()) return rt;
  return object->AddComponent<RectTransform>();
}

Canvas* MakeCanvas(const std::string& name, Vector2 referenceResolution, int sortOrder) {
  auto* go = GameObject::Create(name);
  Rect(go)->Stretch();
  auto* canvas = go->AddComponent<Canvas>();
  canvas->referenceResolution = referenceResolution;
  // Screens are laid out for the reference size: every control of it stays inside any window.
  canvas->screenMatchMode = Canvas::ScreenMatchMode::Expand;
  canvas->sortOrder = sortOrder;
  auto* bg = GameObject::Create("Background", go);
  Rect(bg)->Stretch();
  bg->AddComponent<Image>()->color = theme().background;
  return canvas;
}

Image* MakePanel(GameObject* parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax, Color color) {
  auto* go = GameObject::Create(name, parent);
  auto* rt = Rect(go);
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->pivot = {0.5f, 0.5f};
  rt->anchoredPosition = {0, 0};
  rt->sizeDelta = {0, 0};
  return AddRounded(go, color, theme().radius);
}

Image* MakeImage(GameObject* parent, const std::string& name, std::shared_ptr<Sprite> sprite, Vector2 size) {
  auto* go = GameObject::Create(name, parent);
  Rect(go)->Place({0.5f, 0.5f}, {0, 0}, size);
  auto* image = go->AddComponent<Image>();
  image->sprite = std::move(sprite);
  image->preserveAspect = true;
  return image;
}

RawImage* MakeRawImage(GameObject* parent, const std::string& name, Vector2 size) {
  auto* go = GameObject::Create(name, parent);
  Rect(go)->Place({0.5f, 0.5f}, {0, 0}, size);
  return go->AddComponent<RawImage>();
}

TextLabel* MakeLabel(GameObject* parent, const std::string& name, const std::string& text, float size,
                     TextAnchor alignment) {
  return AddLabel<TextLabel>(parent, name, text, size, alignment);
}

Text* MakeText(GameObject* parent, const std::string& name, const std::string& text, float size, TextAnchor alignment) {
  return AddLabel<Text>(parent, name, text, size, alignment);
}

Button* MakeButton(GameObject* parent, const std::string& name, const std::string& label, ButtonStyle style) {
  const Theme& t = theme();
  auto* go = GameObject::Create(name, parent);
  const Vector2 size{180, t.controlHeight};
  Rect(go)->Place({0.5f, 0.5f}, {0, 0}, size);
  PreferSize(go, size);
  Image* image = AddRounded(go, t.primary, t.radius);
  auto* button = go->AddComponent<Button>();
  button->targetGraphic = image;
  auto* text = AddLabel<TextLabel>(go, "Label", label, t.bodySize, TextAnchor::MiddleCenter);
  Rect(text->gameObject())->Stretch(8, 2, 8, 2);
  text->color = t.onPrimary;
  text->wrap = false;
  if (style == ButtonStyle::Quiet) {
    image->color = t.surface;
    image->outlineWidth = 1.0f;
    image->outlineColor = t.border;
    text->color = t.text;
  } else if (style == ButtonStyle::Danger) {
    image->color = t.danger;
  }
  return button;
}

namespace {
// Far enough for any window: a pop-up's layer may be a child of a page, not of the canvas.
constexpr float kOverscan = 4096.0f;
}  // namespace

void FillPopupHeight(const Popup& popup, float inset) {
  RectTransform* rt = Rect(popup.card->gameObject());
  const float width = rt->sizeDelta.x;
  rt->anchorMin = {0.5f, 0.0f};
  rt->anchorMax = {0.5f, 1.0f};
  rt->pivot = {0.5f, 0.5f};
  rt->anchoredPosition = {0, 0};
  rt->sizeDelta = {width, -2 * (kOverscan + inset)};
}

Popup MakePopup(GameObject* parent, const std::string& name, Vector2 size, PopupPlacement placement,
                float bottomInset) {
  const Theme& t = theme();
  Image* dim = MakePanel(parent, name, {0, 0}, {1, 1}, t.text.WithAlpha(0.45f));
  dim->cornerRadius = 0;
  Rect(dim->gameObject())->Stretch(-kOverscan, -kOverscan, -kOverscan, -kOverscan);
  Image* card = MakePanel(dim->gameObject(), "Card", {0.5f, 0.5f}, {0.5f, 0.5f}, t.panel);
  card->cornerRadius = t.radius * 1.6f;
  card->outlineWidth = 1;
  card->outlineColor = t.border;
  if (placement == PopupPlacement::Centre) {
    Rect(card->gameObject())->Place({0.5f, 0.5f}, {0, 0}, size);
  } else {
    // The parent's bottom edge, seen from the layer, is kOverscan above the layer's own.
    RectTransform* rt = Rect(card->gameObject());
    rt->anchorMin = rt->anchorMax = {0.5f, 1.0f};
    rt->pivot = {0.5f, 1.0f};
    rt->sizeDelta = size;
    rt->anchoredPosition = {0, -(kOverscan + bottomInset)};
  }
  return {dim->gameObject(), card};
}

TextInputField* MakeInputField(GameObject* parent, const std::string& name, const std::string& placeholder) {
  return BuildInputField<TextInputField>(parent, name, placeholder);
}

InputField* MakeLegacyInputField(GameObject* parent, const std::string& name, const std::string& placeholder) {
  return BuildInputField<InputField>(parent, name, placeholder);
}

TextDropdown* MakeDropdown(GameObject* parent, const std::string& name) {
  const Theme& t = theme();
  auto* go = GameObject::Create(name, parent);
  const Vector2 size{280, t.controlHeight};
  Rect(go)->Place({0.5f, 0.5f}, {0, 0}, size);
  PreferSize(go, size);
  Image* box = AddRounded(go, t.surface, t.radius);
  box->outlineWidth = 1.0f;
  box->outlineColor = t.border;
  auto* dropdown = go->AddComponent<TextDropdown>();
  dropdown->targetGraphic = box;
  auto* caption = AddLabel<TextLabel>(go, "Label", "", t.bodySize, TextAnchor::MiddleLeft);
  Rect(caption->gameObject())->Stretch(12, 2, 76, 2);
  caption->wrap = false;
  auto* pictureGo = GameObject::Create("Image", go);
  Rect(pictureGo)->Place({1.0f, 0.5f}, {-36, 0}, {28, 28});
  auto* picture = pictureGo->AddComponent<Image>();
  picture->preserveAspect = true;
  picture->raycastTarget = false;
  picture->widgetAlpha = 0.0f;
  auto* arrowGo = GameObject::Create("Arrow", go);
  Rect(arrowGo)->Place({1.0f, 0.5f}, {-8, 0}, {24, 24});
  auto* arrow = arrowGo->AddComponent<Image>();
  arrow->sprite = TextDropdown::ChevronSprite();
  arrow->preserveAspect = true;
  arrow->raycastTarget = false;
  arrow->color = t.mutedText;
  dropdown->captionText = caption;
  dropdown->captionImage = picture;
  return dropdown;
}

Toggle* MakeToggle(GameObject* parent, const std::string& name, const std::string& label, ToggleGroup* group) {
  const Theme& t = theme();
  auto* go = GameObject::Create(name, parent);
  const Vector2 size{240, 36};
  Rect(go)->Place({0.5f, 0.5f}, {0, 0}, size);
  PreferSize(go, size);
  // The whole row (box and label) takes the click.
  go->AddComponent<Image>()->color = Color::clear();
  auto* toggle = go->AddComponent<Toggle>();
  auto* boxGo = GameObject::Create("Background", go);
  Rect(boxGo)->Place({0.0f, 0.5f}, {0, 0}, {28, 28});
  Image* box = AddRounded(boxGo, t.surface, 6.0f);
  box->outlineWidth = 1.5f;
  box->outlineColor = t.border;
  box->raycastTarget = false;
  auto* checkGo = GameObject::Create("Checkmark", boxGo);
  Rect(checkGo)->Stretch(6, 6, 6, 6);
  Image* check = AddRounded(checkGo, t.primary, 3.0f);
  check->raycastTarget = false;
  check->widgetAlpha = 0.0f;
  auto* text = AddLabel<TextLabel>(go, "Label", label, t.bodySize, TextAnchor::MiddleLeft);
  Rect(text->gameObject())->Stretch(38, 0, 0, 0);
  toggle->targetGraphic = box;
  toggle->graphic = check;
  if (group) toggle->SetGroup(group);
  return toggle;
}

Scrollbar* MakeScrollbar(GameObject* parent, const std::string& name, Scrollbar::Direction direction) {
  const Theme& t = theme();
  const bool vertical =
      direction == Scrollbar::Direction::BottomToTop || direction == Scrollbar::Direction::TopToBottom;
  auto* go = GameObject::Create(name, parent);
  auto* rt = Rect(go);
  if (vertical) {
    rt->anchorMin = {1, 0};
    rt->anchorMax = {1, 1};
    rt->pivot = {1, 0.5f};
    rt->sizeDelta = {10, 0};
  } else {
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1};
    rt->sizeDelta = {0, 10};
  }
  rt->anchoredPosition = {0, 0};
  AddRounded(go, t.border.WithAlpha(0.5f), 5.0f);
  auto* bar = go->AddComponent<Scrollbar>();
  bar->direction = direction;
  auto* area = GameObject::Create("Sliding Area", go);
  Rect(area)->Stretch();
  auto* handleGo = GameObject::Create("Handle", area);
  Rect(handleGo)->Stretch();
  Image* handle = AddRounded(handleGo, t.mutedText.WithAlpha(0.8f), 5.0f);
  bar->handleRect = Rect(handleGo);
  bar->targetGraphic = handle;
  bar->UpdateHandle();
  return bar;
}

ScrollRect* MakeScrollView(GameObject* parent, const std::string& name, ScrollAxis axis) {
  const bool vertical = axis == ScrollAxis::Vertical;
  auto* go = GameObject::Create(name, parent);
  Rect(go)->Stretch();
  // Transparent, so that the wheel reaches the view between its rows.
  go->AddComponent<Image>()->color = Color::clear();
  auto* scroll = go->AddComponent<ScrollRect>();
  scroll->vertical = vertical;
  scroll->horizontal = !vertical;

  auto* viewport = GameObject::Create("Viewport", go);
  if (vertical)
    Rect(viewport)->Stretch(0, 0, 14, 0);
  else
    Rect(viewport)->Stretch(0, 0, 0, 14);
  viewport->AddComponent<RectMask2D>();
  viewport->AddComponent<Image>()->color = Color::clear();

  auto* content = GameObject::Create("Content", viewport);
  auto* crt = Rect(content);
  auto* fitter = content->AddComponent<ContentSizeFitter>();
  HorizontalOrVerticalLayoutGroup* group;
  if (vertical) {
    crt->anchorMin = {0, 0};
    crt->anchorMax = {1, 0};
    crt->pivot = {0, 0};
    crt->sizeDelta = {0, 0};
    group = content->AddComponent<VerticalLayoutGroup>();
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  } else {
    crt->anchorMin = {0, 0};
    crt->anchorMax = {0, 1};
    crt->pivot = {0, 0};
    crt->sizeDelta = {0, 0};
    group = content->AddComponent<HorizontalLayoutGroup>();
    fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
  }
  crt->anchoredPosition = {0, 0};
  group->spacing = 6;
  group->padding = {4, 4, 4, 4};

  Scrollbar* bar = MakeScrollbar(go, vertical ? "Scrollbar Vertical" : "Scrollbar Horizontal",
                                 vertical ? Scrollbar::Direction::BottomToTop : Scrollbar::Direction::LeftToRight);
  scroll->content = crt;
  scroll->viewport = Rect(viewport);
  if (vertical)
    scroll->verticalScrollbar = bar;
  else
    scroll->horizontalScrollbar = bar;
  return scroll;
}

}  // namespace engine::ui
