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

namespace {

// What a label shows: its laid-out pieces joined.
std::string ShownPieces(const TextLabel& label) {
  std::string out;
  for (const PlacedRun& piece : label.Layout().pieces) out += piece.run.text;
  return out;
}

}  // namespace

// A label too long for its place ends with an ellipsis where it still fits; one that fits is
// shown whole, and a label may ask to be clipped instead.
TEST_F(BuilderTest, ACutLabelEndsWithAnEllipsis) {
  const std::string caption = "Videos (.mp4, .webm, .mov, .mkv)";
  TextLabel* label = ui::MakeLabel(root(), "Caption", caption, 18.0f);
  label->wrap = false;
  struct Case {
    float width;
    bool cut;
  };
  for (const Case& c : {Case{1000, false}, Case{160, true}, Case{40, true}}) {
    SCOPED_TRACE(c.width);
    ui::Rect(label->gameObject())->Place({0, 0}, {10, 10}, {c.width, 30});
    h.Step();
    const std::string shown = ShownPieces(*label);
    const TextLayout layout = label->Layout();
    EXPECT_LE(layout.width, c.width + 0.5f) << shown;
    if (!c.cut) {
      EXPECT_EQ(shown, caption);
      continue;
    }
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "\u2026") << shown;
    const std::string kept = shown.substr(0, shown.size() - 3);
    EXPECT_EQ(caption.rfind(kept, 0), 0u) << "the start of the caption: " << shown;
    EXPECT_LT(kept.size(), caption.size());
    // One character more (past any blank, which a cut drops) would not fit.
    std::size_t more = kept.size() + 1;
    while (more < caption.size() && caption[more - 1] == ' ') ++more;
    const std::string longer = caption.substr(0, more) + "\u2026";
    EXPECT_GT(MeasureText(longer, label->fontSize).width, c.width) << longer;
  }
  label->ellipsis = false;
  EXPECT_EQ(ShownPieces(*label), caption) << "clipped, not cut";
  // Wrapped text with more lines than fit ends its last line with the ellipsis.
  label->ellipsis = true;
  label->wrap = true;
  ui::Rect(label->gameObject())->Place({0, 0}, {10, 10}, {120, 30});
  h.Step();
  EXPECT_LE(label->Layout().height, 30.5f);
  const std::string wrapped = ShownPieces(*label);
  EXPECT_EQ(wrapped.substr(wrapped.size() - 3), "\u2026") << wrapped;
}

// The drop-down's arrow is a drawn chevron: a picture, opaque along a V and clear elsewhere.
TEST_F(BuilderTest, TheDropdownArrowIsADrawnChevron) {
  TextDropdown* dropdown = ui::MakeDropdown(root(), "Letters");
  GameObject* arrow = nullptr;
  for (GameObject* child : dropdown->gameObject()->children()) {
    if (child->name() == "Arrow") arrow = child;
  }
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->GetComponent<TextBase>(), nullptr) << "no letter standing in for it";
  auto* image = arrow->GetComponent<Image>();
  ASSERT_NE(image, nullptr);
  ASSERT_NE(image->sprite, nullptr);
  const Texture2D& texture = *image->sprite->texture();
  const int w = texture.width(), hgt = texture.height();
  ASSERT_GT(w, 8);
  const auto alpha = [&](int x, int y) { return texture.GetPixel(x, y) & 0xffu; };
  // The V: opaque at its tip below the middle and at both arms' upper ends; clear above the tip
  // and in the corners.
  EXPECT_GT(alpha(w / 2, hgt * 5 / 8), 200u);
  EXPECT_GT(alpha(w / 4, hgt * 3 / 8), 100u);
  EXPECT_GT(alpha(w * 3 / 4, hgt * 3 / 8), 100u);
  EXPECT_EQ(alpha(w / 2, hgt / 4), 0u);
  EXPECT_EQ(alpha(0, 0), 0u);
  EXPECT_EQ(alpha(w - 1, hgt - 1), 0u);
}
