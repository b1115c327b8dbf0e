#pragma once
// The record sample that inserts rows in four ways and lists the whole sample table.
//
// Scene references: the manager of the database holding the sample table, three legacy input
// fields (name, first and second number) and the legacy label of the listing. Buttons of the scene
// call OnCommand with one of the four command names below.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/dbkit/DbManager.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "samples/DbSampleRecords.h"

namespace wp {

class DbCrudPanel : public engine::Behaviour {
 public:
  static constexpr std::string_view kInsertRecord = "Insert record";
  static constexpr std::string_view kInsertByStatement = "Insert by statement";
  static constexpr std::string_view kInsertThreeAtOnce = "Insert three at once";
  static constexpr std::string_view kInsertThreeInTransaction = "Insert three in a transaction";

  engine::Ref<engine::DbManager> dbManager;
  engine::Ref<engine::InputField> nameInput;
  engine::Ref<engine::InputField> firstNumberInput;
  engine::Ref<engine::InputField> secondNumberInput;
  engine::Ref<engine::Text> outputText;
  // The rows of the last listing, in table order.
  std::vector<std::shared_ptr<SampleRow>> rows;

  // Empties the listing, then lists the table.
  void Start() override;

  // Runs the insert the command names with the values of the inputs, then lists the table again
  // (also for a text that names no command).
  void OnCommand(const std::string& command);
  // Empties the inputs, re-reads the whole table and writes one line per row.
  void RefreshList();

  // The inserts on their own. Each adds rows with exactly these values.
  void InsertObject(const std::string& name, int firstNumber, int secondNumber);
  void InsertBySql(const std::string& name, int firstNumber, int secondNumber);
  // Three equal rows through one insert-all call.
  void InsertThreeAtOnce(const std::string& name, int firstNumber, int secondNumber);
  // Three equal rows by statement inside one transaction: all three or none.
  void InsertThreeInTransaction(const std::string& name, int firstNumber, int secondNumber);

  // One listing line: "Name: <name> | first: <n> | second: <n>" and the line end.
  static std::string ListingLine(const SampleRow& row);
};

}  // namespace wp
