/*
 * Simulated key presses, typed text and clicks are run against real controls, and the tests check
 * what ends up focused, clicked, typed or closed. The fixture builds one column of controls, and
 * button clicks and pop-up cancels go into one shared log, so their order can be compared as
 * strings. Tests press keys through the harness h when whole presses are enough, and feed Input
 * directly when the order of events inside one frame matters. Focus read after a step is the main
 * result, because navigation acts while a frame is processed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/KeyboardNavigation.h"

using namespace engine;

namespace {

// A pop-up's cancel action, recorded.
class CancelProbe : public Behaviour, public ICancelHandler {
 public:
  // The log is borrowed: the probe appends to a vector owned by the fixture and never frees it.
  explicit CancelProbe(std::vector<std::string>* log) : log(log) {}
  std::vector<std::string>* log;
  void OnCancel() override { log->push_back(gameObject()->name() + ".cancel"); }
};

class KeyboardTest : public UiFixture {
 protected:
  // Creation order matters here, since the expected Tab order is first, toggle, field, dropdown.
  // The last two buttons exist to be skipped: one is inactive, the other is active but not
  // interactable.
  KeyboardTest() {
    BuildScope scope;
    first = ui::MakeButton(root(), "first", "First");
    ui::Rect(first->gameObject())->Place({0, 0}, {40, 40}, {180, 44});
    toggle = ui::MakeToggle(root(), "toggle", "Toggle");
    ui::Rect(toggle->gameObject())->Place({0, 0}, {40, 100}, {240, 36});
    field = ui::MakeInputField(root(), "field", "Type");
    ui::Rect(field->gameObject())->Place({0, 0}, {40, 160}, {320, 44});
    dropdown = ui::MakeDropdown(root(), "dropdown");
    ui::Rect(dropdown->gameObject())->Place({0, 0}, {40, 220}, {280, 44});
    dropdown->AddOptions(std::vector<std::string>{"red", "green", "blue"});
    hidden = ui::MakeButton(root(), "hidden", "Hidden");
    hidden->gameObject()->SetActive(false);
    disabled = ui::MakeButton(root(), "disabled", "Disabled");
    ui::Rect(disabled->gameObject())->Place({0, 0}, {40, 280}, {180, 44});
    disabled->SetInteractable(false);
    first->onClick.AddListener([this] { log.push_back("first.click"); });
  }

  // Returns "(none)" when nothing is selected, so lost focus shows up as a readable mismatch
  // instead of a null dereference.
  std::string Focused() const {
    GameObject* go = EventSystem::current().currentSelectedGameObject();
    return go ? go->name() : "(none)";
  }
  // Samples focus after each press, so the control focused before the call is not in the result
  // unless the walk comes back to it.
  std::vector<std::string> TabOrder(int presses, KeyCode modifier = KeyCode::None) {
    std::vector<std::string> seen;
    for (int i = 0; i < presses; ++i) {
      if (modifier == KeyCode::None)
        h.Press(KeyCode::Tab);
      else
        h.PressWith(modifier, KeyCode::Tab);
      seen.push_back(Focused());
    }
    return seen;
  }

  // A pop-up above the screen: a window-wide backdrop with one button and a cancel action.
  GameObject* OpenPopup() {
    BuildScope scope;
    Image* layer = ui::MakePanel(root(), "popup", {0, 0}, {1, 1}, Color{0, 0, 0, 0.4f});
    // The probe sits on the layer itself and logs that object's name, which is why a cancel reads
    // "popup.cancel".
    layer->gameObject()->AddComponent<CancelProbe>(&log);
    popupButton = ui::MakeButton(layer->gameObject(), "ok", "OK");
    return layer->gameObject();
  }

  Button* first = nullptr;
  Toggle* toggle = nullptr;
  TextInputField* field = nullptr;
  TextDropdown* dropdown = nullptr;
  Button* hidden = nullptr;
  Button* disabled = nullptr;
  Button* popupButton = nullptr;
  std::vector<std::string> log;
};

TEST_F(KeyboardTest, TabAndShiftTabWalkTheReachableControlsInDrawingOrderAndWrap) {
  // Nothing is focused at the start, so the first Tab lands on "first" and the fifth wraps back to
  // it. Stepping backwards from there wraps to "dropdown" and then reaches "field".
  EXPECT_EQ(TabOrder(5), (std::vector<std::string>{"first", "toggle", "field", "dropdown", "first"}));
  EXPECT_TRUE(KeyboardNavigation::focusVisible());
  EXPECT_EQ(TabOrder(2, KeyCode::LeftShift), (std::vector<std::string>{"dropdown", "field"}));
  // Tab leaves a text field too, and a typed letter afterwards is not the field's.
  h.Press(KeyCode::Tab);
  h.Type("q");
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(Focused(), "dropdown");
  // A mouse press hides the ring.
  Click(CenterOf(first));
  EXPECT_FALSE(KeyboardNavigation::focusVisible());
}

// Tab's direction follows Shift as it stood when the Tab went down, however the presses and
// releases of a quick chord fall into frames. Each case starts on "toggle": back is "first",
// forward is "field".
TEST_F(KeyboardTest, TabTakesShiftAsItStoodWhenTheTabWentDown) {
  struct Feed {
    KeyCode key;
    bool down;
  };
  using Frame = std::vector<Feed>;
  const KeyCode shift = KeyCode::LeftShift, rshift = KeyCode::RightShift, tab = KeyCode::Tab;
  // Each inner list is fed before a single step, so its entries share a frame but keep their
  // order. Every case releases the keys it pressed, so no Shift or Tab is still held when the next
  // one starts.
  const struct {
    const char* name;
    std::vector<Frame> frames;
    const char* expected;
  } cases[] = {
      {"Shift held over the Tab's frame", {{{shift, true}}, {{tab, true}, {tab, false}}, {{shift, false}}}, "first"},
      {"Shift released in the Tab's frame", {{{shift, true}}, {{tab, true}, {tab, false}, {shift, false}}}, "first"},
      {"right Shift released in the Tab's frame",
       {{{rshift, true}}, {{tab, true}, {rshift, false}}, {{tab, false}}},
       "first"},
      {"the whole chord within one frame", {{{shift, true}, {tab, true}, {tab, false}, {shift, false}}}, "first"},
      {"Shift tapped before the Tab in its frame",
       {{{shift, true}, {shift, false}, {tab, true}, {tab, false}}},
       "field"},
      {"Shift pressed after the Tab in its frame",
       {{{tab, true}, {shift, true}}, {{tab, false}, {shift, false}}},
       "field"},
      {"no Shift", {{{tab, true}, {tab, false}}}, "field"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Focus is put back on the middle control for each case, so a move in either direction gives a
    // different name.
    KeyboardNavigation::Focus(toggle);
    for (const Frame& frame : c.frames) {
      for (const Feed& f : frame) f.down ? Input::FeedKeyDown(f.key) : Input::FeedKeyUp(f.key);
      h.Step();
    }
    h.Step();
    EXPECT_EQ(Focused(), c.expected);
  }
}

TEST_F(KeyboardTest, EnterAndSpaceActivateTheFocusedControlButLeaveLettersAlone) {
  h.Press(KeyCode::Tab);
  h.Press(KeyCode::Return);
  h.Press(KeyCode::Space);
  EXPECT_EQ(log, (std::vector<std::string>{"first.click", "first.click"}));
  // Keys the navigation acted on are used up for the frame; letters reach the screens.
  Input::FeedKeyDown(KeyCode::Return);
  Input::FeedText("k");
  // The frame is run by hand instead of with h.Step(), so that Input can be inspected right after
  // navigation has handled the keys and before another frame replaces them.
  Input::BeginFrame();
  KeyboardNavigation::ProcessKeys();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Return));
  EXPECT_EQ(Input::inputString(), "k");
  EXPECT_FALSE(EventSystem::current().textInputFocused());
  Input::FeedKeyUp(KeyCode::Return);
  // Two clicks came from the presses above and the third from the frame run by hand.
  EXPECT_EQ(log.size(), 3u);

  h.Press(KeyCode::Tab);
  h.Press(KeyCode::Space);
  EXPECT_TRUE(toggle->isOn());
  h.Press(KeyCode::Return);
  EXPECT_FALSE(toggle->isOn());

  // A button focused by the mouse leaves Enter and Space to the screen.
  Click(CenterOf(first));
  Input::FeedKeyDown(KeyCode::Space);
  Input::BeginFrame();
  KeyboardNavigation::ProcessKeys();
  // The key is still reported as down, which shows that navigation did not consume it for a
  // control focused by the mouse.
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
  Input::FeedKeyUp(KeyCode::Space);
  EXPECT_EQ(log.size(), 4u);  // the click only
}

TEST_F(KeyboardTest, ADropDownOpensWithEnterArrowsChooseAndEscapeClosesItThenThePopup) {
  int changes = 0;
  dropdown->onValueChanged.AddListener([&changes](int) { ++changes; });
  KeyboardNavigation::Focus(dropdown);
  h.Press(KeyCode::Return);
  ASSERT_TRUE(dropdown->IsExpanded());
  h.Step();  // the list is laid out
  EXPECT_EQ(Focused(), "Item 0: red");
  // The open list covers the screen: only its options are reachable.
  EXPECT_EQ(TabOrder(3), (std::vector<std::string>{"Item 1: green", "Item 2: blue", "Item 0: red"}));
  // Tabbing wrapped back to item 0, so the downs go 1, 2, 2 and the up returns to 1. Without the
  // stop at the end, the third down would wrap to 0.
  h.Press(KeyCode::DownArrow);
  h.Press(KeyCode::DownArrow);
  h.Press(KeyCode::DownArrow);  // stays on the last option
  h.Press(KeyCode::UpArrow);
  EXPECT_EQ(Focused(), "Item 1: green");
  h.Press(KeyCode::Return);
  EXPECT_EQ(dropdown->value(), 1);
  EXPECT_EQ(changes, 1);
  // The choice is visible at once in value(), but the closed state is checked after a further
  // step.
  h.Step();
  EXPECT_FALSE(dropdown->IsExpanded());

  GameObject* popup = OpenPopup();
  h.Step();
  // The backdrop spans the whole root, so the controls beneath it drop out of the focus order
  // although they are still active.
  EXPECT_EQ(KeyboardNavigation::FocusOrder(), (std::vector<Selectable*>{popupButton}));
  KeyboardNavigation::Focus(popupButton);
  // Inside the pop-up a drop-down opens again; Escape closes it first, then the pop-up.
  TextDropdown* inner = nullptr;
  {
    BuildScope scope;
    inner = ui::MakeDropdown(popup, "inner");
    ui::Rect(inner->gameObject())->Place({0, 0}, {400, 400}, {280, 44});
    inner->AddOptions(std::vector<std::string>{"a", "b"});
  }
  h.Step();
  KeyboardNavigation::Focus(inner);
  h.Press(KeyCode::Space);
  ASSERT_TRUE(inner->IsExpanded());
  h.Press(KeyCode::Escape);
  h.Step();
  EXPECT_FALSE(inner->IsExpanded());
  EXPECT_EQ(Focused(), "inner");
  // The first Escape was used up by the list: focus went back to its drop-down and the pop-up's
  // cancel did not run.
  EXPECT_TRUE(log.empty());
  h.Press(KeyCode::Escape);
  EXPECT_EQ(log, (std::vector<std::string>{"popup.cancel"}));
}

TEST_F(KeyboardTest, EscapeAndEnterInAFieldBelongToTheFieldAndCtrlASelectsAll) {
  GameObject* popup = OpenPopup();
  TextInputField* inPopup = nullptr;
  {
    BuildScope scope;
    inPopup = ui::MakeInputField(popup, "inPopup");
  }
  h.Step();
  KeyboardNavigation::Focus(inPopup);
  h.Type("hello");
  h.PressWith(KeyCode::LeftControl, KeyCode::A);
  EXPECT_TRUE(inPopup->allSelected());
  EXPECT_GT(inPopup->selectionRect().width, 0);
  // Typing over a full selection replaces it, so "hello" becomes "yo" and not "helloyo".
  h.Type("yo");
  EXPECT_EQ(inPopup->text(), "yo");
  h.PressWith(KeyCode::RightControl, KeyCode::A);
  h.Press(KeyCode::Backspace);
  EXPECT_EQ(inPopup->text(), "");
  h.Type("abc");
  h.PressWith(KeyCode::LeftControl, KeyCode::A);
  // Home drops the selection and moves the caret to the start, so "x" is inserted before "abc".
  // Had the selection survived, the text would be just "x".
  h.Press(KeyCode::Home);
  h.Type("x");
  EXPECT_EQ(inPopup->text(), "xabc");

  h.Press(KeyCode::Escape);  // ends the edit only
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(inPopup->isFocused());
  h.Press(KeyCode::Escape);
  EXPECT_EQ(log, (std::vector<std::string>{"popup.cancel"}));
}

// A quick Ctrl+A: Control goes down in one frame, and A goes down and up with Control's release
// in the next one.
TEST_F(KeyboardTest, CtrlASelectsAllWhenControlIsReleasedInTheFrameOfTheA) {
  KeyboardNavigation::Focus(field);
  h.Type("hello");
  Input::FeedKeyDown(KeyCode::LeftControl);
  h.Step();
  // By the end of this frame Control is already up, so the shortcut has to be judged by the order
  // of events and not by the final key state.
  Input::FeedKeyDown(KeyCode::A);
  Input::FeedKeyUp(KeyCode::A);
  Input::FeedKeyUp(KeyCode::LeftControl);
  h.Step();
  EXPECT_TRUE(field->allSelected());
  h.Type("yo");
  EXPECT_EQ(field->text(), "yo");

  // Control released before the A in one frame: the A is a letter again.
  Input::FeedKeyDown(KeyCode::LeftControl);
  h.Step();
  Input::FeedKeyUp(KeyCode::LeftControl);
  Input::FeedKeyDown(KeyCode::A);
  // Text is fed separately from key events, so the letter has to be supplied along with the A
  // press. It lands after "yo", giving "yoa".
  Input::FeedText("a");
  Input::FeedKeyUp(KeyCode::A);
  h.Step();
  EXPECT_FALSE(field->allSelected());
  EXPECT_EQ(field->text(), "yoa");
}

TEST_F(KeyboardTest, FocusScrollsAListRowIntoView) {
  ScrollRect* scroll = nullptr;
  std::vector<Button*> rows;
  {
    BuildScope scope;
    Image* box = ui::MakePanel(root(), "box", {0, 0}, {0, 0});
    ui::Rect(box->gameObject())->Place({0, 0}, {700, 40}, {300, 200});
    scroll = ui::MakeScrollView(box->gameObject(), "list");
    for (int i = 0; i < 12; ++i)
      rows.push_back(ui::MakeButton(scroll->content->gameObject(), "row" + std::to_string(i), "Row"));
  }
  h.Step();
  KeyboardNavigation::Focus(rows[0]);
  // Eleven presses lead from row 0 to row 11, the last of the twelve.
  for (int i = 0; i < 11; ++i) h.Press(KeyCode::DownArrow);
  EXPECT_EQ(Focused(), "row11");
  h.Step();
  const ScreenRect view =
      RectTransform::WorldRectOf(scroll->viewport ? scroll->viewport->gameObject() : scroll->gameObject());
  const ScreenRect last = rows[11]->GetComponent<RectTransform>()->worldRect();
  EXPECT_LE(last.yMax(), view.yMax() + 0.5f);
  EXPECT_GE(last.y, view.y - 0.5f);
  // A normalized position of 0 is the bottom of the content, so showing the last row should leave
  // the view almost there.
  EXPECT_LT(scroll->verticalNormalizedPosition(), 0.01f);
}

}  // namespace
