#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "tests/support/engine/ui/LayoutAudit.h"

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

// A card inside a window-sized canvas, drawn at a scale floor or without one: the text check names
// the label drawn too small, the band check the edges the card leaves empty.
TEST_F(LayoutAuditTest, SmallTextAndEmptyBandsAreFoundAtTheWindowSize) {
  struct Case {
    const char* name;
    int width, height;
    float floor;
    float cardInset;  // canvas units between the card and the window's left, right and bottom edges
    bool topBar;      // a bar along the top with a button at each end, 24 units from the edges
    std::size_t smallTexts;
    std::size_t bands;
  };
  // The reference is 1280 x 800 and the label 16 units high: at 640 x 400 the scale is 0.5 (8 px)
  // unless the floor of 0.75 holds it at 12 px.
  const Case cases[] = {
      {"the reference size, card at the margin", 1280, 800, 0, 24, false, 0, 0},
      {"half size, no floor", 640, 400, 0, 24, false, 1, 0},
      {"half size, floor", 640, 400, 0.75f, 24, false, 0, 0},
      {"card far from the edges", 1280, 800, 0, 200, false, 0, 3},
      {"card far from the sides under a bar that reaches them", 1280, 800, 0, 200, true, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen::SetSize(c.width, c.height);
    GameObject* canvasObject = nullptr;
    {
      BuildScope scope;
      Canvas* canvas = ui::MakeCanvas("Checked canvas");
      canvas->minScaleFactor = c.floor;
      canvasObject = canvas->gameObject();
      Image* card = ui::MakePanel(canvasObject, "Card", {0, 0}, {1, 1});
      ui::Rect(card->gameObject())->Stretch(c.cardInset, 80, c.cardInset, c.cardInset);
      ui::MakeLabel(card->gameObject(), "Note", "Small print", 16);
      if (c.topBar) {
        GameObject* bar = ui::MakePanel(canvasObject, "Bar", {0, 0}, {1, 0})->gameObject();
        ui::Rect(bar)->sizeDelta.y = 60;
        ui::Rect(bar)->anchoredPosition.y = 30;
        Place(ui::MakeButton(bar, "Left", "Left")->gameObject(), {24, 8}, {120, 44});
        engine::Button* right = ui::MakeButton(bar, "Right", "Right");
        ui::Rect(right->gameObject())->Place({1, 0}, {-24, 8}, {120, 44});
      }
    }
    h.Step();
    EXPECT_EQ(FindSmallText(12).size(), c.smallTexts);
    const std::vector<std::string> bands = FindEmptyBands(24);
    EXPECT_EQ(bands.size(), c.bands) << (bands.empty() ? "" : bands.front());
    Destroy(canvasObject);
    h.Step();
  }
  Screen::SetSize(1280, 800);
}

}  // namespace
