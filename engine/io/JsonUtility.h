#pragma once
// Records to and from JSON text, through their Schema (engine/io/Fields.h).
//
// Writing: one member per field in declaration order (NotJson fields left out). Integers are JSON
// integers (64-bit exact), bool is true/false, float and double are written so they read back
// equal (a float by its shortest form: 0.1f is 0.1), a null text and a null shared record are
// null, DateTime is its fixed text "yyyy-MM-dd HH:mm:ss.ffffff", a Blob is an array of byte values,
// lists are arrays. Infinite and NaN numbers are written as null.
//
// Reading: members are matched to fields by exact name; unknown members are ignored; a missing
// member leaves the field as it was (its default for FromJson). A member of the wrong JSON type
// (a text for an integer field, an array for a text) is ignored like an unknown one; null sets a
// scalar field to its default (a null text stays null) and a shared record to null. Reading a
// list replaces the whole list.
//
// Failure: text that is not JSON, or whose top level is not an object, throws JsonError (the empty
// text too). The error's message gives the position, never the text. The target of
// FromJsonOverwrite is left unchanged then.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/Fields.h"

namespace engine {

class JsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace json_detail {
std::string Write(const std::vector<FieldInfo>& fields, const void* record, bool prettyPrint);
// Throws JsonError before touching the record when the text does not parse as an object.
void Read(const std::vector<FieldInfo>& fields, void* record, std::string_view text);
}  // namespace json_detail

class JsonUtility {
 public:
  // Compact unless prettyPrint (four-space indents, one member per line). Never throws.
  template <Described R>
  static std::string ToJson(const R& record, bool prettyPrint = false) {
    return json_detail::Write(R::Describe().fields(), &record, prettyPrint);
  }

  // A default-made R with the members of text applied. Throws JsonError.
  template <Described R>
  static R FromJson(std::string_view text) {
    R record{};
    json_detail::Read(R::Describe().fields(), &record, text);
    return record;
  }

  // Applies the members of text to an existing record; fields without a member keep their value.
  // Throws JsonError.
  template <Described R>
  static void FromJsonOverwrite(std::string_view text, R& record) {
    json_detail::Read(R::Describe().fields(), &record, text);
  }
};

}  // namespace engine
