#pragma once
// A value bound to a statement parameter or read from an untyped result. Parameters bind by value:
// integers as SQLite integers, floating-point numbers as reals, texts as texts, a null text or
// nullptr as NULL, a date-time as text in its fixed form "yyyy-MM-dd HH:mm:ss.ffffff" (the form the
// kit parses back into date-time fields), a Blob as a blob (an empty Blob is an empty blob, not NULL).

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/io/DateTime.h"
#include "engine/io/Fields.h"

namespace engine {

class DbValue {
 public:
  using Storage = std::variant<std::monostate, std::int64_t, double, std::string, Blob>;

  DbValue() = default;
  DbValue(std::monostate) {}
  DbValue(std::nullptr_t) {}
  DbValue(std::nullopt_t) {}
  template <std::integral T>
  DbValue(T value) : value_(static_cast<std::int64_t>(value)) {}
  template <std::floating_point T>
  DbValue(T value) : value_(static_cast<double>(value)) {}
  DbValue(std::string value) : value_(std::move(value)) {}
  DbValue(std::string_view value) : value_(std::string(value)) {}
  // A null pointer binds NULL.
  DbValue(const char* value) {
    if (value != nullptr) value_ = std::string(value);
  }
  DbValue(const std::optional<std::string>& value) {
    if (value) value_ = *value;
  }
  DbValue(const DateTime& value) : value_(value.ToString()) {}
  DbValue(Blob value) : value_(std::move(value)) {}

  // A record field's value as the kit writes it to its column.
  static DbValue FromField(const FieldValue& value);

  bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }
  const Storage& storage() const { return value_; }

  // Lenient readings, as a record field would take the value: NULL gives 0 or an empty text.
  std::int64_t ToInt64() const;
  double ToDouble() const;
  // Integers in decimal, reals in their shortest round-trip form, blobs as their bytes.
  std::string ToText() const;
  // The value as a record field takes it.
  FieldValue ToField() const;

  friend bool operator==(const DbValue&, const DbValue&) = default;

 private:
  Storage value_;
};

// Positional parameters, bound in order to ?1, ?2, ...
using Params = std::vector<DbValue>;

}  // namespace engine
