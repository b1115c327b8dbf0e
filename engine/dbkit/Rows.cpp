#include "engine/dbkit/Rows.h"

namespace engine {

std::optional<DbValue> Row::Value(std::size_t index) const {
  if (index >= values_.size()) return std::nullopt;
  return values_[index];
}

std::optional<DbValue> Row::Value(std::string_view column) const {
  for (std::size_t i = 0; i < columns_->size() && i < values_.size(); ++i) {
    if ((*columns_)[i] == column) return values_[i];
  }
  return std::nullopt;
}

std::optional<Row> Rows::At(std::size_t index) const {
  if (index >= rows_.size()) return std::nullopt;
  return rows_[index];
}

}  // namespace engine
