#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/LayoutAudit.h"

using namespace engine;

namespace {

using LayoutAuditTest = UiFixture;

std::vector<std::string> Overlaps() {
  std::vector<std::string> found;
  for (const std::string& fault : FindLayoutFaults()) {
    if (fault.find("controls overlap") != std::string::npos) found.push_back(fault);
  }
  return found;
}

void Place(GameObject* go, Vector2 position, Vector2 size) { ui::Rect(go)->Place({0, 0}, position, size); }

// A bar along the top with a row of tabs and a toggle of its own, as a tab bar is built: the
// toggle is not the tabs' sibling, yet where it lands on a tab a person sees them collide.
// A pop-up's layer over the page is drawn on top on purpose and is not a fault.
TEST_F(LayoutAuditTest, ControlsOfOneLayerMustNotOverlapAcrossParents) {
  struct Case {
    const char* name;
    float toggleX;  // on the bar
    bool popupOverTab;
    std::size_t overlaps;
  };
  const Case cases[] = {
      {"toggle clear of the tabs", 400, false, 0},
      {"toggle over the second tab", 250, false, 1},
      {"a pop-up's button over a tab", 400, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      BuildScope scope;
      GameObject* bar = GameObject::Create("Bar", root());
      Place(bar, {0, 0}, {1280, 60});
      GameObject* row = GameObject::Create("Tabs", bar);
      Place(row, {20, 10}, {400, 40});
      Place(ui::MakeButton(row, "Tab 1", "One")->gameObject(), {0, 0}, {120, 40});
      Place(ui::MakeButton(row, "Tab 2", "Two")->gameObject(), {130, 0}, {120, 40});
      Place(ui::MakeToggle(bar, "Sound", "Sound")->gameObject(), {c.toggleX, 10}, {160, 40});
      if (c.popupOverTab) {
        GameObject* layer = GameObject::Create("Pop-up layer", root());
        Place(layer, {0, 0}, {1280, 800});
        Place(ui::MakeButton(layer, "Close", "Close")->gameObject(), {30, 15}, {120, 40});
      }
    }
    h.Step();
    const std::vector<std::string> found = Overlaps();
    ASSERT_EQ(found.size(), c.overlaps) << (found.empty() ? "" : found.front());
    if (!found.empty()) {
      EXPECT_NE(found.front().find("Bar/Tabs/Tab 2"), std::string::npos) << found.front();
      EXPECT_NE(found.front().find("Bar/Sound"), std::string::npos) << found.front();
    }
    for (GameObject* child : root()->children()) {
      if (child->name() == "Bar" || child->name() == "Pop-up layer") Destroy(child);
    }
    h.Step();
  }
}

}  // namespace
