/*
 * Drives the word filter panel inside the pack scene: which toggles it builds, when it refuses to
 * close, and how the chosen letters narrow the look-up. The usual path is to load a pack, open the
 * panel from the look-up screen, switch a section on, set its toggles and close. That order
 * matters, because the calls that set a whole section do nothing while the section is switched
 * off. The last test loads the scene without a pack or a data manager to pin down what the panel
 * still does then.
 */
#include <string>
#include <vector>

#include "tests/screens/learning/LearningFixture.h"

namespace wp::learning_test {
namespace {

using engine::LogLevel;

class WordFilterPanelTest : public LearningTest {
 protected:
  WordFilterPanel& filter() { return *screens.filter; }
  void Open() {
    // Opening goes through the look-up screen instead of activating the panel, because that path
    // also turns letter input off, which the close tests check.
    screens.lookup->OpenFilterPanel();
    h.Step();
  }
  bool isOpen() { return filter().gameObject()->activeSelf(); }
  bool messageShown() { return filter().messagePanel->activeSelf(); }
  std::vector<std::string> Labels(const std::vector<engine::Ref<engine::Toggle>>& toggles) {
    std::vector<std::string> out;
    for (const auto& t : toggles) out.push_back(t->GetComponentInChildren<engine::TextLabel>(true)->text);
    return out;
  }
  // An empty list passes for either expected value, so a caller has to establish separately that
  // there are toggles.
  bool AllInteractable(const std::vector<engine::Ref<engine::Toggle>>& toggles, bool expected) {
    for (const auto& t : toggles) {
      if (t->interactable() != expected) return false;
    }
    return true;
  }
};

TEST_F(WordFilterPanelTest, ItBuildsOneToggleForEachCategoryByNameAndEachSingleBaseLetter) {
  // The pack's letters are a, b, ch, c and á. "ch" has two characters and á is a variant of a, so
  // three letter toggles remain.
  testdata::PackSpec spec = PlainSpec({"a", "b", "ch", "c"}, 8);
  spec.variants = {{"á", "a"}};
  spec.categories = 3;
  LoadPackScene(spec);
  Open();
  EXPECT_EQ(Labels(filter().categoryToggles), (std::vector<std::string>{"Category 1", "Category 2", "Category 3"}));
  EXPECT_EQ(Labels(filter().letterToggles), (std::vector<std::string>{"A", "B", "C"}));
  // The signature joins an id:name pair for each category with bars.
  EXPECT_EQ(filter().categorySignature, "1:Category 1|2:Category 2|3:Category 3");
  EXPECT_TRUE(AllInteractable(filter().categoryToggles, false));
  EXPECT_TRUE(AllInteractable(filter().letterToggles, false));
  for (const auto& t : filter().categoryToggles) EXPECT_TRUE(t->isOn()) << "categories the filter knows are enabled";
  EXPECT_FALSE(filter().categoryControlA->interactable());

  // The switches make a section usable; only then do "all" and "none" act.
  filter().SetAllCategories(false);
  // The call above was ignored because the category section is still switched off.
  EXPECT_TRUE(filter().categoryToggles[0]->isOn());
  screens.categoryFilterSwitch->SetIsOn(true);
  EXPECT_TRUE(data().categoryFilterOn);
  EXPECT_TRUE(AllInteractable(filter().categoryToggles, true));
  EXPECT_TRUE(filter().categoryControlB->interactable());
  filter().SetAllCategories(false);
  // The toggles write through to the data manager's filter, so turning them off shows up in its
  // map as well.
  for (const auto& [id, on] : data().categoryFilter) EXPECT_FALSE(on) << id;
  // Letter toggles start on, as the letter filter after a load; "none" waits for the letter switch.
  filter().SetAllLetters(false);
  // The category switch is on by now, but it does not unlock the letter section: each section
  // obeys its own switch.
  for (const auto& t : filter().letterToggles) EXPECT_TRUE(t->isOn());
}

TEST_F(WordFilterPanelTest, CloseIsRefusedUntilEveryEnabledFilterHasAToggleOn) {
  LoadPackScene(PlainSpec({"a", "b"}, 8));
  int closed = 0;
  filter().closed.AddListener([&closed] { ++closed; });
  struct Case {
    const char* name;
    bool categoryFilter, categoriesOn, letterFilter, lettersOn;
    const char* message;  // null: closes
  };
  const std::vector<Case> cases = {
      {"both disabled, nothing on", false, false, false, false, nullptr},
      {"category filter, none on", true, false, false, true, "noCategory"},
      {"both filters, none on: categories first", true, false, true, false, "noCategory"},
      {"letter filter, none on", true, true, true, false, "noLetter"},
      {"both filters with toggles on", true, true, true, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open();
    // Set the toggles with the sections switched on, then switch the sections as the case says.
    filter().SetCategoryFilterEnabled(true);
    filter().SetLetterFilterEnabled(true);
    // Both sections are on at this point because a call for a section that is off would be ignored
    // and leave the toggles of the previous case. The panel is shared by the cases, so each one
    // sets all four values.
    filter().SetAllCategories(c.categoriesOn);
    filter().SetAllLetters(c.lettersOn);
    filter().SetCategoryFilterEnabled(c.categoryFilter);
    filter().SetLetterFilterEnabled(c.letterFilter);
    // The counter runs on through the cases, so a close is recognised by its growth and not by its
    // value.
    const int before = closed;
    screens.filterCloseButton->Press();
    if (c.message) {
      EXPECT_TRUE(isOpen());
      EXPECT_EQ(closed, before);
      EXPECT_TRUE(messageShown());
      EXPECT_EQ(filter().messageLabel->text, Shows(c.message));
      EXPECT_FALSE(screens.lookup->inputEnabled);
      // 2.1 seconds is just past the two the message lasts. A refused case leaves the panel open,
      // and the next case calls Open on it again.
      h.Advance(2.1);
      EXPECT_FALSE(messageShown());
    } else {
      EXPECT_FALSE(isOpen());
      EXPECT_EQ(closed, before + 1);
      EXPECT_FALSE(messageShown());
      EXPECT_TRUE(screens.lookup->inputEnabled) << "letters work again once the panel closed";
    }
  }
}

TEST_F(WordFilterPanelTest, ASecondRefusalRestartsTheTwoSecondMessageAndASuccessfulCloseHidesIt) {
  LoadPackScene(PlainSpec({"a", "b"}, 8));
  Open();
  filter().SetLetterFilterEnabled(true);
  filter().SetAllLetters(false);
  filter().Close();
  EXPECT_TRUE(messageShown());
  h.Advance(1.5);
  filter().Close();
  // 3.0 seconds after the first refusal but 1.5 after the second. The further 0.6 below makes 2.1
  // since the second, so a timer left over from the first would be noticed here.
  h.Advance(1.5);
  EXPECT_TRUE(messageShown()) << "two seconds count from the second press";
  h.Advance(0.6);
  EXPECT_FALSE(messageShown());

  filter().Close();
  EXPECT_TRUE(messageShown());
  // The letter toggles are still off. Switching the section off is enough to lift the refusal, and
  // the close then hides the message before its time is up.
  filter().SetLetterFilterEnabled(false);
  filter().Close();
  EXPECT_FALSE(messageShown());
  EXPECT_FALSE(isOpen());
}

TEST_F(WordFilterPanelTest, APackWithoutCategoriesRefusesTheCategoryFilterUntilItIsDisabled) {
  testdata::PackSpec spec = PlainSpec({"a", "b"}, 8);
  spec.categories = 0;
  spec.categoriesPerWord = 0;
  LoadPackScene(spec);
  Open();
  EXPECT_TRUE(filter().categoryToggles.empty());
  EXPECT_EQ(filter().categorySignature, "");
  // Without categories no toggle can be on, so an enabled category filter can never be satisfied
  // and switching it off is the way out.
  filter().SetCategoryFilterEnabled(true);
  filter().Close();
  EXPECT_TRUE(isOpen());
  EXPECT_EQ(filter().messageLabel->text, Shows("noCategory"));
  filter().SetCategoryFilterEnabled(false);
  filter().Close();
  EXPECT_FALSE(isOpen());
}

TEST_F(WordFilterPanelTest, TheChosenLettersRestrictWhatALetterFinds) {
  LoadPackScene(PlainSpec({"a", "b", "c"}, 12));
  Open();
  screens.letterFilterSwitch->SetIsOn(true);
  filter().SetAllLetters(false);
  filter().letterToggles[1]->SetIsOn(true);  // B
  screens.filterCloseButton->Press();
  ASSERT_FALSE(isOpen());
  // The pack does have words for a, four of its twelve, so finding none here is the filter's
  // doing.
  h.Type("a");
  EXPECT_EQ(screens.lookup->currentEntry, nullptr);
  EXPECT_TRUE(screens.lookup->messagePanel->activeSelf());
  h.Type("b");
  ASSERT_NE(screens.lookup->currentEntry, nullptr);
  EXPECT_EQ(screens.lookup->currentEntry->text->front(), 'b');
}

TEST_F(WordFilterPanelTest, WithoutADataManagerThePanelStaysEmptyAndItsMessagesAreEmptyTexts) {
  // Boot is not called, so the scene comes up without a data manager.
  h.LoadScene("Pack");
  h.Step();
  screens.tabs[PackScreens::kLookupTab]->SetIsOn(true);
  h.Step();
  h.log.Clear();
  Open();
  EXPECT_EQ(h.log.Count(LogLevel::Error, "Word filter panel: there is no data manager"), 1) << h.log.Dump();
  EXPECT_TRUE(filter().categoryToggles.empty());
  filter().SetCategoryFilterEnabled(true);
  filter().Close();
  EXPECT_TRUE(messageShown());
  // The message panel still appears, but its text comes from the data, so it is empty. The refusal
  // itself does not depend on the data manager.
  EXPECT_EQ(filter().messageLabel->text, "");
  filter().SetCategoryFilterEnabled(false);
  filter().Close();
  EXPECT_FALSE(isOpen());
}

}  // namespace
}  // namespace wp::learning_test
