#include "samples/DbCrudByIdPanel.h"

#include "engine/io/Log.h"
#include "engine/ui/Builders.h"
#include "samples/DbSampleSupport.h"

namespace wp {

namespace {

constexpr std::string_view kScreen = "Record by id sample";
constexpr std::string_view kSelectById = "SELECT * FROM SampleRows WHERE id = ?1";
constexpr std::string_view kUpdateById =
    "UPDATE SampleRows SET name = ?1, firstNumber = ?2, secondNumber = ?3 WHERE id = ?4";
constexpr std::string_view kDeleteById = "DELETE FROM SampleRows WHERE id = ?1";

constexpr std::string_view kLinePrefix = "#";
constexpr std::string_view kIdSeparator = ": ";

std::string TextOf(const engine::Ref<engine::InputField>& field) { return field ? field->text() : std::string(); }

}  // namespace

void DbRowItem::OnClick() {
  if (clicked) clicked(rowId);
}

void DbRowItem::Setup(int id, const std::string& text) {
  rowId = id;
  if (label) label->text = text;
}

std::string DbCrudByIdPanel::RowLine(const SampleRow& row) {
  std::string line(kLinePrefix);
  line += std::to_string(row.id);
  line += kIdSeparator;
  line += row.name;
  line += dbsamples::kSampleSeparatorOne;
  line += std::to_string(row.firstNumber);
  line += dbsamples::kSampleSeparatorTwo;
  line += std::to_string(row.secondNumber);
  line += dbsamples::kLineEnd;
  return line;
}

void DbCrudByIdPanel::Start() {
  rowObjects.clear();
  RefreshRows();
}

void DbCrudByIdPanel::RefreshRows() {
  for (const auto& row : rowObjects) engine::Destroy(row.Get());
  rowObjects.clear();

  if (detailPanel) detailPanel->SetActive(false);
  selectedId = -1;
  if (statusText) statusText->text.clear();
  for (auto* field : {nameInput.Get(), firstNumberInput.Get(), secondNumberInput.Get()}) {
    if (field != nullptr) field->SetText("");
  }

  engine::DbManager* db = dbsamples::ManagerOf(dbManager, kScreen);
  if (db == nullptr) return;
  rows = db->Table<SampleRow>().ToList();

  const engine::Ref<DbCrudByIdPanel> self(this);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    engine::GameObject* object = engine::Instantiate(rowPrefab, rowContainer.Get());
    if (object == nullptr) {
      engine::Debug::LogError(std::string(kScreen) + ": the row template made no object");
      return;
    }
    rowObjects.emplace_back(object);
    // The interface's y axis points down: a positive offset places the row below the top.
    engine::ui::Rect(object)->anchoredPosition = {10.0f, static_cast<float>(i + 1) * rowSpacing};
    auto* item = object->GetComponent<DbRowItem>();
    if (item == nullptr) {
      engine::Debug::LogError(std::string(kScreen) + ": the row template has no row behaviour");
      continue;
    }
    item->Setup(rows[i]->id, RowLine(*rows[i]));
    item->clicked = [self](int id) {
      if (DbCrudByIdPanel* panel = self.Get()) panel->SelectRow(id);
    };
  }
  // The container reaches one spacing below the last row, so a scroll view around it can show
  // every row however many there are.
  if (auto* rect = rowContainer ? rowContainer->GetComponent<engine::RectTransform>() : nullptr) {
    rect->SetSizeWithCurrentAnchors(engine::Axis::Vertical, static_cast<float>(rows.size() + 1) * rowSpacing);
  }
}

void DbCrudByIdPanel::SelectRow(int id) {
  RefreshRows();
  selectedId = id;
  engine::DbManager* db = dbsamples::ManagerOf(dbManager, kScreen);
  if (db == nullptr) return;
  const auto found = db->QueryFirst<SampleRow>(kSelectById, id);
  if (!found) {
    if (detailPanel) detailPanel->SetActive(false);
    return;
  }
  const SampleRow& row = **found;
  if (detailPanel) detailPanel->SetActive(true);
  if (statusText) statusText->text = std::string(kStatusPrefix) + std::to_string(id);
  if (nameInput) nameInput->SetText(row.name);
  if (firstNumberInput) firstNumberInput->SetText(std::to_string(row.firstNumber));
  if (secondNumberInput) secondNumberInput->SetText(std::to_string(row.secondNumber));
}

void DbCrudByIdPanel::OnCommand(const std::string& command) {
  const int id = selectedId;
  const std::string name = TextOf(nameInput);
  const int first = dbsamples::ParseIntOrZero(TextOf(firstNumberInput));
  const int second = dbsamples::ParseIntOrZero(TextOf(secondNumberInput));
  if (command == kUpdateRecord) {
    UpdateObject(id, name, first, second);
  } else if (command == kUpdateByStatement) {
    UpdateBySql(id, name, first, second);
  } else if (command == kDeleteRecord) {
    DeleteObject(id);
  } else if (command == kDeleteByStatement) {
    DeleteBySql(id);
  }
  RefreshRows();
}

void DbCrudByIdPanel::UpdateObject(int id, const std::string& name, int firstNumber, int secondNumber) {
  engine::DbManager* db = dbsamples::ManagerOf(dbManager, kScreen);
  if (db == nullptr) return;
  (void)db->Update(SampleRow{id, name, firstNumber, secondNumber});
}

void DbCrudByIdPanel::UpdateBySql(int id, const std::string& name, int firstNumber, int secondNumber) {
  engine::DbManager* db = dbsamples::ManagerOf(dbManager, kScreen);
  if (db == nullptr) return;
  (void)db->Execute(kUpdateById, name, firstNumber, secondNumber, id);
}

void DbCrudByIdPanel::DeleteObject(int id) {
  engine::DbManager* db = dbsamples::ManagerOf(dbManager, kScreen);
  if (db == nullptr) return;
  (void)db->Delete(SampleRow{id, {}, 0, 0});
}

void DbCrudByIdPanel::DeleteBySql(int id) {
  engine::DbManager* db = dbsamples::ManagerOf(dbManager, kScreen);
  if (db == nullptr) return;
  (void)db->Execute(kDeleteById, id);
}

}  // namespace wp
