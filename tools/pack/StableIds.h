#pragma once
// Identifiers that keep their meaning from one revision of a pack to the next.
//
// The merge finds the rows a user changed (and the rows the user's links point at) by their
// identifiers, so a row of a new revision must carry the identifier the same row had in the
// previous revision. "The same row" is the one with the same key: a word's text, the name of a
// category, media item, letter or item group, the group and name of a member, the word and the
// target of a link. Rows with a key the previous revision lacks get identifiers above the largest
// one the previous revision had ever given out in their table (its largest row or its recorded
// high-water mark), so an identifier that once named a row never names another one. When a key
// is listed more than once, its rows take the previous identifiers of that key in order.
//
// Without a previous revision the identifiers are 1..n in manifest order.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>

namespace engine {
class SqliteConnection;
}

namespace tools {

// The key of a row whose identity is made of two names (a member, a link).
std::string PairKey(std::string_view first, std::string_view second);

class StableIds {
 public:
  // The tables whose identifiers are kept, as the pack database names them.
  enum class Table {
    Words,
    Categories,
    MediaItems,
    Letters,
    ItemGroups,
    GroupMembers,
    WordCategoryLinks,
    WordMediaItemLinks
  };

  // Reads every kept table of the previous revision's pack database. Throws std::runtime_error
  // when the file is not a pack database.
  void LoadPrevious(const std::string& packDatabase);

  // The identifier for the next row of table with key.
  std::int64_t Take(Table table, const std::string& key);

  // Records each table's high-water mark in the new database's sequence table, so the next
  // revision knows identifiers that were given out and later dropped. Call after every insert.
  void WriteHighWaterMarks(engine::SqliteConnection& db) const;

 private:
  struct Kept {
    std::map<std::string, std::deque<std::int64_t>> previous;  // key -> identifiers, ascending
    std::int64_t highWater = 0;                                // the largest identifier given out so far
  };
  std::map<Table, Kept> tables_;
};

}  // namespace tools
