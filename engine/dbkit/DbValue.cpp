#include "engine/dbkit/DbValue.h"

#include <charconv>

namespace engine {

DbValue DbValue::FromField(const FieldValue& value) {
  return std::visit([](const auto& v) { return DbValue(v); }, value);
}

std::int64_t DbValue::ToInt64() const { return fields_detail::ToInt64(ToField()); }

double DbValue::ToDouble() const { return fields_detail::ToDouble(ToField()); }

std::string DbValue::ToText() const {
  if (auto p = std::get_if<double>(&value_)) {
    char buf[32];
    const auto result = std::to_chars(buf, buf + sizeof buf, *p);
    return std::string(buf, result.ptr);
  }
  return fields_detail::ToOptString(ToField()).value_or(std::string{});
}

FieldValue DbValue::ToField() const {
  return std::visit([](const auto& v) -> FieldValue { return v; }, value_);
}

}  // namespace engine
