#include "engine/io/JsonUtility.h"

#include <cmath>
#include <limits>

#include "engine/io/JsonSupport.h"

namespace engine::json_detail {
namespace {

using Out = nlohmann::ordered_json;
using In = nlohmann::json;

Out ScalarToJson(FieldKind kind, const FieldValue& value) {
  if (std::holds_alternative<std::monostate>(value)) return nullptr;
  switch (kind) {
    case FieldKind::Int:
    case FieldKind::Int64:
      return fields_detail::ToInt64(value);
    case FieldKind::Bool:
      return fields_detail::ToInt64(value) != 0;
    case FieldKind::Float:
      return json_support::FloatValue(static_cast<float>(fields_detail::ToDouble(value)));
    case FieldKind::Double: {
      const double d = fields_detail::ToDouble(value);
      return std::isfinite(d) ? Out(d) : Out(nullptr);
    }
    case FieldKind::String:
    case FieldKind::OptString:
      return fields_detail::ToOptString(value).value_or(std::string{});
    case FieldKind::DateTime:
      return fields_detail::ToDateTime(value).ToString();
    case FieldKind::Blob: {
      Out bytes = Out::array();
      for (const auto b : fields_detail::ToBlob(value)) bytes.push_back(b);
      return bytes;
    }
    case FieldKind::Record:
    case FieldKind::Records:
    case FieldKind::Values:
      break;
  }
  return nullptr;
}

Out RecordToJson(const std::vector<FieldInfo>& fields, const void* record);

Out FieldToJson(const FieldInfo& field, const void* record) {
  const NestedAccess* nested = field.nested.get();
  switch (field.kind) {
    case FieldKind::Record: {
      const void* inner = nested->get(record);
      return inner ? RecordToJson(nested->fields(), inner) : Out(nullptr);
    }
    case FieldKind::Records: {
      Out list = Out::array();
      for (std::size_t i = 0, n = nested->size(record); i < n; ++i) {
        const void* element = nested->at(record, i);
        list.push_back(element ? RecordToJson(nested->fields(), element) : Out(nullptr));
      }
      return list;
    }
    case FieldKind::Values: {
      Out list = Out::array();
      for (std::size_t i = 0, n = nested->size(record); i < n; ++i) {
        list.push_back(ScalarToJson(nested->elementKind, nested->valueAt(record, i)));
      }
      return list;
    }
    default:
      return ScalarToJson(field.kind, field.get(record));
  }
}

Out RecordToJson(const std::vector<FieldInfo>& fields, const void* record) {
  Out object = Out::object();
  for (const auto& field : fields) {
    if (field.InJson()) object[field.name] = FieldToJson(field, record);
  }
  return object;
}

std::optional<FieldValue> IntegerFromJson(const In& j) {
  if (j.is_number_unsigned()) {
    const auto u = j.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (j.is_number_integer()) return j.get<std::int64_t>();
  if (j.is_number_float()) {
    // Accepted when it names an integer exactly (3.0), as other writers may produce it.
    const double d = j.get<double>();
    if (std::trunc(d) == d && std::fabs(d) < 9.2e18) return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

std::optional<FieldValue> ScalarFromJson(FieldKind kind, const In& j) {
  if (j.is_null()) return FieldValue{};
  switch (kind) {
    case FieldKind::Int:
    case FieldKind::Int64:
      return IntegerFromJson(j);
    case FieldKind::Bool:
      if (j.is_boolean()) return std::int64_t{j.get<bool>() ? 1 : 0};
      return IntegerFromJson(j);
    case FieldKind::Float:
    case FieldKind::Double:
      if (j.is_number()) return j.get<double>();
      return std::nullopt;
    case FieldKind::String:
    case FieldKind::OptString:
      if (j.is_string()) return j.get<std::string>();
      return std::nullopt;
    case FieldKind::DateTime:
      if (j.is_string()) {
        if (auto d = DateTime::Parse(j.get_ref<const std::string&>())) return *d;
      }
      return std::nullopt;
    case FieldKind::Blob: {
      if (!j.is_array()) return std::nullopt;
      Blob bytes;
      for (const auto& b : j) {
        if (!b.is_number_unsigned() || b.get<std::uint64_t>() > 255) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(b.get<std::uint64_t>()));
      }
      return bytes;
    }
    case FieldKind::Record:
    case FieldKind::Records:
    case FieldKind::Values:
      break;
  }
  return std::nullopt;
}

void ReadRecord(const std::vector<FieldInfo>& fields, void* record, const In& object);

void ReadField(const FieldInfo& field, void* record, const In& j) {
  const NestedAccess* nested = field.nested.get();
  switch (field.kind) {
    case FieldKind::Record:
      if (j.is_null())
        nested->reset(record);
      else if (j.is_object())
        ReadRecord(nested->fields(), nested->make(record), j);
      return;
    case FieldKind::Records:
      if (!j.is_array()) return;
      nested->clear(record);
      for (const auto& element : j) {
        if (element.is_object())
          ReadRecord(nested->fields(), nested->append(record), element);
        else if (element.is_null())
          nested->appendNull(record);
      }
      return;
    case FieldKind::Values:
      if (!j.is_array()) return;
      nested->clear(record);
      for (const auto& element : j) {
        if (auto value = ScalarFromJson(nested->elementKind, element)) nested->appendValue(record, *value);
      }
      return;
    default:
      if (auto value = ScalarFromJson(field.kind, j)) field.set(record, *value);
  }
}

void ReadRecord(const std::vector<FieldInfo>& fields, void* record, const In& object) {
  for (const auto& field : fields) {
    if (!field.InJson()) continue;
    const auto member = object.find(field.name);
    if (member != object.end()) ReadField(field, record, *member);
  }
}

}  // namespace

std::string Write(const std::vector<FieldInfo>& fields, const void* record, bool prettyPrint) {
  return json_support::Dump(RecordToJson(fields, record), prettyPrint ? 4 : -1);
}

void Read(const std::vector<FieldInfo>& fields, void* record, std::string_view text) {
  In json;
  try {
    json = In::parse(text.begin(), text.end());
  } catch (const In::parse_error& e) {
    throw JsonError("JSON parse error at byte " + std::to_string(e.byte));
  }
  if (!json.is_object()) throw JsonError("JSON text is not an object");
  ReadRecord(fields, record, json);
}

}  // namespace engine::json_detail
