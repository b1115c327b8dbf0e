#include "samples/DbQueryPanels.h"

#include <array>
#include <optional>
#include <string>

#include "engine/io/Log.h"
#include "samples/DbSampleRecords.h"
#include "samples/DbSampleSupport.h"

namespace wp {

namespace {

using dbsamples::kLineEnd;

// ---- one-to-many ----
constexpr std::string_view kChildrenOfParent = "SELECT id, name FROM Children WHERE parentId = ?1 ORDER BY id";
constexpr std::string_view kParentPrefix = "- ";
// Both two characters long: the last one written for a parent is taken away again.
constexpr std::string_view kParentSeparator = ": ";
constexpr std::string_view kChildSeparator = ", ";
static_assert(kParentSeparator.size() == 2 && kChildSeparator.size() == 2);

// ---- readings, raw and summary ----
// Seven columns; value2 and value3 are the ones the raw screen reads by name.
constexpr std::string_view kListing =
    "SELECT firstInt, name, secondInt, value1, value2, value3, note, thirdInt FROM Readings ORDER BY firstInt";
// The name of the reading with the largest first value; no row when there is none.
constexpr std::string_view kTopReading = "SELECT name FROM Readings ORDER BY value1 DESC, firstInt LIMIT 1";
constexpr std::string_view kFirstNamedColumn = "value2";
constexpr std::string_view kSecondNamedColumn = "value3";

constexpr std::string_view kRawPrefix = "* ";
constexpr std::array<std::string_view, 4> kRawSeparators = {" (value2 ", ", value1 ", ", value3 ", ") "};
constexpr std::string_view kRawClosing = "Top reading (untyped): ";

constexpr std::string_view kSummaryPrefix = "> ";
constexpr std::array<std::string_view, 4> kSummarySeparators = {" = ", " / ", " / ", " - "};
constexpr std::string_view kSummaryClosing = "Top reading: ";

// ---- temporary table ----
constexpr std::array<std::string_view, 3> kPairSetUp = {
    "CREATE TEMP TABLE IF NOT EXISTS Pairs (first TEXT, second TEXT)",
    "DELETE FROM temp.Pairs",
    "INSERT INTO temp.Pairs (first, second) VALUES ('apple', 'red'), ('banana', 'yellow'), ('plum', 'purple')",
};
constexpr std::string_view kPairs = "SELECT first, second FROM temp.Pairs ORDER BY rowid";
constexpr std::string_view kPairPrefix = "  ";
constexpr std::string_view kPairSeparator = " -> ";

std::string TextOf(const std::optional<engine::DbValue>& value) { return value ? value->ToText() : std::string(); }

// The label's text, or null (logged) when the scene set no label or manager.
struct Output {
  engine::DbManager* db = nullptr;
  std::string* text = nullptr;
};
Output OutputOf(const engine::Ref<engine::DbManager>& manager, const engine::Ref<engine::Text>& label,
                std::string_view screen) {
  Output out;
  out.db = dbsamples::ManagerOf(manager, screen);
  if (engine::Text* text = label.Get()) {
    out.text = &text->text;
  } else {
    engine::Debug::LogError(std::string(screen) + ": no output label is set");
  }
  return out;
}

}  // namespace

void DbOneToManyPanel::Start() {
  const Output out = OutputOf(dbManager, outputText, "One-to-many sample");
  if (out.db == nullptr || out.text == nullptr) return;
  std::string& text = *out.text;

  auto parents = out.db->Table<ParentChildRow>().ToList();
  for (auto& parent : parents) parent->children = out.db->Query<ParentChildRow>(kChildrenOfParent, parent->id);

  text = dbquery::kParentsHeader;
  for (const auto& parent : parents) {
    text += kParentPrefix;
    text += parent->name;
    text += kParentSeparator;
    for (const auto& child : parent->children) {
      text += child->name;
      text += kChildSeparator;
    }
    text.resize(text.size() - 2);
    text += kLineEnd;
  }
}

void DbRawQueryPanel::Start() {
  const Output out = OutputOf(dbManager, outputText, "Untyped query sample");
  if (out.db == nullptr || out.text == nullptr) return;
  std::string& text = *out.text;

  const engine::Rows rows = out.db->QueryRows(kListing);
  text = dbquery::kReadingsHeader;
  for (const engine::Row& row : rows) {
    text += kRawPrefix;
    text += TextOf(row.Value(1));
    text += kRawSeparators[0];
    text += TextOf(row.Value(kFirstNamedColumn));
    text += kRawSeparators[1];
    text += TextOf(row.Value(3));
    text += kRawSeparators[2];
    text += TextOf(row.Value(kSecondNamedColumn));
    text += kRawSeparators[3];
    text += TextOf(row.Value(6));
    text += kLineEnd;
  }
  text += kRawClosing;

  // Only this step is allowed to fail: no row, no value or a refused statement give the fallback.
  std::optional<std::string> top;
  try {
    const engine::Rows second = out.db->QueryRows(kTopReading);
    if (const auto first = second.At(0)) {
      if (const auto value = first->Value(0)) top = value->ToText();
    }
  } catch (const std::exception&) {
    top.reset();
  }
  if (top) {
    text += *top;
    text += kLineEnd;
  } else {
    text += dbquery::kFallback;
  }
}

void DatabaseSummaryText::Start() {
  const Output out = OutputOf(dbManager, outputText, "Summary sample");
  if (out.db == nullptr || out.text == nullptr) return;
  std::string& text = *out.text;

  const auto readings = out.db->Query<AttachedDbRow>(kListing);
  text = dbquery::kReadingsHeader;
  for (const auto& reading : readings) {
    text += kSummaryPrefix;
    text += reading->name;
    text += kSummarySeparators[0];
    text += dbsamples::FormatNumber(reading->value1);
    text += kSummarySeparators[1];
    text += dbsamples::FormatNumber(reading->value2);
    text += kSummarySeparators[2];
    text += dbsamples::FormatNumber(reading->value3);
    text += kSummarySeparators[3];
    text += reading->note;
    text += kLineEnd;
  }
  text += kSummaryClosing;

  if (const auto top = out.db->QueryFirst<AttachedDbRow>(kTopReading)) {
    text += (*top)->name;
    text += kLineEnd;
  } else {
    text += dbquery::kFallback;
  }
}

void DbTempTablePanel::Start() {
  const Output out = OutputOf(dbManager, outputText, "Temporary table sample");
  if (out.db == nullptr || out.text == nullptr) return;
  std::string& text = *out.text;

  for (std::string_view statement : kPairSetUp) (void)out.db->Execute(statement, engine::Params{});
  const auto pairs = out.db->Query<PairRow>(kPairs);
  text = dbquery::kPairsHeader;
  for (const auto& pair : pairs) {
    text += kPairPrefix;
    text += pair->first;
    text += kPairSeparator;
    text += pair->second;
    text += kLineEnd;
  }
}

}  // namespace wp
