#pragma once
// The query samples: four screens that each run their queries once, at start, and write the result
// into a legacy label. Each needs its manager and its label set by the scene. A failing statement
// (other than the raw screen's second one) leaves the label as far as it got and goes on to the
// engine, which logs it.

#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/dbkit/DbManager.h"
#include "engine/ui/Text.h"

namespace wp {

// The fixed texts that tests and other screens compare with.
namespace dbquery {
// The raw and the summary screen share the header and the fallback text.
inline constexpr std::string_view kReadingsHeader = "Readings\n";
inline constexpr std::string_view kFallback = "(no top reading)\n";
inline constexpr std::string_view kParentsHeader = "Parents and their children\n";
inline constexpr std::string_view kPairsHeader = "Pairs from a temporary table\n";
}  // namespace dbquery

// Every parent with the names of its children.
class DbOneToManyPanel : public engine::Behaviour {
 public:
  engine::Ref<engine::DbManager> dbManager;
  engine::Ref<engine::Text> outputText;

  void Start() override;
};

// The readings read without a record type, by column index and by column name, then the name of
// the top reading (or the fallback text when there is none).
class DbRawQueryPanel : public engine::Behaviour {
 public:
  engine::Ref<engine::DbManager> dbManager;
  engine::Ref<engine::Text> outputText;

  void Start() override;
};

// The same two statements as DbRawQueryPanel, read as AttachedDbRow records.
class DatabaseSummaryText : public engine::Behaviour {
 public:
  engine::Ref<engine::DbManager> dbManager;
  engine::Ref<engine::Text> outputText;

  void Start() override;
};

// Prepares a temporary table with three statements and lists its pairs.
class DbTempTablePanel : public engine::Behaviour {
 public:
  engine::Ref<engine::DbManager> dbManager;
  engine::Ref<engine::Text> outputText;

  void Start() override;
};

}  // namespace wp
