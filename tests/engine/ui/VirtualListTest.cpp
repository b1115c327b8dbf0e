#include "engine/ui/VirtualList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/core/EventSystem.h"
#include "engine/ui/KeyboardNavigation.h"

using namespace engine;

namespace {

// A list of 10,000 named records in a panel; each row is a toggle whose label shows its record.
class VirtualListTest : public UiFixture {
 protected:
  static constexpr std::size_t kRecords = 10000;

  VirtualListTest() {
    for (std::size_t i = 0; i < kRecords; ++i) names.push_back("record " + std::to_string(i));
    BuildScope scope;
    panel = ui::MakePanel(root(), "panel", {0.1f, 0.1f}, {0.6f, 0.6f})->gameObject();
    list = ui::MakeVirtualList(panel, "list", 40);
    list->makeRow = [this](GameObject* parent) {
      ++made;
      return ui::MakeToggle(parent, "row", "")->gameObject();
    };
    list->bindRow = [this](GameObject* row, std::size_t record) {
      row->GetComponentInChildren<TextLabel>()->text = names[record];
    };
    list->onSelected.AddListener([this](std::size_t record) { picked.push_back(record); });
    list->SetCount(names.size());
  }

  ScreenRect View() const { return list->scrollRect->viewport->worldRect(); }
  float Pitch() const { return list->rowHeight + list->spacing; }
  // The most rows the view and the margin can need at the current height.
  std::size_t Allowed() const {
    return static_cast<std::size_t>(std::ceil(View().height / Pitch())) + 1 + 2 * list->margin;
  }

  // What a person sees: the labels of the active rows that overlap the view, top to bottom.
  std::map<float, std::string> Shown() const {
    std::map<float, std::string> shown;
    const ScreenRect view = View();
    for (GameObject* row : list->scrollRect->content->gameObject()->children()) {
      if (!row->activeInHierarchy()) continue;
      const ScreenRect r = row->GetComponent<RectTransform>()->worldRect();
      if (r.Intersect(view).height <= 0) continue;
      shown[r.y] = row->GetComponentInChildren<TextLabel>()->text;
    }
    return shown;
  }
  static std::size_t RecordIn(const std::string& label) { return std::stoul(label.substr(label.find(' ') + 1)); }
  int RowsOn() const {
    int on = 0;
    for (GameObject* row : list->scrollRect->content->gameObject()->children()) {
      if (row->activeInHierarchy() && row->GetComponent<Toggle>()->isOn()) ++on;
    }
    return on;
  }

  std::vector<std::string> names;
  GameObject* panel = nullptr;
  VirtualList* list = nullptr;
  int made = 0;
  std::vector<std::size_t> picked;
};

TEST_F(VirtualListTest, TenThousandRecordsBuildOnlyTheRowsInViewPlusTheMargin) {
  h.Step(2);
  ASSERT_GT(View().height, 0);
  EXPECT_LE(static_cast<std::size_t>(made), Allowed());
  EXPECT_EQ(list->rowCount(), static_cast<std::size_t>(made));
  // The view is full: its rows show the first records, one pitch apart, from the top.
  const auto shown = Shown();
  const auto whole = static_cast<std::size_t>(View().height / Pitch());
  ASSERT_GE(shown.size(), whole);
  std::size_t i = 0;
  for (const auto& [y, text] : shown) EXPECT_EQ(text, names[i++]);
  EXPECT_FLOAT_EQ(std::next(shown.begin())->first - shown.begin()->first, Pitch());
}

TEST_F(VirtualListTest, ScrollingThroughShowsEachRecordExactlyOnceAndKeepsTheSelection) {
  h.Step(2);
  Click(CenterOf(list->RowOf(3)->GetComponent<Toggle>()));
  ASSERT_EQ(picked, (std::vector<std::size_t>{3}));

  // Down the whole list, most of a view at a time, as a scroll bar drag would move it.
  std::set<std::size_t> seen;
  std::size_t top = 0;
  const float scrollable = list->scrollRect->scrollableSize().y;
  ASSERT_GT(scrollable, 0);
  const float stepShare = View().height * 0.75f / scrollable;
  for (float v = 1.0f;; v -= stepShare) {
    list->scrollRect->SetVerticalNormalizedPosition(std::max(v, 0.0f));
    h.Step();
    // Top to bottom, the rows in view show consecutive records, each once; the view only moves on.
    const auto shown = Shown();
    ASSERT_FALSE(shown.empty());
    const std::size_t first = RecordIn(shown.begin()->second);
    EXPECT_GE(first, top);
    top = first;
    std::size_t expected = first;
    for (const auto& [y, text] : shown) {
      EXPECT_EQ(RecordIn(text), expected++);
      seen.insert(RecordIn(text));
    }
    EXPECT_LE(list->rowCount(), Allowed());
    // The selected record's row is on whenever it is in view, and no other row is.
    EXPECT_EQ(RowsOn(), list->RowOf(3) && list->RowOf(3)->activeInHierarchy() ? 1 : 0);
    if (v <= 0.0f) break;
  }
  EXPECT_EQ(seen.size(), kRecords);
  EXPECT_EQ(Shown().rbegin()->second, names.back());
  EXPECT_EQ(picked.size(), 1u);  // scrolling selects nothing
  EXPECT_EQ(list->selected(), 3u);

  // A click on a row deep in the list reports the record that row shows.
  const auto bottom = Shown();
  const std::string clicked = std::next(bottom.begin())->second;
  GameObject* row = nullptr;
  for (GameObject* r : list->scrollRect->content->gameObject()->children()) {
    if (r->activeInHierarchy() && r->GetComponentInChildren<TextLabel>()->text == clicked) row = r;
  }
  ASSERT_NE(row, nullptr);
  Click(CenterOf(row->GetComponent<Toggle>()));
  ASSERT_EQ(picked.size(), 2u);
  EXPECT_EQ(names[picked.back()], clicked);
  EXPECT_EQ(RowsOn(), 1);

  // Back at the top, the first selection's row is off: the later one won.
  list->scrollRect->SetVerticalNormalizedPosition(1.0f);
  h.Step();
  EXPECT_EQ(RowsOn(), 0);
  EXPECT_FALSE(list->RowOf(3)->GetComponent<Toggle>()->isOn());
}

TEST_F(VirtualListTest, TheRowsFollowTheHeightTheLayoutGives) {
  struct Case {
    float bottomAnchor;
  };
  for (const Case c : {Case{0.95f}, Case{0.2f}, Case{0.7f}}) {
    SCOPED_TRACE(c.bottomAnchor);
    ui::Rect(panel)->anchorMax.y = c.bottomAnchor;
    h.Step(2);
    std::size_t active = 0;
    for (GameObject* row : list->scrollRect->content->gameObject()->children()) active += row->activeSelf() ? 1 : 0;
    EXPECT_LE(active, Allowed());
    // The view is covered to its bottom edge: the last shown row reaches it.
    const auto shown = Shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_GE(shown.rbegin()->first + list->rowHeight, View().yMax() - list->spacing);
    std::size_t i = 0;
    for (const auto& [y, text] : shown) EXPECT_EQ(text, names[i++]);
  }
  // Rows made for the tallest view are kept and reused, never made again.
  const int afterAll = made;
  ui::Rect(panel)->anchorMax.y = 0.95f;
  h.Step(2);
  EXPECT_EQ(made, afterAll);
}

TEST_F(VirtualListTest, FewerRecordsDropASelectionBeyondThemAndLeaveNoRowShowingNothing) {
  h.Step(2);
  list->SetSelected(8);
  EXPECT_EQ(RowsOn(), 1);
  struct Case {
    std::size_t count;
    bool keepsSelection;
  };
  for (const Case c : {Case{9, true}, Case{8, false}, Case{0, false}, Case{2, false}}) {
    SCOPED_TRACE(c.count);
    list->SetCount(c.count);
    h.Step();
    EXPECT_EQ(list->selected().has_value(), c.keepsSelection);
    EXPECT_EQ(RowsOn(), c.keepsSelection ? 1 : 0);
    const auto shown = Shown();
    EXPECT_EQ(shown.size(), c.count);
    std::size_t i = 0;
    for (const auto& [y, text] : shown) EXPECT_EQ(text, names[i++]);
  }
}

TEST_F(VirtualListTest, DownAndUpWalkTheRecordsInOrderFarBeyondTheRowsBuilt) {
  h.Step(2);
  KeyboardNavigation::Focus(list->RowOf(0)->GetComponent<Toggle>());
  h.Step();
  auto focusedRecord = [&]() -> std::optional<std::size_t> {
    return list->RecordOf(EventSystem::current().currentSelectedGameObject());
  };
  // Three times as many records as rows exist: the focus reaches records no row was made for.
  const std::size_t steps = 3 * list->rowCount();
  for (std::size_t i = 1; i <= steps; ++i) {
    h.Press(KeyCode::DownArrow);
    ASSERT_EQ(focusedRecord(), i) << "after " << i << " presses";
    const ScreenRect r = list->RowOf(i)->GetComponent<RectTransform>()->worldRect();
    EXPECT_GT(r.Intersect(View()).height, 0) << "the focused record is in view";
  }
  for (std::size_t i = steps; i-- > steps - 5;) {
    h.Press(KeyCode::UpArrow);
    ASSERT_EQ(focusedRecord(), i);
  }
  EXPECT_LE(list->rowCount(), Allowed());
}

TEST_F(VirtualListTest, TheRowsAreOneTabStopInRecordOrderEnteredInViewAfterRowsWereReused) {
  Button* before = nullptr;
  Button* after = nullptr;
  {
    BuildScope scope;
    before = ui::MakeButton(root(), "before", "before");
    before->gameObject()->SetSiblingIndex(panel->GetSiblingIndex());
    after = ui::MakeButton(root(), "after", "after");
  }
  h.Step(2);
  // A few rows at a time down to about record 60: rows leave the top and come back at the bottom.
  const float scrollable = list->scrollRect->scrollableSize().y;
  for (int i = 1; i <= 12; ++i) {
    list->scrollRect->SetVerticalNormalizedPosition(1.0f - static_cast<float>(i) * 5 * Pitch() / scrollable);
    h.Step();
  }
  const std::size_t top = RecordIn(Shown().begin()->second);
  ASSERT_GT(top, 50u);
  auto focused = [] { return EventSystem::current().currentSelectedGameObject(); };
  auto focusedRecord = [&] { return list->RecordOf(focused()); };

  // Focus order is record order: the rows' controls come top to bottom.
  std::vector<std::size_t> order;
  for (Selectable* control : KeyboardNavigation::FocusOrder()) {
    if (auto record = list->RecordOf(control->gameObject())) order.push_back(*record);
  }
  ASSERT_GT(order.size(), 3u);
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << "rows in focus order out of record order";

  struct Step {
    KeyCode key;
    bool shift;
    std::optional<std::size_t> record;  // the record focused after the key, or none (a button)
    Button* button;
  };
  KeyboardNavigation::Focus(before);
  h.Step();
  const std::vector<Step> steps = {
      {KeyCode::Tab, false, top, nullptr},         // into the list at the first record in view
      {KeyCode::Tab, false, std::nullopt, after},  // the whole list is one stop
      {KeyCode::Tab, true, top, nullptr},          // Shift+Tab comes back to the same record
      {KeyCode::DownArrow, false, top + 1, nullptr},
      {KeyCode::DownArrow, false, top + 2, nullptr},
      {KeyCode::Tab, true, std::nullopt, before},
      {KeyCode::Tab, false, top + 2, nullptr},  // back where the person left the list
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    if (s.shift)
      h.PressWith(KeyCode::LeftShift, s.key);
    else
      h.Press(s.key);
    if (s.button) {
      EXPECT_EQ(focused(), s.button->gameObject()) << "step " << i;
    } else {
      EXPECT_EQ(focusedRecord(), s.record) << "step " << i;
    }
  }
  // A click on a row is the person's place from then on.
  Click(CenterOf(list->RowOf(top + 5)->GetComponent<Toggle>()));
  ASSERT_EQ(list->selected(), top + 5);
  KeyboardNavigation::Focus(before);
  h.Step();
  h.Press(KeyCode::Tab);
  EXPECT_EQ(focusedRecord(), top + 5);
  // With the records replaced, Tab enters at the selected record's row.
  list->SetSelected(top + 4);
  list->SetCount(names.size());
  KeyboardNavigation::Focus(before);
  h.Step();
  h.Press(KeyCode::Tab);
  EXPECT_EQ(focusedRecord(), top + 4);
}

}  // namespace
