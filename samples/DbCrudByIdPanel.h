#pragma once
// The record sample that shows one clickable row object per table row; a click selects the row and
// fills a detail form, whose commands update or delete the selected row.
//
// States: nothing selected (selectedId -1, detail panel hidden) and a row selected (detail panel
// shown, inputs filled). A click selects; every refresh and every command returns to nothing
// selected.

#include <functional>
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

// The behaviour of one row object: the row's id and line, and what a click does.
class DbRowItem : public engine::Behaviour {
 public:
  int rowId = 0;
  engine::Ref<engine::Text> label;
  // Called with rowId on a click; may be empty.
  std::function<void(int)> clicked;

  // The row's button calls this.
  void OnClick();
  // Stores the id and shows the text.
  void Setup(int id, const std::string& text);
};

class DbCrudByIdPanel : public engine::Behaviour {
 public:
  static constexpr std::string_view kUpdateRecord = "Update record";
  static constexpr std::string_view kUpdateByStatement = "Update by statement";
  static constexpr std::string_view kDeleteRecord = "Delete record";
  static constexpr std::string_view kDeleteByStatement = "Delete by statement";
  static constexpr std::string_view kStatusPrefix = "Selected id: ";

  engine::Ref<engine::DbManager> dbManager;
  engine::Ref<engine::Text> statusText;
  engine::Ref<engine::InputField> nameInput;
  engine::Ref<engine::InputField> firstNumberInput;
  engine::Ref<engine::InputField> secondNumberInput;
  engine::Ref<engine::GameObject> detailPanel;
  engine::Ref<engine::GameObject> rowContainer;
  // One row: a rect transform, a DbRowItem and a button that calls DbRowItem::OnClick.
  engine::Template<engine::GameObject> rowPrefab;
  // Distance between row tops, in the container's units; row i (from 0) sits (i + 1) spacings below
  // the container's top.
  float rowSpacing = 52.0f;
  std::vector<std::shared_ptr<SampleRow>> rows;
  std::vector<engine::Ref<engine::GameObject>> rowObjects;
  int selectedId = -1;

  void Start() override;

  // Destroys the row objects, clears the selection and the form, re-reads the table and makes one
  // row object per row; the container (when it has a rectangle) gets the height of the rows.
  void RefreshRows();
  // Rebuilds the rows, then selects the row with that id and fills the form; a missing row leaves
  // the detail panel hidden.
  void SelectRow(int id);
  // Updates or deletes the selected row (none when selectedId is -1) with the values of the form,
  // then rebuilds the rows (also for a text that names no command).
  void OnCommand(const std::string& command);

  // The steps on their own, by the record's key or by statement.
  void UpdateObject(int id, const std::string& name, int firstNumber, int secondNumber);
  void UpdateBySql(int id, const std::string& name, int firstNumber, int secondNumber);
  void DeleteObject(int id);
  void DeleteBySql(int id);

  // One row's line: "#<id>: <name> | first: <n> | second: <n>" and the line end.
  static std::string RowLine(const SampleRow& row);
};

}  // namespace wp
