/*
 * Tests two screens that edit the SampleRows table: one inserts rows by named commands, the other
 * selects, updates and deletes by id. The tests fill the input fields, call the panel, and compare
 * the table as TableOf reads it with a list of expected rows, next to the panel's own text and row
 * objects. Both fixtures finish the wiring before the harness step that runs the panel's start.
 * The second one also inserts its rows before that step, because start already lists them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SampleTestSupport.h"
#include "engine/dbkit/DbError.h"
#include "engine/ui/RectTransform.h"
#include "samples/DbCrudByIdPanel.h"
#include "samples/DbCrudPanel.h"
#include "samples/DbSampleSupport.h"

using namespace wp;
using samples_test::SampleTest;

namespace {

// A record as a plain value: the defaulted operator compares all four members, so whole tables can
// be compared as vectors.
struct Row {
  int id;
  std::string name;
  int first;
  int second;
  bool operator==(const Row&) const = default;
};

// Asks for no order of its own. The expected lists are written by ascending id and rely on the
// table being read that way.
std::vector<Row> TableOf(engine::DbManager& db) {
  std::vector<Row> out;
  for (const auto& r : db.Table<SampleRow>().ToList()) out.push_back({r->id, r->name, r->firstNumber, r->secondNumber});
  return out;
}

class DbCrudPanelTest : public SampleTest {
 protected:
  void SetUp() override {
    db = MakeManager();
    dbsamples::PrepareSampleDatabase(*db);
    engine::GameObject* root = Root();
    panel = Add<DbCrudPanel>(root);
    panel->dbManager = db;
    panel->nameInput = name = Input(root, "Name");
    panel->firstNumberInput = first = Input(root, "First");
    panel->secondNumberInput = second = Input(root, "Second");
    panel->outputText = output = Label(root, "Output");
    // Some text has to be there before start, or the first test could not tell that start empties
    // the output.
    output->text = "left over";
    h.Step();  // Start
  }
  // Replaces all three fields and runs nothing; the command is a separate call.
  void Type(const std::string& n, const std::string& a, const std::string& b) {
    name->SetText(n);
    first->SetText(a);
    second->SetText(b);
  }

  engine::DbManager* db = nullptr;
  DbCrudPanel* panel = nullptr;
  engine::InputField *name = nullptr, *first = nullptr, *second = nullptr;
  engine::Text* output = nullptr;
};

TEST_F(DbCrudPanelTest, EachCommandInsertsItsRowsAndTheListingFollowsTableOrder) {
  EXPECT_EQ(output->text, "") << "start empties the output and lists an empty table";

  Type("Ann", "1", "2");
  panel->OnCommand(std::string(DbCrudPanel::kInsertRecord));
  Type("Bob", "", "x7");  // unparsable numbers count as 0
  panel->OnCommand(std::string(DbCrudPanel::kInsertByStatement));
  Type("Cy", " 3 ", "-4");
  panel->OnCommand(std::string(DbCrudPanel::kInsertThreeAtOnce));
  Type("Di", "5", "6");
  panel->OnCommand(std::string(DbCrudPanel::kInsertThreeInTransaction));
  // Were the next text taken for a command, Ed would turn up as a ninth row.
  Type("Ed", "9", "9");
  panel->OnCommand("insert record");  // no command: only a refresh

  EXPECT_EQ(TableOf(*db), (std::vector<Row>{{1, "Ann", 1, 2},
                                            {2, "Bob", 0, 0},
                                            {3, "Cy", 3, -4},
                                            {4, "Cy", 3, -4},
                                            {5, "Cy", 3, -4},
                                            {6, "Di", 5, 6},
                                            {7, "Di", 5, 6},
                                            {8, "Di", 5, 6}}));
  // 1 + 1 + 3 + 3 rows, which also shows that the panel's own list was refreshed after the
  // inserts.
  EXPECT_EQ(panel->rows.size(), 8u);
  std::string expected = "Name: Ann | first: 1 | second: 2\nName: Bob | first: 0 | second: 0\n";
  for (int i = 0; i < 3; ++i) expected += "Name: Cy | first: 3 | second: -4\n";
  for (int i = 0; i < 3; ++i) expected += "Name: Di | first: 5 | second: 6\n";
  EXPECT_EQ(output->text, expected);
  // The last call matched no command, yet the fields typed for it are empty: the clearing does not
  // depend on an insert.
  EXPECT_EQ(name->text(), "");
  EXPECT_EQ(first->text(), "");
  EXPECT_EQ(second->text(), "");
}

TEST_F(DbCrudPanelTest, ATransactionThatFailsHalfWayLeavesNoRowAndNoOpenTransaction) {
  // The third insert of the same name is refused.
  db->Execute(
      "CREATE TRIGGER AtMostTwo BEFORE INSERT ON SampleRows "
      "WHEN (SELECT COUNT(*) FROM SampleRows WHERE name = NEW.name) >= 2 BEGIN SELECT RAISE(ABORT, 'full'); END");
  // The trigger sees 0, 1 and then 2 rows of that name, so the third insert aborts. RAISE(ABORT)
  // undoes only its own statement and leaves the transaction open with two rows in it; the panel
  // has to roll back before the exception leaves it.
  EXPECT_THROW(panel->InsertThreeInTransaction("Zed", 1, 1), engine::DbError);
  EXPECT_FALSE(db->IsInTransaction());
  EXPECT_TRUE(TableOf(*db).empty()) << "the two inserts before the failure are rolled back";

  // A later insert is committed on its own: another connection sees it.
  panel->InsertBySql("After", 2, 3);
  // Drops the connection, so the next read opens a new one. An insert still waiting in an open
  // transaction would be lost here.
  db->Release();
  EXPECT_EQ(TableOf(*db), (std::vector<Row>{{1, "After", 2, 3}}));
}

// Text that is a number only in part gives 0, not its leading digits: "12abc" is not 12. One more
// than the largest int gives 0 too, neither clamped nor wrapped, and a plus sign may not be
// followed by a second sign.
TEST_F(DbCrudPanelTest, ParsingTakesOnlyWholeDecimalIntegers) {
  const struct {
    const char* text;
    int value;
  } cases[] = {{"42", 42},        {" -7 ", -7}, {"+5", 5},  {"", 0},
               {"abc", 0},        {"12abc", 0}, {"1.5", 0}, {"2147483647", 2147483647},
               {"2147483648", 0}, {"+-1", 0}};
  for (const auto& c : cases) EXPECT_EQ(dbsamples::ParseIntOrZero(c.text), c.value) << c.text;
}

class DbCrudByIdPanelTest : public SampleTest {
 protected:
  void SetUp() override {
    db = MakeManager();
    dbsamples::PrepareSampleDatabase(*db);
    // Inserted into an empty table, so the ids are 1, 2 and 3 in this order; the tests below rely
    // on them.
    for (const char* n : {"one", "two", "three"})
      db->Execute("INSERT INTO SampleRows (name, firstNumber, secondNumber) VALUES (?1, 10, 20)", n);
    engine::GameObject* root = Root();
    panel = Add<DbCrudByIdPanel>(root);
    panel->dbManager = db;
    panel->statusText = status = Label(root, "Status");
    panel->nameInput = name = Input(root, "Name");
    panel->firstNumberInput = first = Input(root, "First");
    panel->secondNumberInput = second = Input(root, "Second");
    {
      engine::BuildScope scope;
      detail = engine::GameObject::Create("Detail", root);
      container = engine::GameObject::Create("Rows", root);
    }
    panel->detailPanel = detail;
    panel->rowContainer = container;
    panel->rowSpacing = 40;
    // Each call builds a new row whose DbRowItem already has its label, the text through which the
    // tests read the line.
    panel->rowPrefab = [](engine::GameObject* parent) {
      engine::GameObject* row = engine::GameObject::Create("Row", parent);
      engine::ui::Rect(row);
      auto* item = row->AddComponent<DbRowItem>();
      item->label = engine::ui::MakeText(row, "Line", "");
      return row;
    };
    h.Step();  // Start
  }

  // Reads the panel's own list and not the container's children, because replaced rows stay
  // children until the end of the frame.
  std::vector<DbRowItem*> Items() {
    std::vector<DbRowItem*> out;
    for (const auto& object : panel->rowObjects) out.push_back(object->GetComponent<DbRowItem>());
    return out;
  }
  // The state after start and after an update or delete: no id, a hidden form, empty status and
  // name.
  void ExpectNothingSelected() {
    EXPECT_EQ(panel->selectedId, -1);
    EXPECT_FALSE(detail->activeSelf());
    EXPECT_EQ(status->text, "");
    EXPECT_EQ(name->text(), "");
  }

  engine::DbManager* db = nullptr;
  DbCrudByIdPanel* panel = nullptr;
  engine::Text* status = nullptr;
  engine::InputField *name = nullptr, *first = nullptr, *second = nullptr;
  engine::GameObject* detail = nullptr;
  engine::GameObject* container = nullptr;
};

TEST_F(DbCrudByIdPanelTest, RowsArePlacedOneSpacingApartAndShowTheirLines) {
  const auto items = Items();
  ASSERT_EQ(items.size(), 3u);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto* rect = engine::ui::Rect(items[i]->gameObject());
    // y grows downwards here: row i sits (i + 1) spacings below the container's top.
    EXPECT_EQ(rect->anchoredPosition, (engine::Vector2{10.0f, 40.0f * static_cast<float>(i + 1)}));
    // With a spacing of 40 the three rows sit at y = 40, 80 and 120.
    EXPECT_EQ(items[i]->gameObject()->parent(), container);
    EXPECT_EQ(items[i]->rowId, static_cast<int>(i + 1));
  }
  EXPECT_EQ(items[1]->label->text, "#2: two | first: 10 | second: 20\n");
  ExpectNothingSelected();
}

TEST_F(DbCrudByIdPanelTest, AClickRebuildsTheRowsAndFillsTheForm) {
  // A copy of the handles, since the click replaces the panel's list.
  const auto before = panel->rowObjects;
  Items()[1]->OnClick();
  EXPECT_EQ(panel->selectedId, 2);
  EXPECT_TRUE(detail->activeSelf());
  EXPECT_EQ(status->text, std::string(DbCrudByIdPanel::kStatusPrefix) + "2");
  EXPECT_EQ(name->text(), "two");
  EXPECT_EQ(first->text(), "10");
  EXPECT_EQ(second->text(), "20");
  ASSERT_EQ(panel->rowObjects.size(), 3u);
  EXPECT_NE(panel->rowObjects[0].Get(), before[0].Get()) << "the list was rebuilt";
  h.Step();
  EXPECT_EQ(container->childCount(), 3) << "the old rows are gone at the end of the frame";

  // Row 2 is selected and its form is showing at this point, so the missing id has to hide it, not
  // just leave it alone.
  panel->SelectRow(99);
  EXPECT_FALSE(detail->activeSelf()) << "a row that is not there shows no form";
}

// The record form and the statement form of each operation must have the same effect. "zero" is no
// number and is stored as 0, which makes row 2 {new, 0, 5}.
TEST_F(DbCrudByIdPanelTest, UpdatesAndDeletesChangeOnlyTheSelectedRow) {
  const struct {
    std::string_view command;
    std::vector<Row> after;
  } cases[] = {
      {DbCrudByIdPanel::kUpdateRecord, {{1, "one", 10, 20}, {2, "new", 0, 5}, {3, "three", 10, 20}}},
      {DbCrudByIdPanel::kUpdateByStatement, {{1, "one", 10, 20}, {2, "new", 0, 5}, {3, "three", 10, 20}}},
      {DbCrudByIdPanel::kDeleteRecord, {{1, "one", 10, 20}, {3, "three", 10, 20}}},
      {DbCrudByIdPanel::kDeleteByStatement, {{1, "one", 10, 20}, {3, "three", 10, 20}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command));
    // Each case starts from the same three rows. The ids are given explicitly so that row 2 exists
    // whatever the case before did.
    db->Execute("DELETE FROM SampleRows");
    db->Execute(
        "INSERT INTO SampleRows (id, name, firstNumber, secondNumber) VALUES (1, 'one', 10, 20), "
        "(2, 'two', 10, 20), (3, 'three', 10, 20)");
    // Selecting comes before typing because it fills the fields from the row and would overwrite
    // the new values.
    panel->SelectRow(2);
    name->SetText("new");
    first->SetText("zero");
    second->SetText("5");
    panel->OnCommand(std::string(c.command));
    EXPECT_EQ(TableOf(*db), c.after);
    ExpectNothingSelected();
    EXPECT_EQ(panel->rowObjects.size(), c.after.size());
  }
}

// The selected id is still -1 from start. The name is typed in so that the first update has a
// changed value it could wrongly write.
TEST_F(DbCrudByIdPanelTest, WithNothingSelectedTheCommandsChangeNoRow) {
  const auto before = TableOf(*db);
  name->SetText("changed");
  for (auto command : {DbCrudByIdPanel::kUpdateRecord, DbCrudByIdPanel::kUpdateByStatement,
                       DbCrudByIdPanel::kDeleteRecord, DbCrudByIdPanel::kDeleteByStatement}) {
    panel->OnCommand(std::string(command));
    EXPECT_EQ(TableOf(*db), before) << command;
    EXPECT_EQ(panel->rowObjects.size(), 3u);
  }
}

}  // namespace
