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
//
// A field may also hold a nested record (R2 or std::shared_ptr<R2>), a list of records
// (std::vector<R2> or std::vector<std::shared_ptr<R2>>) or a list of values (std::vector<std::string>,
// std::vector<std::int64_t>, ...), where R2 is itself Described. Such fields have the kinds Record,
// Records and Values, are never columns (NotColumn is set for them), and are walked through
// FieldInfo::nested instead of get/set.

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/io/DateTime.h"
#include "engine/io/Log.h"

namespace engine {

using Blob = std::vector<std::uint8_t>;

enum class FieldKind { Int, Int64, Bool, Float, Double, String, OptString, DateTime, Blob, Record, Records, Values };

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

struct FieldInfo;

// Type-erased access to a field of kind Record, Records or Values. Every hook takes the record that
// holds the field. A pointer returned by `make` or `append` stays valid until the field is changed
// again.
struct NestedAccess {
  // Record, Records: the fields of the nested record type, looked up on first call (so a record may
  // hold a list of its own type).
  std::function<const std::vector<FieldInfo>&()> fields;
  // Values: the kind of one element (a scalar kind).
  FieldKind elementKind = FieldKind::Int;

  // Record: the nested record, nullptr when it is a null shared_ptr.
  std::function<const void*(const void*)> get;
  // Record: the nested record for writing, created when it is a null shared_ptr.
  std::function<void*(void*)> make;
  // Record: back to null (shared_ptr) or to a default-made record.
  std::function<void(void*)> reset;

  // Records, Values: element count, and emptying the list.
  std::function<std::size_t(const void*)> size;
  std::function<void(void*)> clear;
  // Records: element i (i < size), nullptr for a null shared_ptr element.
  std::function<const void*(const void*, std::size_t)> at;
  // Records: appends a default-made element and returns it.
  std::function<void*(void*)> append;
  // Records: appends a null element (a list of plain records appends a default-made one).
  std::function<void(void*)> appendNull;
  // Values: element i as a value, and appending one (converted leniently, like FieldInfo::set).
  std::function<FieldValue(const void*, std::size_t)> valueAt;
  std::function<void(void*, const FieldValue&)> appendValue;
};

struct FieldInfo {
  std::string name;
  FieldKind kind;
  unsigned flags = 0;
  // Scalar kinds only; for Record, Records and Values get yields NULL and set does nothing.
  std::function<FieldValue(const void*)> get;
  // Lenient: converts between numbers and texts, NULL becomes the field's default (null text stays
  // null). A number outside the field's range (a REAL of 1e308 or an infinity for an integer, a
  // value past 32 bits for an int) is refused: the field takes its default and a warning names the
  // table and the field.
  std::function<void(void*, const FieldValue&)> set;
  // Set for the kinds Record, Records and Values, null otherwise.
  std::shared_ptr<const NestedAccess> nested;

  bool IsColumn() const { return (flags & NotColumn) == 0; }
  bool InJson() const { return (flags & NotJson) == 0; }
};

template <class R>
class Schema;

// A record type R is described when it has `static const Schema<R>& Describe()`.
template <class R>
concept Described = requires {
  { R::Describe() } -> std::convertible_to<const Schema<R>&>;
};

namespace fields_detail {

// Whether d, truncated toward zero, lies in the range of the integer type T (NaN never does).
template <class T>
bool DoubleFitsInteger(double d) {
  // 2^digits is exact in a double: the first value past T's largest.
  const double past = std::ldexp(1.0, std::numeric_limits<T>::digits);
  if constexpr (std::is_signed_v<T>) {
    return d >= -past && d < past;  // -2^digits is T's smallest
  } else {
    return d > -1.0 && d < past;
  }
}

// Lenient: a text reads as strtoll reads it; a value outside the 64-bit range (a REAL of 1e308, an
// infinity, a text past the range) reads as 0, never through an overflowing conversion.
inline std::int64_t ToInt64(const FieldValue& v) {
  if (auto p = std::get_if<std::int64_t>(&v)) return *p;
  if (auto p = std::get_if<double>(&v)) return DoubleFitsInteger<std::int64_t>(*p) ? static_cast<std::int64_t>(*p) : 0;
  if (auto p = std::get_if<std::string>(&v)) {
    errno = 0;
    const long long value = std::strtoll(p->c_str(), nullptr, 10);
    return errno == ERANGE ? 0 : value;
  }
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
  if constexpr (std::is_same_v<M, bool>)
    return FieldKind::Bool;
  else if constexpr (std::is_same_v<M, std::int64_t>)
    return FieldKind::Int64;
  else if constexpr (std::is_integral_v<M> || std::is_enum_v<M>)
    return FieldKind::Int;
  else if constexpr (std::is_same_v<M, float>)
    return FieldKind::Float;
  else if constexpr (std::is_same_v<M, double>)
    return FieldKind::Double;
  else if constexpr (std::is_same_v<M, std::string>)
    return FieldKind::String;
  else if constexpr (std::is_same_v<M, std::optional<std::string>>)
    return FieldKind::OptString;
  else if constexpr (std::is_same_v<M, DateTime>)
    return FieldKind::DateTime;
  else if constexpr (std::is_same_v<M, Blob>)
    return FieldKind::Blob;
  else
    static_assert(sizeof(M) == 0, "unsupported field type");
}

template <class M>
FieldValue Get(const M& m) {
  if constexpr (std::is_same_v<M, bool>)
    return std::int64_t{m ? 1 : 0};
  else if constexpr (std::is_enum_v<M>)
    return static_cast<std::int64_t>(m);
  else if constexpr (std::is_integral_v<M>)
    return static_cast<std::int64_t>(m);
  else if constexpr (std::is_floating_point_v<M>)
    return static_cast<double>(m);
  else if constexpr (std::is_same_v<M, std::optional<std::string>>) {
    if (m) return *m;
    return std::monostate{};
  } else
    return m;
}

// Whether v, read as M, lies in M's range: a number beyond it is a refused value, never converted.
// NULL, texts that hold no number, and non-numeric fields always fit.
template <class M>
bool Fits(const FieldValue& v) {
  if constexpr (std::is_same_v<M, bool>) {
    if (auto p = std::get_if<double>(&v)) return !std::isnan(*p);
    return true;
  } else if constexpr (std::is_integral_v<M> || std::is_enum_v<M>) {
    using T = typename std::conditional_t<std::is_enum_v<M>, std::underlying_type<M>, std::type_identity<M>>::type;
    if (auto p = std::get_if<std::int64_t>(&v)) return std::in_range<T>(*p);
    if (auto p = std::get_if<double>(&v)) return DoubleFitsInteger<T>(*p);
    if (auto p = std::get_if<std::string>(&v)) {
      errno = 0;
      const long long value = std::strtoll(p->c_str(), nullptr, 10);
      return errno != ERANGE && std::in_range<T>(value);
    }
    return true;
  } else if constexpr (std::is_same_v<M, float>) {
    const double d = ToDouble(v);
    // Up to half a unit past the largest float a value still rounds to it, not to an infinity.
    const double limit =
        static_cast<double>(std::numeric_limits<float>::max()) +
        std::ldexp(1.0, std::numeric_limits<float>::max_exponent - std::numeric_limits<float>::digits - 1);
    return !std::isfinite(d) || std::fabs(d) < limit;
  } else {
    return true;
  }
}

// Sets m from v; false (m unchanged) when v is outside M's range (see Fits).
template <class M>
bool Set(M& m, const FieldValue& v) {
  if (!Fits<M>(v)) return false;
  if constexpr (std::is_same_v<M, bool>) {
    if (auto p = std::get_if<double>(&v)) {
      m = *p != 0.0;
    } else {
      m = ToInt64(v) != 0;
    }
  } else if constexpr (std::is_integral_v<M> || std::is_enum_v<M>) {
    if (auto p = std::get_if<double>(&v)) {
      using T = typename std::conditional_t<std::is_enum_v<M>, std::underlying_type<M>, std::type_identity<M>>::type;
      m = static_cast<M>(static_cast<T>(*p));  // in range: checked above
    } else {
      m = static_cast<M>(ToInt64(v));
    }
  } else if constexpr (std::is_floating_point_v<M>)
    m = static_cast<M>(ToDouble(v));
  else if constexpr (std::is_same_v<M, std::string>)
    m = ToOptString(v).value_or(std::string{});
  else if constexpr (std::is_same_v<M, std::optional<std::string>>)
    m = ToOptString(v);
  else if constexpr (std::is_same_v<M, DateTime>)
    m = ToDateTime(v);
  else if constexpr (std::is_same_v<M, Blob>)
    m = ToBlob(v);
  return true;
}

inline std::string DescribeValue(const FieldValue& v) {
  if (auto p = std::get_if<double>(&v)) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", *p);
    return text;
  }
  if (auto p = std::get_if<std::int64_t>(&v)) return std::to_string(*p);
  if (auto p = std::get_if<std::string>(&v)) return "\"" + p->substr(0, 40) + "\"";
  return "a value";
}

// Sets a field of table from v; a value outside the field's range leaves the field's default and
// is logged with the table and the field (column) name.
template <class M>
void SetOrRefuse(M& m, const FieldValue& v, const std::string& table, const std::string& name) {
  if (Set(m, v)) return;
  m = M{};
  Debug::LogWarning("Refused value: " + (table.empty() ? std::string("?") : table) + "." + name + " holds " +
                    DescribeValue(v) + ", outside the range of the field; the default is used");
}

// Nested field shapes: a record, a shared record, a list of either, a list of scalar values.
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {
  using Element = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
  using Element = T;
};

template <class M>
constexpr bool IsRecordLike() {
  if constexpr (IsSharedPtr<M>::value)
    return Described<typename IsSharedPtr<M>::Element>;
  else
    return Described<M>;
}
template <class M>
constexpr bool IsScalar() {
  return std::is_arithmetic_v<M> || std::is_enum_v<M> || std::is_same_v<M, std::string> ||
         std::is_same_v<M, std::optional<std::string>> || std::is_same_v<M, DateTime>;
}

// The record behind an element: itself, or the target of a shared_ptr (null stays null).
template <class E>
const void* Target(const E& e) {
  if constexpr (IsSharedPtr<E>::value)
    return e.get();
  else
    return &e;
}
template <class E>
void* MakeTarget(E& e) {
  if constexpr (IsSharedPtr<E>::value) {
    if (!e) e = std::make_shared<typename IsSharedPtr<E>::Element>();
    return e.get();
  } else {
    return &e;
  }
}
template <class E>
const std::vector<FieldInfo>& FieldsOf() {
  if constexpr (IsSharedPtr<E>::value)
    return IsSharedPtr<E>::Element::Describe().fields();
  else
    return E::Describe().fields();
}

template <class R, class M, class Base>
std::shared_ptr<const NestedAccess> MakeRecordAccess(M Base::*member) {
  auto a = std::make_shared<NestedAccess>();
  a->fields = &FieldsOf<M>;
  a->get = [member](const void* r) { return Target(static_cast<const R*>(r)->*member); };
  a->make = [member](void* r) { return MakeTarget(static_cast<R*>(r)->*member); };
  a->reset = [member](void* r) { static_cast<R*>(r)->*member = M{}; };
  return a;
}

template <class R, class M, class Base>
std::shared_ptr<const NestedAccess> MakeRecordsAccess(M Base::*member) {
  using E = typename IsVector<M>::Element;
  auto a = std::make_shared<NestedAccess>();
  a->fields = &FieldsOf<E>;
  a->size = [member](const void* r) { return (static_cast<const R*>(r)->*member).size(); };
  a->clear = [member](void* r) { (static_cast<R*>(r)->*member).clear(); };
  a->at = [member](const void* r, std::size_t i) { return Target((static_cast<const R*>(r)->*member)[i]); };
  a->append = [member](void* r) { return MakeTarget((static_cast<R*>(r)->*member).emplace_back()); };
  a->appendNull = [member](void* r) { (static_cast<R*>(r)->*member).emplace_back(); };
  return a;
}

template <class R, class M, class Base>
std::shared_ptr<const NestedAccess> MakeValuesAccess(M Base::*member, const std::string& table,
                                                     const std::string& name) {
  using E = typename IsVector<M>::Element;
  auto a = std::make_shared<NestedAccess>();
  a->elementKind = KindOf<E>();
  a->size = [member](const void* r) { return (static_cast<const R*>(r)->*member).size(); };
  a->clear = [member](void* r) { (static_cast<R*>(r)->*member).clear(); };
  a->valueAt = [member](const void* r, std::size_t i) { return Get((static_cast<const R*>(r)->*member)[i]); };
  a->appendValue = [member, table, name](void* r, const FieldValue& v) {
    SetOrRefuse((static_cast<R*>(r)->*member).emplace_back(), v, table, name);
  };
  return a;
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
    info.flags = flags;
    if constexpr (fields_detail::IsRecordLike<M>()) {
      Nested(info, FieldKind::Record, fields_detail::MakeRecordAccess<R>(member));
    } else if constexpr (fields_detail::IsVector<M>::value && !std::is_same_v<M, Blob>) {
      using E = typename fields_detail::IsVector<M>::Element;
      if constexpr (fields_detail::IsRecordLike<E>()) {
        Nested(info, FieldKind::Records, fields_detail::MakeRecordsAccess<R>(member));
      } else {
        static_assert(fields_detail::IsScalar<E>() && !std::is_same_v<E, bool>, "unsupported list element type");
        Nested(info, FieldKind::Values, fields_detail::MakeValuesAccess<R>(member, table_, info.name));
      }
    } else {
      info.kind = fields_detail::KindOf<M>();
      info.get = [member](const void* record) { return fields_detail::Get(static_cast<const R*>(record)->*member); };
      info.set = [member, table = table_, name = info.name](void* record, const FieldValue& value) {
        fields_detail::SetOrRefuse(static_cast<R*>(record)->*member, value, table, name);
      };
    }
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
  static void Nested(FieldInfo& info, FieldKind kind, std::shared_ptr<const NestedAccess> access) {
    info.kind = kind;
    info.flags |= NotColumn;
    info.get = [](const void*) { return FieldValue{}; };
    info.set = [](void*, const FieldValue&) {};
    info.nested = std::move(access);
  }

  std::string table_;
  std::vector<FieldInfo> fields_;
};

}  // namespace engine
