// The selectable list rows: which switch-ons report, how often, and what destroying a row removes.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/ui/Builders.h"
#include "screens/editors/CategoryListItem.h"
#include "screens/editors/ChoiceRow.h"
#include "screens/editors/WordListItem.h"
#include "tests/support/engine/core/Harness.h"

namespace wp {
namespace {

using engine::GameObject;

// Puts the toggle and the row component on one object and wires them by hand, since both
// references must be set before a test calls Setup. Passing false for withLabel leaves the label
// unset, which the missing-label test relies on.
template <class Row>
Row* MakeRow(GameObject* parent, bool withLabel = true) {
  GameObject* go = GameObject::Create("Row", parent);
  auto* toggle = go->AddComponent<engine::Toggle>();
  auto* row = go->AddComponent<Row>();
  row->toggle = toggle;
  if (withLabel) row->label = engine::ui::MakeLabel(go, "Label", "");
  return row;
}

// Each call allocates a new record, so two words with the same id and text still compare unequal
// as pointers.
WordPtr MakeWord(int id, const std::string& text) {
  auto w = std::make_shared<WordEntry>();
  w->id = id;
  w->text = text;
  return w;
}

class ListRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = GameObject::Create("List");
    group = root->AddComponent<engine::ToggleGroup>();
  }
  engine::testkit::Harness h;
  GameObject* root = nullptr;
  engine::ToggleGroup* group = nullptr;
};

TEST_F(ListRowsTest, OnlyTheRowSwitchedOnReportsItsOwnRecordOnce) {
  std::vector<WordPtr> heard;
  const WordPtr first = MakeWord(1, "casa");
  const WordPtr second = MakeWord(2, "perro");
  WordListItem* a = MakeRow<WordListItem>(root);
  WordListItem* b = MakeRow<WordListItem>(root);
  a->Setup(first, group);
  b->Setup(second, group);
  h.Step();
  // Both rows report into one list, so the order of the switch-ons can be checked along with the
  // records.
  for (WordListItem* row : {a, b}) row->Selected.AddListener([&](WordPtr w) { heard.push_back(w); });
  EXPECT_EQ(a->label->text, "casa");
  EXPECT_EQ(a->Item(), first);

  a->toggle->SetIsOn(true);
  // Had the switch-off of a been reported as well, the list would hold three entries instead of
  // two.
  b->toggle->SetIsOn(true);  // switches a off, which stays silent
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0], first) << "the record itself, not a copy";
  EXPECT_EQ(heard[1], second);

  b->toggle->SetIsOn(false);  // the group does not allow switching off
  b->toggle->OnPointerClick({});
  EXPECT_EQ(heard.size(), 2u) << "a click on the row that is on raises nothing";
  EXPECT_TRUE(b->toggle->isOn());
}

TEST_F(ListRowsTest, CategoryRowsListenFromTheirFirstFrameAndMaySetUpAgain) {
  int heard = 0;
  auto category = std::make_shared<Category>();
  category->id = 3;
  category->name = "Frutas";
  CategoryListItem* row = MakeRow<CategoryListItem>(root);
  row->Setup(category, group);
  row->Selected.AddListener([&](CategoryPtr) { ++heard; });
  // No frame has run since the row was made, so this switch-on comes before its start.
  row->toggle->SetIsOn(true);
  EXPECT_EQ(heard, 0) << "before its start the row adds no listener";
  row->toggle->SetIsOn(false);
  // A group may refuse to let its last active toggle go off, so the group is cleared as well; the
  // toggle has to be off here for the later switch-on to be a change that gets reported.
  group->SetAllTogglesOff(false);

  h.Step();
  // A separate record with the same id, so the text checked below can only come from the second
  // Setup.
  auto renamed = std::make_shared<Category>(*category);
  renamed->name = "Fruta";
  row->Setup(renamed, group);  // a rename binds the live row again
  EXPECT_EQ(row->label->text, "Fruta");
  row->toggle->SetIsOn(true);
  EXPECT_EQ(heard, 1) << "set up twice, still one report per switch-on";

  // A word row adds a listener per set-up.
  int wordHeard = 0;
  WordListItem* word = MakeRow<WordListItem>(root);
  word->Setup(MakeWord(1, "a"), nullptr);
  // No frame runs between these calls and the switch-on, so the listeners come from Setup itself:
  // two set-ups, two listeners, and one switch-on counted twice.
  word->Setup(MakeWord(1, "a"), nullptr);
  word->Selected.AddListener([&](WordPtr) { ++wordHeard; });
  word->toggle->SetIsOn(true);
  EXPECT_EQ(wordHeard, 2);
  EXPECT_EQ(word->toggle->group(), nullptr) << "no group given, none joined";
}

TEST_F(ListRowsTest, DestroyingARowClearsEveryListenerOfItsToggle) {
  int foreign = 0;
  WordListItem* row = MakeRow<WordListItem>(root);
  row->Setup(MakeWord(1, "sol"), group);
  // Taken before the row is destroyed, because the row can't be asked for its toggle afterwards.
  engine::Toggle* toggle = row->toggle.Get();
  toggle->onValueChanged.AddListener([&](bool) { ++foreign; });
  h.Step();
  engine::Destroy(row);  // the component alone: the toggle lives on
  // Gives the destruction a frame to take effect before the toggle is used.
  h.Step();
  // The toggle must still be attached to its object, or the zero count below would prove nothing
  // about its listeners.
  ASSERT_NE(toggle->gameObject(), nullptr);
  toggle->SetIsOn(true);
  EXPECT_EQ(foreign, 0) << "another object's listener is gone too";
}

TEST_F(ListRowsTest, ARowWithoutALabelLogsAndStaysBound) {
  auto group_record = std::make_shared<ItemGroup>();
  group_record->name = "Animales";
  ChoiceRow* row = MakeRow<ChoiceRow>(root, false);
  row->Setup(group_record, group);
  // Counted straight after Setup, so the single error comes from binding and not from a later
  // frame.
  EXPECT_EQ(h.log.Count(engine::LogLevel::Error, "no label"), 1);
  EXPECT_EQ(row->Item(), group_record);
  int heard = 0;
  // Adds one only for the very record that was bound, so a total of 1 proves both a single
  // matching report and its content.
  row->Selected.AddListener([&](ItemGroupPtr g) { heard += g == group_record ? 1 : 0; });
  h.Step();
  row->toggle->SetIsOn(true);
  EXPECT_EQ(heard, 1);

  // A row without a toggle is bound and labelled and never reports.
  GameObject* bare = GameObject::Create("Bare", root);
  auto* plain = bare->AddComponent<WordListItem>();
  plain->label = engine::ui::MakeLabel(bare, "Label", "");
  // The toggle was left unset, so Setup receives a group with nothing to join to it and must still
  // write the label.
  plain->Setup(MakeWord(9, "luna"), group);
  EXPECT_EQ(plain->label->text, "luna");
}

}  // namespace
}  // namespace wp
