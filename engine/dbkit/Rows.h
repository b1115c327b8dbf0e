#pragma once
// The result of an untyped query: every row of the statement, with the result's column names.
// Rows and their values are copies; they stay valid after the connection is closed.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dbkit/DbValue.h"

namespace engine {

class Row {
 public:
  Row(std::shared_ptr<const std::vector<std::string>> columns, std::vector<DbValue> values)
      : columns_(std::move(columns)), values_(std::move(values)) {}

  std::size_t size() const { return values_.size(); }
  // Absent for an index outside the row. A NULL column is present and IsNull().
  std::optional<DbValue> Value(std::size_t index) const;
  // By result column name, compared exactly; the first of equal names wins. Absent for a name
  // the result does not have.
  std::optional<DbValue> Value(std::string_view column) const;
  const std::vector<DbValue>& values() const { return values_; }

 private:
  std::shared_ptr<const std::vector<std::string>> columns_;
  std::vector<DbValue> values_;
};

class Rows {
 public:
  Rows() : columns_(std::make_shared<const std::vector<std::string>>()) {}
  explicit Rows(std::shared_ptr<const std::vector<std::string>> columns) : columns_(std::move(columns)) {}

  // The result's column names, also when it has no row.
  const std::vector<std::string>& columns() const { return *columns_; }
  std::size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  // Absent for an index outside the result.
  std::optional<Row> At(std::size_t index) const;

  auto begin() const { return rows_.begin(); }
  auto end() const { return rows_.end(); }

  void Append(std::vector<DbValue> values) { rows_.emplace_back(columns_, std::move(values)); }

 private:
  std::shared_ptr<const std::vector<std::string>> columns_;
  std::vector<Row> rows_;
};

}  // namespace engine
