#pragma once
// Records of the database sample screens, mapped by the database kit one column per field, by
// field name. PrepareSampleDatabase (DbSampleSupport.h) creates the tables they name.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/Fields.h"

namespace wp {

// One row of the record samples' table. A record inserted with id 0 gets a new key.
struct SampleRow {
  int id = 0;
  std::string name;
  int firstNumber = 0;
  int secondNumber = 0;

  static const engine::Schema<SampleRow>& Describe() {
    static const auto schema = engine::Schema<SampleRow>("SampleRows")
                                   .Field("id", &SampleRow::id, engine::PrimaryKey | engine::AutoIncrement)
                                   .Field("name", &SampleRow::name)
                                   .Field("firstNumber", &SampleRow::firstNumber)
                                   .Field("secondNumber", &SampleRow::secondNumber);
    return schema;
  }
};

// A parent of the one-to-many sample, or one of its children (both read id and name). children is
// not a column: it starts empty and is filled by the children query.
struct ParentChildRow {
  int id = 0;
  std::string name;
  std::vector<std::shared_ptr<ParentChildRow>> children;

  static const engine::Schema<ParentChildRow>& Describe() {
    static const auto schema = engine::Schema<ParentChildRow>("Parents")
                                   .Field("id", &ParentChildRow::id, engine::PrimaryKey)
                                   .Field("name", &ParentChildRow::name)
                                   .Field("children", &ParentChildRow::children);
    return schema;
  }
};

// A row of the readings table, which both the main sample database and the attached one hold.
struct AttachedDbRow {
  int firstInt = 0;
  int secondInt = 0;
  std::string name;
  float value1 = 0;
  float value2 = 0;
  float value3 = 0;
  int thirdInt = 0;
  std::string note;

  static const engine::Schema<AttachedDbRow>& Describe() {
    static const auto schema = engine::Schema<AttachedDbRow>("Readings")
                                   .Field("firstInt", &AttachedDbRow::firstInt)
                                   .Field("secondInt", &AttachedDbRow::secondInt)
                                   .Field("name", &AttachedDbRow::name)
                                   .Field("value1", &AttachedDbRow::value1)
                                   .Field("value2", &AttachedDbRow::value2)
                                   .Field("value3", &AttachedDbRow::value3)
                                   .Field("thirdInt", &AttachedDbRow::thirdInt)
                                   .Field("note", &AttachedDbRow::note);
    return schema;
  }
};

// Two text columns of the prepared temporary table.
struct PairRow {
  std::string first;
  std::string second;

  static const engine::Schema<PairRow>& Describe() {
    static const auto schema =
        engine::Schema<PairRow>("Pairs").Field("first", &PairRow::first).Field("second", &PairRow::second);
    return schema;
  }
};

// The record type whose table the statement sample creates; label and extra may be NULL.
struct CreatedTableRow {
  int id = 0;
  std::optional<std::string> label;
  std::optional<std::string> extra;
  float value1 = 0;
  float value2 = 0;
  float value3 = 0;

  static const engine::Schema<CreatedTableRow>& Describe() {
    static const auto schema = engine::Schema<CreatedTableRow>("CreatedRows")
                                   .Field("id", &CreatedTableRow::id, engine::PrimaryKey | engine::AutoIncrement)
                                   .Field("label", &CreatedTableRow::label)
                                   .Field("extra", &CreatedTableRow::extra)
                                   .Field("value1", &CreatedTableRow::value1)
                                   .Field("value2", &CreatedTableRow::value2)
                                   .Field("value3", &CreatedTableRow::value3);
    return schema;
  }
};

// One stored picture of the gallery sample: the file's bytes as read.
struct ImageRow {
  int id = 0;
  engine::Blob data;

  static const engine::Schema<ImageRow>& Describe() {
    static const auto schema = engine::Schema<ImageRow>("Images")
                                   .Field("id", &ImageRow::id, engine::PrimaryKey)
                                   .Field("data", &ImageRow::data);
    return schema;
  }
};

}  // namespace wp
