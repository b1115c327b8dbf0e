/*
 * Drives toggles, a text field and a dropdown through direct calls and simulated clicks and keys,
 * then compares what their listeners recorded with the expected sequence. Each fixture builds its
 * widgets under root() inside a BuildScope and attaches listeners that append to a vector in the
 * fixture. The comparisons therefore check order and count as well as content: an extra, missing
 * or swapped event fails the test. Tests clear the vector between phases, so a later comparison
 * covers only what happened since.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"

using namespace engine;

namespace {

class WidgetTest : public UiFixture {
 protected:
  std::vector<std::string> events;
  // The name is captured by value because callers may pass a temporary string that is gone before
  // the toggle changes. Switching "a" on records "a+", switching it off "a-".
  void Record(Toggle* t, const std::string& name) {
    t->onValueChanged.AddListener([this, name](bool on) { events.push_back(name + (on ? "+" : "-")); });
  }
};

class ToggleGroupTest : public WidgetTest {
 protected:
  ToggleGroupTest() {
    BuildScope scope;
    group = root()->AddComponent<ToggleGroup>();
    auto* column = ui::MakePanel(root(), "column", {0, 0}, {1, 1})->gameObject();
    column->AddComponent<VerticalLayoutGroup>()->spacing = 10;
    // The tests address the toggles by index, so this order matters: 0 is "a", 1 is "b", 2 is "c".
    for (const char* name : {"a", "b", "c"}) {
      toggles.push_back(ui::MakeToggle(column, name, name, group));
      Record(toggles.back(), name);
    }
  }
  ToggleGroup* group = nullptr;
  std::vector<Toggle*> toggles;
};

TEST_F(ToggleGroupTest, SwitchingOneOnSwitchesTheOthersOffAndOnlyChangesRaise) {
  EXPECT_EQ(group->memberCount(), 3);
  toggles[0]->SetIsOn(true);
  toggles[1]->SetIsOn(true);
  // The member that gives way raises before the one that takes over, hence "a-" ahead of "b+".
  EXPECT_EQ(events, (std::vector<std::string>{"a+", "a-", "b+"}));
  EXPECT_FALSE(toggles[0]->isOn());
  EXPECT_EQ(group->GetFirstActiveToggle(), toggles[1]);
  EXPECT_FLOAT_EQ(toggles[1]->graphic->widgetAlpha, 1.0f);
  EXPECT_FLOAT_EQ(toggles[0]->graphic->widgetAlpha, 0.0f);

  events.clear();
  toggles[1]->SetIsOn(true);   // no change
  toggles[1]->SetIsOn(false);  // the group keeps its one member on
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(toggles[1]->isOn());

  // The silence covers the whole group: "b" goes off as a result, yet no "b-" is recorded either.
  toggles[2]->SetIsOnWithoutNotify(true);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(toggles[1]->isOn());

  // Not interactable: code still changes the value and it still raises.
  toggles[0]->SetInteractable(false);
  toggles[0]->SetIsOn(true);
  // "c" came on silently above, but its switching off is an ordinary change and raises "c-".
  EXPECT_EQ(events, (std::vector<std::string>{"c-", "a+"}));
}

TEST_F(ToggleGroupTest, ClickOnTheMemberThatIsOnRaisesNothingUnlessSwitchOffIsAllowed) {
  toggles[0]->SetIsOn(true);
  h.Step();
  events.clear();
  // A click would turn this toggle off, which the group refuses while allowSwitchOff is unset.
  Click(CenterOf(toggles[0]));
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(toggles[0]->isOn());

  Click(CenterOf(toggles[2]));
  EXPECT_EQ(events, (std::vector<std::string>{"a-", "c+"}));

  events.clear();
  group->allowSwitchOff = true;
  Click(CenterOf(toggles[2]));
  EXPECT_EQ(events, (std::vector<std::string>{"c-"}));
  EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(ToggleGroupTest, DestroyedMemberCountsUntilTheFrameEnds) {
  toggles[1]->SetIsOn(true);
  // Destruction takes effect in the next step. Until then "b" still counts as a member and as on;
  // afterwards two members remain and neither is switched on in its place.
  Destroy(toggles[1]->gameObject());
  EXPECT_TRUE(group->AnyTogglesOn());
  EXPECT_EQ(group->memberCount(), 3);
  h.Step();
  EXPECT_FALSE(group->AnyTogglesOn());
  EXPECT_EQ(group->memberCount(), 2);
}

TEST_F(ToggleGroupTest, DisabledMemberLeavesTheGroupAndAnOnMemberThatJoinsWins) {
  toggles[0]->SetIsOn(true);
  toggles[2]->gameObject()->SetActive(false);
  EXPECT_EQ(group->memberCount(), 2);
  toggles[2]->SetIsOn(true);  // outside the group while inactive
  EXPECT_TRUE(toggles[0]->isOn());
  events.clear();
  toggles[2]->gameObject()->SetActive(true);
  EXPECT_FALSE(toggles[0]->isOn());
  // "a" and "c" are both on when "c" rejoins, and the newcomer wins. Only "a" changes value, so
  // "c" records nothing.
  EXPECT_EQ(events, (std::vector<std::string>{"a-"}));
  // This empties the group even though allowSwitchOff was not set here.
  group->SetAllTogglesOff(false);
  EXPECT_FALSE(group->AnyTogglesOn());
}

class InputFieldTest : public WidgetTest {
 protected:
  InputFieldTest() {
    BuildScope scope;
    field = ui::MakeInputField(root(), "name", "Your name");
    other = ui::MakeButton(root(), "other", "Other");
    // Moved off its default place so that a click at its centre does not land on the field.
    ui::Rect(other->gameObject())->anchoredPosition = {0, 200};
    for (auto* e :
         {&field->onValueChanged, &field->onEndEdit, &field->onSubmit, &field->onSelect, &field->onDeselect}) {
      // The tag is found by comparing addresses, with "deselect" as the fallback, so another event
      // added to the list needs its own branch here. Capturing the bare pointer is enough because
      // string literals live as long as the program.
      const char* tag = e == &field->onValueChanged ? "changed"
                        : e == &field->onEndEdit    ? "end"
                        : e == &field->onSubmit     ? "submit"
                        : e == &field->onSelect     ? "select"
                                                    : "deselect";
      e->AddListener([this, tag](const std::string& text) { events.push_back(std::string(tag) + ":" + text); });
    }
  }
  TextInputField* field = nullptr;
  Button* other = nullptr;
};

TEST_F(InputFieldTest, TextFromCodeRaisesValueChangedOnlyOnChangeAndWithoutNotifyNever) {
  field->SetText("ann");
  field->SetText("ann");
  field->SetTextWithoutNotify("bob");
  // The silent call already stored "bob", so this is no change and only "changed:ann" is recorded.
  field->SetText("bob");
  EXPECT_EQ(events, (std::vector<std::string>{"changed:ann"}));
  EXPECT_EQ(field->textComponent->text, "bob");
  EXPECT_FLOAT_EQ(field->placeholder->widgetAlpha, 0.0f);
  field->SetTextWithoutNotify("");
  EXPECT_FLOAT_EQ(field->placeholder->widgetAlpha, 1.0f);
}

TEST_F(InputFieldTest, TypingGoesIntoTheFocusedFieldOnly) {
  h.Type("lost");
  EXPECT_EQ(field->text(), "");
  EXPECT_FALSE(EventSystem::current().textInputFocused());

  // The limit and the caret count code points, not bytes. Backspace removes the whole "é" and
  // leaves "zo"; two more fit, so "ëxyz" adds "ëx", giving 4 code points in 5 bytes.
  field->characterLimit = 4;
  Click(CenterOf(field));
  EXPECT_TRUE(field->isFocused());
  EXPECT_TRUE(EventSystem::current().textInputFocused());
  h.Type("zoé");
  h.Press(KeyCode::Backspace);
  h.Type("ëxyz");  // two code points fit
  EXPECT_EQ(field->text(), "zoëx");
  EXPECT_EQ(field->caretPosition(), 4);
  EXPECT_GT(field->caretRect().height, 0);
  h.Press(KeyCode::Home);
  h.Press(KeyCode::Delete);
  EXPECT_EQ(field->text(), "oëx");
  // Each Type call or deleting key raises one change, however many characters it carries; Home
  // moves only the caret and raises nothing.
  EXPECT_EQ(events, (std::vector<std::string>{"select:", "changed:zoé", "changed:zo", "changed:zoëx", "changed:oëx"}));

  events.clear();
  h.Press(KeyCode::Return);
  EXPECT_EQ(events, (std::vector<std::string>{"submit:oëx", "end:oëx"}));
  EXPECT_TRUE(field->isFocused()) << "Enter keeps the focus in the field";
  // Home left the caret at the start, so End is needed for "s" to be appended.
  h.Press(KeyCode::End);
  h.Type("s");
  EXPECT_EQ(field->text(), "oëxs") << "what is typed next is still the field's";
  events.clear();
  h.Press(KeyCode::Escape);
  // Escape keeps the typed text rather than restoring an earlier one, and the edit ends before the
  // deselection.
  EXPECT_EQ(events, (std::vector<std::string>{"end:oëxs", "deselect:oëxs"}));
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(field->caretRect(), ScreenRect{});
}

TEST_F(InputFieldTest, ClickingElsewhereEndsTheEditOnceAndReadOnlyKeepsTheText) {
  field->Select();
  Click(CenterOf(other));
  EXPECT_EQ(events, (std::vector<std::string>{"select:", "end:", "deselect:"}));
  EXPECT_EQ(EventSystem::current().currentSelectedGameObject(), other->gameObject());

  events.clear();
  field->readOnly = true;
  field->Select();
  h.Type("x");
  EXPECT_EQ(field->text(), "");
  field->SetInteractable(false);
  EXPECT_FALSE(field->isFocused());
}

class DropdownTest : public WidgetTest {
 protected:
  DropdownTest() {
    BuildScope scope;
    dropdown = ui::MakeDropdown(root(), "choice");
    dropdown->onValueChanged.AddListener([this](int v) { values.push_back(v); });
  }
  TextDropdown* dropdown = nullptr;
  std::vector<int> values;
};

TEST_F(DropdownTest, ValueIsClampedAndRaisesOnlyOnChange) {
  EXPECT_EQ(dropdown->value(), 0);
  dropdown->SetValue(-1);
  EXPECT_EQ(dropdown->value(), 0);
  dropdown->AddOptions(std::vector<std::string>{"red", "green", "blue"});
  EXPECT_EQ(dropdown->captionText->text, "red");
  dropdown->SetValue(-1);
  // With three options the range is 0 to 2: -1 becomes 0, the current value, and raises nothing; 7
  // becomes 2 and raises; the following 2 is no change.
  dropdown->SetValue(7);
  dropdown->SetValue(2);
  EXPECT_EQ(values, (std::vector<int>{2}));
  EXPECT_EQ(dropdown->captionText->text, "blue");
  dropdown->AddOptions(std::vector<std::string>{"grey"});
  EXPECT_EQ(dropdown->value(), 2);  // kept

  dropdown->ClearOptions();
  EXPECT_EQ(dropdown->value(), 0);
  EXPECT_EQ(dropdown->captionText->text, "");
  dropdown->SetValue(-1);
  // Clearing moved the value from 2 to 0 without raising.
  EXPECT_EQ(values, (std::vector<int>{2}));
  EXPECT_EQ(dropdown->OptionText(0), "");
  // The count spans the whole test, so the four out-of-range SetValue calls cannot each have
  // logged a warning.
  EXPECT_EQ(h.log.Count(LogLevel::Warning), 1);
}

TEST_F(DropdownTest, CaptionShowsTheOptionPictureInItsColour) {
  auto texture = Texture2D::Create(4, 4);
  auto sprite = Sprite::Create(texture, {0, 0, 4, 4});
  dropdown->AddOptions(
      std::vector<OptionData>{{"plain", nullptr, Color::white()}, {"pic", sprite, Color::Rgb(0x00ff00)}});
  // The first option has no picture, so the image is hidden through its alpha.
  EXPECT_FLOAT_EQ(dropdown->captionImage->widgetAlpha, 0.0f);
  dropdown->SetValueWithoutNotify(1);
  EXPECT_EQ(dropdown->captionImage->sprite, sprite);
  EXPECT_EQ(dropdown->captionImage->color, Color::Rgb(0x00ff00));
  EXPECT_FLOAT_EQ(dropdown->captionImage->widgetAlpha, 1.0f);
  EXPECT_TRUE(values.empty());
}

TEST_F(DropdownTest, ClickOpensTheListAndAnOptionChoosesAndCloses) {
  dropdown->AddOptions(std::vector<std::string>{"red", "green", "blue"});
  GameObject* shown = nullptr;
  dropdown->onListShown.AddListener([&](GameObject* list) { shown = list; });
  h.Step();
  Click(CenterOf(dropdown));
  // These are ASSERTs because the lines below dereference the list; a failure must end the test
  // here.
  ASSERT_TRUE(dropdown->IsExpanded());
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(dropdown->listScrollRect(), nullptr);
  GameObject* content = dropdown->listScrollRect()->content->gameObject();
  ASSERT_EQ(content->childCount(), 3);
  // The content has one child per option, so child 1 is "green" and the recorded value is 1.
  Click(CenterOf(content->GetChild(1)->GetComponent<RectTransform>()));
  EXPECT_EQ(values, (std::vector<int>{1}));
  EXPECT_FALSE(dropdown->IsExpanded());
  EXPECT_EQ(dropdown->captionText->text, "green");

  // A click outside the open list closes it without choosing.
  h.Step();
  Click(CenterOf(dropdown));
  ASSERT_TRUE(dropdown->IsExpanded());
  Click({5, 5});
  EXPECT_FALSE(dropdown->IsExpanded());
  EXPECT_EQ(values, (std::vector<int>{1}));
}

}  // namespace
