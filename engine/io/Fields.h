#pragma once
// One field-descriptor mechanism per record type. A record type describes its fields once:
//
//   struct Word {
//     int id = 0;
//     std::optional<std::string> text;
//     static const engine::Schema<Word>& Describe() {
//       static const auto schema = engine::Schema<Word>("Words")
//           .Field("id", &Word::id, engine::PrimaryKey | engine::AutoIncrement)
//           .Field("text", &Word::text);
//       return schema;
//     }
//   };
//
// The database kit maps result columns to fields by name and creates tables from it; JsonUtility
// writes one member per field. Fields flagged NotColumn stay out of the table (computed or
// clear-text fields), NotJson stay out of JSON.

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/io/DateTime.h"

namespace engine {

using Blob = std::vector<std::uint8_t>;

enum class FieldKind { Int, Int64, Bool, Float, Double, String, OptString, DateTime, Blob };

// A value read from or written to a field. monostate is NULL.
using FieldValue = std::variant<std::monostate, std::int64_t, double, std::string, Blob, DateTime>;

enum FieldFlag : unsigned {
  NoFlags = 0,
  PrimaryKey = 1u << 0,
  AutoIncrement = 1u << 1,
  NotNull = 1u << 2,
  NotColumn = 1u << 3,
  NotJson = 1u << 4,
  Unique = 1u << 5,
};

struct FieldInfo {
  std::string name;
  FieldKind kind;
  unsigned flags = 0;
  std::function<FieldValue(const void*)> get;
  // Lenient: converts between numbers and texts, NULL becomes the field's default (null text stays null).
  std::function<void(void*, const FieldValue&)> set;

  bool IsColumn() const { return (flags & NotColumn) == 0; }
  bool InJson() const { return (flags & NotJson) == 0; }
};

namespace fields_detail {

inline std::int64_t ToInt64(const FieldValue& v) {
  if (auto p = std::get_if<std::int64_t>(&v)) return *p;
  if (auto p = std::get_if<double>(&v)) return static_cast<std::int64_t>(*p);
  if (auto p = std::get_if<std::string>(&v)) return std::strtoll(p->c_str(), nullptr, 10);
  return 0;
}
inline double ToDouble(const FieldValue& v) {
  if (auto p = std::get_if<double>(&v)) return *p;
  if (auto p = std::get_if<std::int64_t>(&v)) return static_cast<double>(*p);
  if (auto p = std::get_if<std::string>(&v)) return std::strtod(p->c_str(), nullptr);
  return 0.0;
}
inline std::optional<std::string> ToOptString(const FieldValue& v) {
  if (auto p = std::get_if<std::string>(&v)) return *p;
  if (auto p = std::get_if<std::int64_t>(&v)) return std::to_string(*p);
  if (auto p = std::get_if<double>(&v)) return std::to_string(*p);
  if (auto p = std::get_if<DateTime>(&v)) return p->ToString();
  if (auto p = std::get_if<Blob>(&v)) return std::string(p->begin(), p->end());
  return std::nullopt;
}
inline DateTime ToDateTime(const FieldValue& v) {
  if (auto p = std::get_if<DateTime>(&v)) return *p;
  if (auto p = std::get_if<std::string>(&v)) return DateTime::Parse(*p).value_or(DateTime{});
  return DateTime{};
}
inline Blob ToBlob(const FieldValue& v) {
  if (auto p = std::get_if<Blob>(&v)) return *p;
  if (auto p = std::get_if<std::string>(&v)) return Blob(p->begin(), p->end());
  return Blob{};
}

template <class M>
constexpr FieldKind KindOf() {
  if constexpr (std::is_same_v<M, bool>) return FieldKind::Bool;
  else if constexpr (std::is_same_v<M, std::int64_t>) return FieldKind::Int64;
  else if constexpr (std::is_integral_v<M> || std::is_enum_v<M>) return FieldKind::Int;
  else if constexpr (std::is_same_v<M, float>) return FieldKind::Float;
  else if constexpr (std::is_same_v<M, double>) return FieldKind::Double;
  else if constexpr (std::is_same_v<M, std::string>) return FieldKind::String;
  else if constexpr (std::is_same_v<M, std::optional<std::string>>) return FieldKind::OptString;
  else if constexpr (std::is_same_v<M, DateTime>) return FieldKind::DateTime;
  else if constexpr (std::is_same_v<M, Blob>) return FieldKind::Blob;
  else static_assert(sizeof(M) == 0, "unsupported field type");
}

template <class M>
FieldValue Get(const M& m) {
  if constexpr (std::is_same_v<M, bool>) return std::int64_t{m ? 1 : 0};
  else if constexpr (std::is_enum_v<M>) return static_cast<std::int64_t>(m);
  else if constexpr (std::is_integral_v<M>) return static_cast<std::int64_t>(m);
  else if constexpr (std::is_floating_point_v<M>) return static_cast<double>(m);
  else if constexpr (std::is_same_v<M, std::optional<std::string>>) {
    if (m) return *m;
    return std::monostate{};
  } else return m;
}

template <class M>
void Set(M& m, const FieldValue& v) {
  if constexpr (std::is_same_v<M, bool>) m = ToInt64(v) != 0;
  else if constexpr (std::is_enum_v<M>) m = static_cast<M>(ToInt64(v));
  else if constexpr (std::is_integral_v<M>) m = static_cast<M>(ToInt64(v));
  else if constexpr (std::is_floating_point_v<M>) m = static_cast<M>(ToDouble(v));
  else if constexpr (std::is_same_v<M, std::string>) m = ToOptString(v).value_or(std::string{});
  else if constexpr (std::is_same_v<M, std::optional<std::string>>) m = ToOptString(v);
  else if constexpr (std::is_same_v<M, DateTime>) m = ToDateTime(v);
  else if constexpr (std::is_same_v<M, Blob>) m = ToBlob(v);
}

}  // namespace fields_detail

template <class R>
class Schema {
 public:
  using Record = R;

  explicit Schema(std::string table = {}) : table_(std::move(table)) {}

  template <class M, class Base>
  Schema& Field(std::string name, M Base::*member, unsigned flags = NoFlags) {
    static_assert(std::is_base_of_v<Base, R>, "member of another record type");
    FieldInfo info;
    info.name = std::move(name);
    info.kind = fields_detail::KindOf<M>();
    info.flags = flags;
    info.get = [member](const void* record) {
      return fields_detail::Get(static_cast<const R*>(record)->*member);
    };
    info.set = [member](void* record, const FieldValue& value) {
      fields_detail::Set(static_cast<R*>(record)->*member, value);
    };
    fields_.push_back(std::move(info));
    return *this;
  }

  const std::string& table() const { return table_; }
  const std::vector<FieldInfo>& fields() const { return fields_; }

  const FieldInfo* Find(std::string_view name) const {
    for (const auto& f : fields_) {
      if (f.name == name) return &f;
    }
    return nullptr;
  }

  const FieldInfo* primaryKey() const {
    for (const auto& f : fields_) {
      if (f.flags & PrimaryKey) return &f;
    }
    return nullptr;
  }

 private:
  std::string table_;
  std::vector<FieldInfo> fields_;
};

// A record type R is described when it has `static const Schema<R>& Describe()`.
template <class R>
concept Described = requires {
  { R::Describe() } -> std::convertible_to<const Schema<R>&>;
};

}  // namespace engine
