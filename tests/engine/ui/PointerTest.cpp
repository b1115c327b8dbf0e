#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"

using namespace engine;

namespace {

std::vector<std::string> g_log;

// Records the pointer and selection events its object receives as "<name>.<event>".
class Probe : public Behaviour, public ISelectHandler, public IPointerEnterHandler, public IPointerExitHandler {
 public:
  explicit Probe(std::string name) : name(std::move(name)) {}
  std::string name;
  void OnSelect() override { g_log.push_back(name + ".select"); }
  void OnDeselect() override { g_log.push_back(name + ".deselect"); }
  void OnPointerEnter(const PointerEventData&) override { g_log.push_back(name + ".enter"); }
  void OnPointerExit(const PointerEventData&) override { g_log.push_back(name + ".exit"); }
};

class PointerTest : public UiFixture {
 protected:
  PointerTest() {
    g_log.clear();
    BuildScope scope;
    panel = ui::MakePanel(root(), "panel", {0, 0}, {0.5f, 1});
    panel->gameObject()->AddComponent<Probe>("panel");
    a = Make("a", {200, 200});
    b = Make("b", {260, 200});  // overlaps a and is drawn after it
  }
  Button* Make(const std::string& name, Vector2 at) {
    Button* button = ui::MakeButton(panel->gameObject(), name, name);
    ui::Rect(button->gameObject())->Place({0, 0}, at, {180, 44});
    button->gameObject()->AddComponent<Probe>(name);
    button->onClick.AddListener([this, name] { clicks.push_back(name); });
    return button;
  }
  Image* panel = nullptr;
  Button* a = nullptr;
  Button* b = nullptr;
  std::vector<std::string> clicks;
};

TEST_F(PointerTest, ClickGoesToTheTopmostWidgetUnderThePointer) {
  Click({300, 220});  // inside both
  Click({210, 220});  // inside a only
  EXPECT_EQ(clicks, (std::vector<std::string>{"b", "a"}));

  b->GetComponent<Image>()->raycastTarget = false;
  Click({300, 220});
  b->gameObject()->SetActive(false);
  b->GetComponent<Image>()->raycastTarget = true;
  Click({300, 220});
  EXPECT_EQ(clicks, (std::vector<std::string>{"b", "a", "a", "a"}));
}

TEST_F(PointerTest, NoClickWhenNotInteractableReleasedElsewhereOrBlocked) {
  a->SetInteractable(false);
  Click({210, 220});
  a->SetInteractable(true);

  Input::FeedMouseMove({210, 220});
  Input::FeedMouseButton(0, true);
  h.Step();
  Input::FeedMouseMove({700, 600});
  Input::FeedMouseButton(0, false);
  h.Step();

  panel->gameObject()->AddComponent<CanvasGroup>()->interactable = false;
  Click({210, 220});
  EXPECT_TRUE(clicks.empty());

  // A canvas sorted above takes the pointer wherever it has a target.
  panel->GetComponent<CanvasGroup>()->interactable = true;
  {
    BuildScope scope;
    ui::MakeCanvas("overlay", {1280, 800}, 5);
  }
  Click({210, 220});
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(UISystem::hovered()->name(), "Background");
}

TEST_F(PointerTest, PressSelectsTheWidgetAndAPressOnNothingClearsTheSelection) {
  Click({210, 220});
  EXPECT_EQ(EventSystem::current().currentSelectedGameObject(), a->gameObject());
  EXPECT_EQ(a->currentSelectionState(), Selectable::SelectionState::Selected);
  Click({300, 220});
  Click({1000, 700});  // the canvas background: nothing selectable
  EXPECT_EQ(EventSystem::current().currentSelectedGameObject(), nullptr);
  std::vector<std::string> selection;
  for (const auto& e : g_log) {
    if (e.find("select") != std::string::npos) selection.push_back(e);
  }
  EXPECT_EQ(selection, (std::vector<std::string>{"a.select", "a.deselect", "b.select", "b.deselect"}));
}

TEST_F(PointerTest, EnterAndExitFollowThePointerThroughTheTree) {
  MoveTo({210, 220});
  EXPECT_EQ(g_log, (std::vector<std::string>{"panel.enter", "a.enter"}));
  EXPECT_EQ(a->currentSelectionState(), Selectable::SelectionState::Highlighted);
  g_log.clear();
  MoveTo({300, 220});
  MoveTo({100, 500});
  MoveTo({1000, 500});
  EXPECT_EQ(g_log, (std::vector<std::string>{"a.exit", "b.enter", "b.exit", "panel.exit"}));
  EXPECT_EQ(UISystem::hovered()->name(), "Background");
}

TEST_F(PointerTest, DraggingAScrollViewMovesItAndSwallowsTheClick) {
  ScrollRect* scroll;
  std::vector<Button*> rows;
  {
    BuildScope scope;
    auto* holder = ui::MakePanel(root(), "holder", {0.5f, 0}, {1, 0.5f});
    scroll = ui::MakeScrollView(holder->gameObject(), "list");
    for (int i = 0; i < 30; ++i) {
      rows.push_back(ui::MakeButton(scroll->content->gameObject(), "row", "row"));
      rows.back()->onClick.AddListener([this] { clicks.push_back("row"); });
    }
  }
  h.Step();
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
  const Vector2 start = CenterOf(rows[3]);
  Input::FeedMouseMove(start);
  Input::FeedMouseButton(0, true);
  h.Step();
  Input::FeedMouseMove({start.x, start.y - 100});
  h.Step();
  Input::FeedMouseButton(0, false);
  h.Step();
  EXPECT_TRUE(clicks.empty());
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f - 100.0f / scroll->scrollableSize().y, 1e-5f);
  EXPECT_NEAR(CenterOf(rows[3]).y, start.y - 100, 1e-3f);

  // The scroll bar follows, and dragging it moves the view back to the top.
  Scrollbar* bar = scroll->verticalScrollbar.Get();
  EXPECT_FLOAT_EQ(bar->value(), scroll->verticalNormalizedPosition());
  bar->SetValue(1.0f);
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
}

}  // namespace
