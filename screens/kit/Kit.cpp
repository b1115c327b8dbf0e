#include "screens/kit/Kit.h"

namespace wp::kit {

using engine::GameObject;
using engine::Vector2;
namespace ui = engine::ui;

void Fix(GameObject* object, Vector2 position, Vector2 size) { ui::Rect(object)->Place({0, 0}, position, size); }

void GrowDown(GameObject* object, float bottomInset) {
  engine::RectTransform* rt = ui::Rect(object);
  const float top = rt->anchoredPosition.y - rt->pivot.y * rt->sizeDelta.y;
  rt->anchorMin.y = 0;
  rt->anchorMax.y = 1;
  rt->pivot.y = 0;
  rt->anchoredPosition.y = top;
  rt->sizeDelta.y = -(top + bottomInset);
}

void PinToBottom(GameObject* object, float bottomInset) {
  engine::RectTransform* rt = ui::Rect(object);
  rt->anchorMin.y = rt->anchorMax.y = 1;
  rt->pivot.y = 1;
  rt->anchoredPosition.y = -bottomInset;
}

void FromFoot(GameObject* object, float top) {
  engine::RectTransform* rt = ui::Rect(object);
  const float height = rt->sizeDelta.y;
  rt->anchorMin.y = rt->anchorMax.y = 1;
  rt->pivot.y = 0;
  rt->anchoredPosition.y = -top;
  rt->sizeDelta.y = height;
}

void PinToRight(GameObject* object, float rightInset) {
  engine::RectTransform* rt = ui::Rect(object);
  rt->anchorMin.x = rt->anchorMax.x = 1;
  rt->pivot.x = 1;
  rt->anchoredPosition.x = -rightInset;
}

namespace {

template <class Group>
GameObject* MakeGroup(GameObject* parent, const std::string& name, float spacing, engine::RectOffset padding) {
  GameObject* go = GameObject::Create(name, parent);
  ui::Rect(go)->Stretch();
  auto* group = go->AddComponent<Group>();
  group->spacing = spacing;
  group->padding = padding;
  group->childControlWidth = true;
  group->childControlHeight = true;
  return go;
}

}  // namespace

GameObject* MakeColumn(GameObject* parent, const std::string& name, float spacing, engine::RectOffset padding) {
  return MakeGroup<engine::VerticalLayoutGroup>(parent, name, spacing, padding);
}

GameObject* MakeRow(GameObject* parent, const std::string& name, float spacing, engine::RectOffset padding) {
  return MakeGroup<engine::HorizontalLayoutGroup>(parent, name, spacing, padding);
}

GameObject* Prefer(GameObject* object, float width, float height) {
  engine::LayoutElement* element = LayoutOf(object);
  if (width >= 0) {
    element->preferredWidth = element->minWidth = width;
    element->flexibleWidth = 0;
  }
  if (height >= 0) {
    element->preferredHeight = element->minHeight = height;
    element->flexibleHeight = 0;
  }
  return object;
}

GameObject* Flex(GameObject* object, float widthWeight, float heightWeight, float minWidth, float minHeight) {
  engine::LayoutElement* element = LayoutOf(object);
  element->flexibleWidth = widthWeight;
  element->flexibleHeight = heightWeight;
  element->minWidth = minWidth;
  element->minHeight = minHeight;
  return object;
}

GameObject* Overlay(GameObject* object) {
  LayoutOf(object)->ignoreLayout = true;
  return object;
}

engine::LayoutElement* LayoutOf(GameObject* object) {
  auto* element = object->GetComponent<engine::LayoutElement>();
  return element ? element : object->AddComponent<engine::LayoutElement>();
}

engine::Image* MakeCard(GameObject* parent, const std::string& name, Vector2 position, Vector2 size, CardStyle style) {
  const ui::Theme& t = ui::theme();
  engine::Image* card = ui::MakePanel(parent, name, {0, 0}, {0, 0}, t.panel);
  card->cornerRadius = t.radius * 1.6f;
  card->outlineWidth = 1;
  card->outlineColor = t.border;
  if (style == CardStyle::Surface) card->color = t.surface;
  if (style == CardStyle::Screen) card->color = t.text.WithAlpha(0.06f);
  Fix(card->gameObject(), position, size);
  return card;
}

engine::Button* MakeButton(GameObject* parent, const std::string& name, const char* key, ButtonStyle style) {
  engine::Button* button = ui::MakeButton(parent, name, "", style);
  return key ? Keyed(button, key) : button;
}

engine::TextLabel* MakeCaption(GameObject* parent, const std::string& name, const std::string& text, float size,
                               engine::TextAnchor alignment, engine::Color color) {
  engine::TextLabel* label = ui::MakeLabel(parent, name, text, size, alignment);
  label->color = color;
  label->raycastTarget = false;
  return label;
}

Popup MakePopup(GameObject* parent, const std::string& name, Vector2 size, const char* titleKey,
                PopupPlacement placement) {
  const ui::Theme& t = ui::theme();
  const ui::Popup base = ui::MakePopup(parent, name, size, placement, kMargin);
  Popup made{base.layer, base.card->gameObject(), nullptr};
  if (titleKey != nullptr) {
    made.title = Keyed(MakeCaption(made.card, "Title", "", t.titleSize * 0.8f, engine::TextAnchor::MiddleLeft, t.text),
                       titleKey);
    Fix(made.title->gameObject(), {32, 18}, {size.x - 64, 40});
  }
  return made;
}

MessageBox MakeMessageBox(GameObject* parent, const std::string& name, MessageStyle style) {
  const ui::Theme& t = ui::theme();
  engine::Image* box = ui::MakePanel(parent, name, {0, 0}, {0, 0}, t.text.WithAlpha(0.88f));
  box->cornerRadius = t.radius;
  const bool toast = style == MessageStyle::Toast;
  box->raycastTarget = !toast;
  MessageBox made{box->gameObject(), MakeCaption(box->gameObject(), "Text", "", t.bodySize,
                                                 engine::TextAnchor::MiddleCenter, t.onPrimary)};
  ui::Rect(made.label->gameObject())->Stretch(16, toast ? 6.0f : 8.0f, 16, toast ? 6.0f : 8.0f);
  made.box->SetActive(false);
  return made;
}

engine::Toggle* MakeSegment(GameObject* parent, const std::string& name, const std::string& label,
                            engine::ToggleGroup* group, float width) {
  const ui::Theme& t = ui::theme();
  GameObject* go = GameObject::Create(name, parent);
  ui::Rect(go)->Place({0, 0}, {0, 0}, {width, t.controlHeight});
  auto* element = go->AddComponent<engine::LayoutElement>();
  element->preferredWidth = width;
  element->preferredHeight = t.controlHeight;
  engine::Image* back = go->AddComponent<engine::Image>();
  back->color = t.surface;
  back->cornerRadius = t.radius;
  back->outlineWidth = 1;
  back->outlineColor = t.border;
  auto* toggle = go->AddComponent<engine::Toggle>();
  engine::Image* fill = ui::MakePanel(go, "Selected", {0, 0}, {1, 1}, t.selection);
  fill->cornerRadius = t.radius;
  fill->outlineWidth = 1.5f;
  fill->outlineColor = t.primary;
  fill->raycastTarget = false;
  fill->widgetAlpha = 0.0f;
  MakeCaption(go, "Label", label, t.bodySize, engine::TextAnchor::MiddleCenter, t.text);
  toggle->targetGraphic = back;
  toggle->graphic = fill;
  if (group) toggle->SetGroup(group);
  return toggle;
}

SegmentedControl MakeSegmentedControl(GameObject* parent, const std::string& name,
                                      const std::vector<SegmentSpec>& segments) {
  SegmentedControl made;
  made.row = GameObject::Create(name, parent);
  auto* layout = made.row->AddComponent<engine::HorizontalLayoutGroup>();
  layout->spacing = 8;
  layout->childForceExpandWidth = false;
  made.group = made.row->AddComponent<engine::ToggleGroup>();
  made.group->allowSwitchOff = false;
  for (const SegmentSpec& spec : segments) {
    engine::Toggle* segment = MakeSegment(made.row, spec.name, "", made.group, spec.width);
    if (spec.key != nullptr) Keyed(segment, spec.key);
    segment->SetIsOnWithoutNotify(made.segments.empty());
    made.segments.push_back(segment);
  }
  return made;
}

ToggleRowParts MakeToggleRow(GameObject* parent, const std::string& name, Vector2 size) {
  const ui::Theme& t = ui::theme();
  ToggleRowParts row;
  row.object = GameObject::Create(name, parent);
  ui::Rect(row.object)->Place({0, 0}, {0, 0}, size);
  row.object->AddComponent<engine::LayoutElement>()->preferredHeight = size.y;
  engine::Image* back = row.object->AddComponent<engine::Image>();
  back->color = t.surface;
  back->cornerRadius = 6;
  row.toggle = row.object->AddComponent<engine::Toggle>();
  row.fill = ui::MakePanel(row.object, "Selected", {0, 0}, {1, 1}, t.selection);
  row.fill->cornerRadius = 6;
  row.fill->raycastTarget = false;
  row.fill->widgetAlpha = 0.0f;
  row.label = MakeCaption(row.object, "Label", "", t.bodySize, engine::TextAnchor::MiddleLeft, t.text);
  ui::Rect(row.label->gameObject())->Stretch(14, 0, 8, 0);
  // One line whatever the record's text: a row is tall enough for two lines of body text, so a
  // wrapped name would spill its last letters onto a second line instead of ending in "…".
  row.label->wrap = false;
  row.label->ellipsis = true;
  row.toggle->targetGraphic = back;
  row.toggle->graphic = row.fill;
  return row;
}

VideoPanel* MakeVideoPanel(GameObject* parent, const std::string& name) {
  GameObject* holder = GameObject::Create(name, parent);
  ui::Rect(holder)->Stretch(12, 12, 12, 12);
  engine::RawImage* raw = ui::MakeRawImage(holder, "Video");
  ui::Rect(raw->gameObject())->Stretch();
  raw->color = engine::Color::clear();
  raw->raycastTarget = false;
  auto* fitter = raw->gameObject()->AddComponent<engine::AspectRatioFitter>();
  fitter->aspectMode = engine::AspectRatioFitter::AspectMode::FitInParent;
  fitter->aspectRatio = 16.0f / 9.0f;
  auto* player = holder->AddComponent<engine::VideoPlayer>();
  player->isLooping = true;
  auto* panel = holder->AddComponent<VideoPanel>();
  panel->rawImage = raw;
  panel->videoPlayer = player;
  panel->aspectFitter = fitter;
  return panel;
}

}  // namespace wp::kit
