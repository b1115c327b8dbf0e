#include "samples/DbCrudPanel.h"

#include "samples/DbSampleSupport.h"

namespace wp {

namespace {

constexpr std::string_view kScreen = "Record sample";
constexpr std::string_view kInsertStatement =
    "INSERT INTO SampleRows (name, firstNumber, secondNumber) VALUES (?1, ?2, ?3)";

constexpr std::string_view kLinePrefix = "Name: ";

std::string TextOf(const engine::Ref<engine::InputField>& field) { return field ? field->text() : std::string(); }

}  // namespace

std::string DbCrudPanel::ListingLine(const SampleRow& row) {
  std::string line(kLinePrefix);
  line += row.name;
  line += dbsamples::kSampleSeparatorOne;
  line += std::to_string(row.firstNumber);
  line += dbsamples::kSampleSeparatorTwo;
  line += std::to_string(row.secondNumber);
  line += dbsamples::kLineEnd;
  return line;
}

void DbCrudPanel::Start() {
  if (outputText) outputText->text.clear();
  RefreshList();
}

void DbCrudPanel::OnCommand(const std::string& command) {
  const std::string name = TextOf(nameInput);
  const int first = dbsamples::ParseIntOrZero(TextOf(firstNumberInput));
  const int second = dbsamples::ParseIntOrZero(TextOf(secondNumberInput));
  if (command == kInsertRecord) {
    InsertObject(name, first, second);
  } else if (command == kInsertByStatement) {
    InsertBySql(name, first, second);
  } else if (command == kInsertThreeAtOnce) {
    InsertThreeAtOnce(name, first, second);
  } else if (command == kInsertThreeInTransaction) {
    InsertThreeInTransaction(name, first, second);
  }
  RefreshList();
}

void DbCrudPanel::RefreshList() {
  for (auto* field : {nameInput.Get(), firstNumberInput.Get(), secondNumberInput.Get()}) {
    if (field != nullptr) field->SetText("");
  }
  engine::DbManager* db = dbsamples::ManagerOf(dbManager, kScreen);
  if (db == nullptr) return;
  rows = db->Table<SampleRow>().ToList();
  if (!outputText) return;
  std::string listing;
  for (const auto& row : rows) listing += ListingLine(*row);
  outputText->text = std::move(listing);
}

void DbCrudPanel::InsertObject(const std::string& name, int firstNumber, int secondNumber) {
  engine::DbManager* db = dbsamples::ManagerOf(dbManager, kScreen);
  if (db == nullptr) return;
  SampleRow row{0, name, firstNumber, secondNumber};
  (void)db->Insert(row);
}

void DbCrudPanel::InsertBySql(const std::string& name, int firstNumber, int secondNumber) {
  engine::DbManager* db = dbsamples::ManagerOf(dbManager, kScreen);
  if (db == nullptr) return;
  (void)db->Execute(kInsertStatement, name, firstNumber, secondNumber);
}

void DbCrudPanel::InsertThreeAtOnce(const std::string& name, int firstNumber, int secondNumber) {
  engine::DbManager* db = dbsamples::ManagerOf(dbManager, kScreen);
  if (db == nullptr) return;
  std::vector<std::shared_ptr<SampleRow>> three;
  for (int i = 0; i < 3; ++i)
    three.push_back(std::make_shared<SampleRow>(SampleRow{0, name, firstNumber, secondNumber}));
  (void)db->InsertAll(three);
}

void DbCrudPanel::InsertThreeInTransaction(const std::string& name, int firstNumber, int secondNumber) {
  engine::DbManager* db = dbsamples::ManagerOf(dbManager, kScreen);
  if (db == nullptr) return;
  dbsamples::RunInTransaction(*db, [&] {
    for (int i = 0; i < 3; ++i) (void)db->Execute(kInsertStatement, name, firstNumber, secondNumber);
  });
}

}  // namespace wp
