/*
 * Gives the rows of a pack the identifiers they had in the previous revision. When there is such a
 * revision, LoadPrevious has to run before the first Take, because it fills the per-table queues
 * and high-water marks that Take draws from. WriteHighWaterMarks closes the cycle by storing the
 * marks in the table where a later LoadPrevious looks for them.
 */
#include "tools/pack/StableIds.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/dbkit/SqliteConnection.h"

namespace tools {
namespace {

// Must stay the character that the queries below write as char(31), or the keys read from the old
// database would match none made by PairKey. It keeps ("ab", "c") and ("a", "bc") apart.
constexpr char kKeySeparator = '\x1f';

struct TableQuery {
  StableIds::Table table;
  const char* name;     // the table's name in the pack database
  const char* keysSql;  // id and key of every row, in identifier order
};

// The keys mirror how the builder names the rows in a manifest (see PairKey).
const TableQuery kTables[] = {
    {StableIds::Table::Words, "Words", "SELECT id, text FROM Words ORDER BY id"},
    {StableIds::Table::Categories, "Categories", "SELECT id, name FROM Categories ORDER BY id"},
    {StableIds::Table::MediaItems, "MediaItems", "SELECT id, name FROM MediaItems ORDER BY id"},
    {StableIds::Table::Letters, "Letters", "SELECT id, name FROM Letters ORDER BY id"},
    {StableIds::Table::ItemGroups, "ItemGroups", "SELECT id, name FROM ItemGroups ORDER BY id"},
    {StableIds::Table::GroupMembers, "GroupMembers",
     "SELECT m.id, coalesce(g.name, '') || char(31) || coalesce(m.name, '') FROM GroupMembers m "
     "LEFT JOIN ItemGroups g ON g.id = m.extraNumber ORDER BY m.id"},
    {StableIds::Table::WordCategoryLinks, "WordCategoryLinks",
     "SELECT l.id, coalesce(w.text, '') || char(31) || coalesce(c.name, '') FROM WordCategoryLinks l "
     "LEFT JOIN Words w ON w.id = l.wordId LEFT JOIN Categories c ON c.id = l.categoryId ORDER BY l.id"},
    {StableIds::Table::WordMediaItemLinks, "WordMediaItemLinks",
     "SELECT l.id, coalesce(w.text, '') || char(31) || coalesce(m.name, '') FROM WordMediaItemLinks l "
     "LEFT JOIN Words w ON w.id = l.wordId LEFT JOIN MediaItems m ON m.id = l.mediaItemId ORDER BY l.id"},
};

constexpr std::string_view kSequenceOf = "SELECT seq FROM sqlite_sequence WHERE name = ?1";
// name, high-water mark
constexpr std::string_view kRaiseSequence = "UPDATE sqlite_sequence SET seq = max(seq, ?2) WHERE name = ?1";
// Meant for when the update matched no row: sqlite_sequence has no unique constraint on name, so
// an insert beside an existing row would leave two marks for one table.
constexpr std::string_view kInsertSequence = "INSERT INTO sqlite_sequence (name, seq) VALUES (?1, ?2)";

}  // namespace

std::string PairKey(std::string_view first, std::string_view second) {
  std::string key(first);
  key.push_back(kKeySeparator);
  key.append(second);
  return key;
}

void StableIds::LoadPrevious(const std::string& packDatabase) {
  engine::SqliteConnection db;
  try {
    db.Open(packDatabase, engine::OpenMode::MustExist);
    for (const TableQuery& query : kTables) {
      Kept& kept = tables_[query.table];
      const engine::Rows rows = db.QueryRows(query.keysSql, engine::Params{});
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::int64_t id = rows.At(i)->Value(0)->ToInt64();
        kept.previous[rows.At(i)->Value(1)->ToText()].push_back(id);
        kept.highWater = std::max(kept.highWater, id);
      }
      // The recorded mark can lie above the largest row when later rows were dropped: with a
      // largest row of 7 and a mark of 9, the next new identifier is 10, not 8.
      const engine::Rows sequence = db.QueryRows(kSequenceOf, engine::Params{engine::DbValue(query.name)});
      if (sequence.size() > 0) kept.highWater = std::max(kept.highWater, sequence.At(0)->Value(0)->ToInt64());
    }
  } catch (const std::exception& e) {
    throw std::runtime_error("the previous revision " + packDatabase + " is not a pack database: " + e.what());
  }
}

// Uses up one previous identifier per call, so the order of calls decides which duplicate gets
// which. With "cat" holding 3 and 7 and a mark of 9, three calls for "cat" give 3, 7 and 10, and a
// new key then gets 11.
std::int64_t StableIds::Take(Table table, const std::string& key) {
  Kept& kept = tables_[table];
  const auto found = kept.previous.find(key);
  if (found != kept.previous.end() && !found->second.empty()) {
    const std::int64_t id = found->second.front();
    found->second.pop_front();
    return id;
  }
  return ++kept.highWater;
}

void StableIds::WriteHighWaterMarks(engine::SqliteConnection& db) const {
  for (const TableQuery& query : kTables) {
    const auto kept = tables_.find(query.table);
    // A mark of 0 means the table never had an identifier, so there is nothing to record.
    if (kept == tables_.end() || kept->second.highWater == 0) continue;
    const engine::Params params{engine::DbValue(query.name), engine::DbValue(kept->second.highWater)};
    // The row exists once the table had an insert; a table without rows gets one here.
    if (db.Execute(kRaiseSequence, params) == 0) db.Execute(kInsertSequence, params);
  }
}

}  // namespace tools
