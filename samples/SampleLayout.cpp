#include "samples/SampleLayout.h"

#include "engine/ui/ScrollRect.h"

namespace wp::sample_layout {

namespace ui = engine::ui;
using engine::GameObject;
using engine::TextAnchor;

namespace {
constexpr engine::Vector2 kTopLeft{0, 0};
}  // namespace

engine::Button* PlaceButton(GameObject* parent, const std::string& name, const std::string& label, float x, float y,
                            float width) {
  engine::Button* button = ui::MakeButton(parent, name, label);
  ui::Rect(button->gameObject())->Place(kTopLeft, {x, y}, {width, ui::theme().controlHeight});
  return button;
}

engine::InputField* PlaceInput(GameObject* parent, const std::string& name, const std::string& placeholder, float x,
                               float y, float width) {
  engine::InputField* input = ui::MakeLegacyInputField(parent, name, placeholder);
  ui::Rect(input->gameObject())->Place(kTopLeft, {x, y}, {width, ui::theme().controlHeight});
  return input;
}

engine::Text* PlaceText(GameObject* parent, const std::string& name, const std::string& text, float x, float y,
                        float width, float size, engine::Color color) {
  engine::Text* label = ui::MakeText(parent, name, text, size);
  ui::Rect(label->gameObject())->Place(kTopLeft, {x, y}, {width, size + 12});
  label->color = color;
  return label;
}

GameObject* Card(GameObject* root, const std::string& name, float top, float height) {
  const ui::Theme& theme = ui::theme();
  engine::Image* card = ui::MakePanel(root, name, {0, 0}, {1, 0}, theme.surface);
  ui::Rect(card->gameObject())->Place(kTopLeft, {kMargin, top}, {kWidth - 2 * kMargin, height});
  card->outlineWidth = 1.0f;
  card->outlineColor = theme.border;
  return card->gameObject();
}

engine::Text* OutputWell(GameObject* parent, float left, float top, float right, float bottom) {
  const ui::Theme& theme = ui::theme();
  engine::Image* well = ui::MakePanel(parent, "Output panel", {0, 0}, {1, 1}, theme.panel);
  ui::Rect(well->gameObject())->Stretch(left, top, right, bottom);
  well->outlineWidth = 1.0f;
  well->outlineColor = theme.border;
  engine::ScrollRect* scroll = ui::MakeScrollView(well->gameObject(), "Output view");
  ui::Rect(scroll->gameObject())->Stretch(12, 12, 12, 12);
  engine::Text* output =
      ui::MakeText(scroll->content->gameObject(), "Output text", "", theme.bodySize, TextAnchor::UpperLeft);
  output->color = theme.text;
  output->wrap = true;
  return output;
}

}  // namespace wp::sample_layout
