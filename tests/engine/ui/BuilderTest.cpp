#include <gtest/gtest.h>

#include "UiFixture.h"

using namespace engine;

namespace {

using BuilderTest = UiFixture;

GameObject* ChildNamed(GameObject* go, const std::string& name) {
  for (GameObject* c : go->children()) {
    if (c->name() == name) return c;
  }
  return nullptr;
}

TEST_F(BuilderTest, WidgetsComeWiredAndThemed) {
  const ui::Theme& t = ui::theme();
  Button* button;
  TextInputField* field;
  Toggle* toggle;
  TextDropdown* dropdown;
  ScrollRect* scroll;
  Image* panel;
  {
    BuildScope scope;
    panel = ui::MakePanel(root(), "panel", {0, 0}, {1, 1});
    button = ui::MakeButton(panel->gameObject(), "ok", "OK");
    field = ui::MakeInputField(panel->gameObject(), "name", "Name");
    toggle = ui::MakeToggle(panel->gameObject(), "flag", "Flag");
    dropdown = ui::MakeDropdown(panel->gameObject(), "pick");
    scroll = ui::MakeScrollView(panel->gameObject(), "list");
  }
  EXPECT_EQ(ChildNamed(root(), "Background")->GetComponent<Image>()->color, t.background);
  EXPECT_FLOAT_EQ(panel->cornerRadius, t.radius);
  EXPECT_EQ(button->targetGraphic.Get(), button->GetComponent<Image>());
  EXPECT_EQ(button->GetComponent<Image>()->color, t.primary);
  auto* label = ChildNamed(button->gameObject(), "Label")->GetComponent<TextLabel>();
  EXPECT_EQ(label->text, "OK");
  EXPECT_EQ(label->color, t.onPrimary);
  EXPECT_FALSE(label->raycastTarget);

  EXPECT_EQ(field->textComponent.Get(), ChildNamed(field->gameObject(), "Text")->GetComponent<TextBase>());
  EXPECT_EQ(field->placeholder.Get(), ChildNamed(field->gameObject(), "Placeholder")->GetComponent<Graphic>());
  EXPECT_FLOAT_EQ(field->GetComponent<Image>()->outlineWidth, 1.0f);

  ASSERT_TRUE(toggle->graphic);
  EXPECT_FLOAT_EQ(toggle->graphic->widgetAlpha, 0.0f);
  ASSERT_TRUE(dropdown->captionText);
  ASSERT_TRUE(dropdown->captionImage);

  ASSERT_TRUE(scroll->content);
  EXPECT_NE(scroll->content->GetComponent<VerticalLayoutGroup>(), nullptr);
  EXPECT_NE(scroll->content->GetComponent<ContentSizeFitter>(), nullptr);
  EXPECT_NE(scroll->viewport->GetComponent<RectMask2D>(), nullptr);
  ASSERT_TRUE(scroll->verticalScrollbar);
  ASSERT_TRUE(scroll->verticalScrollbar->handleRect);

  // Drawing walks the tree: every object made here is visited with its rectangle.
  h.Step();
  int visited = 0;
  bool sawClippedRow = false;
  UISystem::Walk(canvas, [&](const UISystem::Visit& v) {
    ++visited;
    if (v.object == scroll->content->gameObject()) sawClippedRow = v.clip == scroll->viewport->worldRect();
    return true;
  });
  EXPECT_GT(visited, 18);  // not the empty list's scroll bar and handle, hidden while nothing scrolls
  EXPECT_TRUE(sawClippedRow);
  EXPECT_FLOAT_EQ(ui::Rect(button->gameObject())->worldRect().width, 180);
}

}  // namespace
