#include "content/records/UserRemovals.h"

#include "engine/dbkit/DbManager.h"
#include "engine/dbkit/SqliteConnection.h"
#include "engine/io/Log.h"

namespace wp {
namespace {

constexpr std::string_view kCreateTable =
    "CREATE TABLE IF NOT EXISTS UserRemovals (id INTEGER PRIMARY KEY AUTOINCREMENT, tableName TEXT NOT NULL, "
    "packId INTEGER NOT NULL, otherPackId INTEGER NOT NULL DEFAULT 0, UNIQUE (tableName, packId, otherPackId))";

// A pack row: from the pack, or the user's change of one.
#define WP_PACK_ROW "WHEN OLD.firstMergeFlag = 1 OR OLD.secondMergeFlag <> 0 "
#define WP_PACK_ID "CASE WHEN OLD.secondMergeFlag <> 0 THEN OLD.secondMergeFlag ELSE OLD.id END"

constexpr std::string_view kTriggers[] = {
    "CREATE TRIGGER IF NOT EXISTS UserRemovesWord AFTER DELETE ON Words " WP_PACK_ROW
    "BEGIN INSERT OR IGNORE INTO UserRemovals (tableName, packId, otherPackId) VALUES ('Words', " WP_PACK_ID
    ", 0); END",
    "CREATE TRIGGER IF NOT EXISTS UserRemovesCategory AFTER DELETE ON Categories " WP_PACK_ROW
    "BEGIN INSERT OR IGNORE INTO UserRemovals (tableName, packId, otherPackId) VALUES ('Categories', " WP_PACK_ID
    ", 0); END",
    "CREATE TRIGGER IF NOT EXISTS UserRemovesMediaItem AFTER DELETE ON MediaItems " WP_PACK_ROW
    "BEGIN INSERT OR IGNORE INTO UserRemovals (tableName, packId, otherPackId) VALUES ('MediaItems', " WP_PACK_ID
    ", 0); END",
    "CREATE TRIGGER IF NOT EXISTS UserRemovesWordCategoryLink AFTER DELETE ON WordCategoryLinks " WP_PACK_ROW
    "BEGIN INSERT OR IGNORE INTO UserRemovals (tableName, packId, otherPackId) "
    "VALUES ('WordCategoryLinks', OLD.wordId, OLD.categoryId); END",
    "CREATE TRIGGER IF NOT EXISTS UserRemovesWordMediaItemLink AFTER DELETE ON WordMediaItemLinks " WP_PACK_ROW
    "BEGIN INSERT OR IGNORE INTO UserRemovals (tableName, packId, otherPackId) "
    "VALUES ('WordMediaItemLinks', OLD.wordId, OLD.mediaItemId); END",
};

#undef WP_PACK_ROW
#undef WP_PACK_ID

template <class Db>
void Ensure(Db& db) {
  db.Execute(kCreateTable, engine::Params{});
  for (const std::string_view trigger : kTriggers) db.Execute(trigger, engine::Params{});
}

}  // namespace

void EnsureUserRemovalLog(engine::DbManager& db) { Ensure(db); }
void EnsureUserRemovalLog(engine::SqliteConnection& db) { Ensure(db); }

bool TryEnsureUserRemovalLog(engine::DbManager& db) {
  try {
    Ensure(db);
    return true;
  } catch (const std::exception& e) {
    engine::Debug::LogWarning(std::string("The working database cannot record the user's removals: ") + e.what());
    return false;
  }
}

}  // namespace wp
