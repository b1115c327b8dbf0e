// The pack scene driven by the keyboard only, through the engine's input: the focus order of a
// pop-up, Enter on a button, Escape on a drop-down, a dialog and a pop-up, the arrow keys in the
// suggestions, and letters that still reach the letter hub while a button has the focus.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/filebrowser/FileBrowser.h"
#include "engine/text/Casing.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/KeyboardNavigation.h"
#include "tests/screens/editors/EditorsFixture.h"

namespace wp::editors_test {
namespace {

using engine::KeyboardNavigation;
using engine::KeyCode;

class KeyboardTest : public EditorsTest {
 protected:
  void SetUp() override {
    EditorsTest::SetUp();
    LoadEditors(DefaultSpec(), "Pack");
  }
  static std::vector<std::string> FocusOrderNames() {
    std::vector<std::string> names;
    for (engine::Selectable* s : KeyboardNavigation::FocusOrder()) names.push_back(s->gameObject()->name());
    return names;
  }
  static std::string Focused() {
    engine::GameObject* go = engine::EventSystem::current().currentSelectedGameObject();
    return go ? go->name() : "(none)";
  }
  void TabTo(const std::string& name) {
    for (int i = 0; i < 40 && Focused() != name; ++i) h.Press(KeyCode::Tab);
    ASSERT_EQ(Focused(), name);
  }
  void OpenEditTab() {
    packScreens.tabs[PackScreens::kEditTab]->SetIsOn(true);
    h.Step(2);
  }
};

TEST_F(KeyboardTest, TheNewWordPopupTakesTheFocusOrderAndEnterEscapeWorkThroughIt) {
  OpenEditTab();
  TabTo("New word");
  h.Press(KeyCode::Return);
  h.Step();
  ASSERT_NE(screens.wordEditor->openPopup.Get(), nullptr);
  EXPECT_EQ(Focused(), "Word") << "the pop-up opens with its first field focused";
  h.Type("nube");
  EXPECT_EQ(screens.wordEditor->openPopup->wordInput->text(), "nube");
  // Only the pop-up's controls are reachable (save is not until the word has its media).
  EXPECT_EQ(FocusOrderNames(),
            (std::vector<std::string>{"Word", "Choose picture", "Choose video", "Choose second video", "Cancel"}));
  h.Press(KeyCode::Tab);
  EXPECT_EQ(Focused(), "Choose picture");
  h.PressWith(KeyCode::LeftShift, KeyCode::Tab);
  h.PressWith(KeyCode::LeftShift, KeyCode::Tab);
  EXPECT_EQ(Focused(), "Cancel");

  // Enter on a button opens the file dialog; Escape closes the dialog, not the pop-up.
  TabTo("Choose picture");
  h.Press(KeyCode::Return);
  h.Step();
  ASSERT_TRUE(engine::FileBrowser::IsOpen());
  h.Press(KeyCode::Escape);
  h.Step();
  EXPECT_FALSE(engine::FileBrowser::IsOpen());
  ASSERT_NE(screens.wordEditor->openPopup.Get(), nullptr);
  EXPECT_EQ(Focused(), "Choose picture") << "the focus is back where the dialog was opened";
  // The next Escape closes the pop-up as its cancel button does.
  h.Press(KeyCode::Escape);
  h.Step();
  EXPECT_EQ(screens.wordEditor->openPopup.Get(), nullptr);
}

TEST_F(KeyboardTest, EscapeClosesAnOpenDropDownFirstThenThePopup) {
  OpenEditTab();
  screens.tabs[1]->SetIsOn(true);
  h.Step(2);
  screens.newCategoryButton->Press();
  h.Step();
  ASSERT_NE(screens.categoryEditor->openPopup.Get(), nullptr);
  TabTo("Letter");
  auto* letters = engine::EventSystem::current().currentSelectedGameObject()->GetComponent<engine::TextDropdown>();
  ASSERT_NE(letters, nullptr);
  ASSERT_GT(letters->optionCount(), 1);
  h.Press(KeyCode::Space);
  ASSERT_TRUE(letters->IsExpanded());
  h.Press(KeyCode::DownArrow);
  h.Press(KeyCode::Escape);
  h.Step();
  EXPECT_FALSE(letters->IsExpanded());
  EXPECT_EQ(letters->value(), 0) << "Escape chooses nothing";
  EXPECT_NE(screens.categoryEditor->openPopup.Get(), nullptr);
  h.Press(KeyCode::Escape);
  h.Step();
  EXPECT_EQ(screens.categoryEditor->openPopup.Get(), nullptr);
}

TEST_F(KeyboardTest, ArrowsChooseASuggestionAndLettersReachTheHubWhileAButtonHasTheFocus) {
  packScreens.tabs[PackScreens::kLookupTab]->SetIsOn(true);  // the scene opens on its home page
  h.Step(2);
  WordLookupScreen* lookup = packScreens.lookup;
  const std::string word = data().words.front()->text.value_or("");
  ASSERT_FALSE(word.empty());
  KeyboardNavigation::Focus(lookup->inputField.Get());
  h.Type(word.substr(0, 1));
  h.Step();
  ASSERT_FALSE(lookup->suggestionButtons.empty());
  engine::GameObject* first = lookup->suggestionButtons.front().Get();
  h.Press(KeyCode::DownArrow);
  EXPECT_EQ(engine::EventSystem::current().currentSelectedGameObject(), first);
  h.Advance(1.0);  // longer than the suggestions stay after the field loses the focus to the mouse
  ASSERT_TRUE(lookup->suggestionPanel->activeInHierarchy());
  const std::string shown = first->GetComponentInChildren<engine::TextLabel>(true)->text;
  h.Press(KeyCode::Return);
  ASSERT_NE(lookup->currentEntry, nullptr);
  EXPECT_EQ(lookup->currentEntry->text.value_or(""), shown);

  // A letter typed while a button has the focus goes to the letter hub: the lookup shows a word
  // of that letter.
  std::string other;
  for (const WordPtr& w : data().words) {
    const std::string text = w->text.value_or("");
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z' && text[0] != word[0]) other = text;
  }
  ASSERT_FALSE(other.empty());
  KeyboardNavigation::Focus(packScreens.randomButton);
  h.Type(other.substr(0, 1));
  h.Step();
  EXPECT_EQ(Focused(), packScreens.randomButton->gameObject()->name());
  ASSERT_NE(lookup->currentEntry, nullptr);
  EXPECT_EQ(lookup->currentEntry->text.value_or("").substr(0, 1), other.substr(0, 1));
}

// A letter typed while an editor is covered by its pop-up or by a file dialog is not for the
// editor's letter list behind them; typed with only a button of the editor focused, it is.
TEST_F(KeyboardTest, LettersTypedOverAPopupOrAFileDialogLeaveTheEditorsLetterListAsItIs) {
  OpenEditTab();
  struct Case {
    const char* what;
    int tab;
    engine::Button* newButton;
    engine::TextDropdown* letters;
    std::function<bool()> popupOpen;
  };
  const std::vector<Case> cases = {
      {"word editor", 0, screens.newWordButton, screens.wordEditor->letterDropdown.Get(),
       [this] { return screens.wordEditor->openPopup.Get() != nullptr; }},
      {"category editor", 1, screens.newCategoryButton, screens.categoryEditor->letterDropdown.Get(),
       [this] { return screens.categoryEditor->openPopup.Get() != nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShowTab(c.tab);
    ASSERT_NE(c.letters, nullptr);
    ASSERT_GT(c.letters->optionCount(), 1);
    const int start = c.letters->value();
    const int other = start == 0 ? c.letters->optionCount() - 1 : 0;
    const std::string typed = engine::intl::ToLowerSimple(c.letters->OptionText(other));

    c.newButton->Press();
    h.Step();
    ASSERT_TRUE(c.popupOpen());
    TabTo("Choose picture");
    h.Type(typed);
    EXPECT_EQ(c.letters->value(), start) << "typed over the pop-up";
    h.Press(KeyCode::Return);
    h.Step();
    ASSERT_TRUE(engine::FileBrowser::IsOpen());
    h.Type(typed);
    EXPECT_EQ(c.letters->value(), start) << "typed over the file dialog";
    h.Press(KeyCode::Escape);
    h.Step();
    ASSERT_FALSE(engine::FileBrowser::IsOpen());
    h.Press(KeyCode::Escape);
    h.Step();
    ASSERT_FALSE(c.popupOpen());

    KeyboardNavigation::Focus(c.newButton);
    h.Step();
    h.Type(typed);
    EXPECT_EQ(c.letters->value(), other) << "typed with the editor uncovered";
  }
}

}  // namespace
}  // namespace wp::editors_test
