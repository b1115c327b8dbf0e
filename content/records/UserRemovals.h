#pragma once
// The user's removals of pack rows, kept in the working database so that a later revision of the
// pack that still has those rows does not bring them back.
//
// Table UserRemovals: one row per removed pack word, category or media item (tableName, the row's
// pack identifier, otherPackId 0) and per removed pack link (tableName, the word's and the
// category's or media item's pack identifiers). A pack row is one that came from the pack
// (firstMergeFlag 1) or the user's change of one (secondMergeFlag not 0); its pack identifier is
// its secondMergeFlag when that is set, else its own id. Rows the user made are not recorded:
// they are simply gone.
//
// The removals are written by triggers of the working database, inside the very statement that
// deletes the row, so every delete counts, whichever code runs it, and a rolled-back delete
// records nothing. A working database from before this table merges as it always did; it gets the
// table and the triggers when it is next opened (and with its next merge).

#include <string>
#include <string_view>

namespace engine {
class DbManager;
class SqliteConnection;
}  // namespace engine

namespace wp {

// Creates the table and its triggers when they are missing. Raises the kit's engine::DbError.
void EnsureUserRemovalLog(engine::DbManager& db);
void EnsureUserRemovalLog(engine::SqliteConnection& db);
// The same for the working database as it is opened: false, with a warning, when it cannot be
// written (the removals the user makes then are not recorded).
bool TryEnsureUserRemovalLog(engine::DbManager& db);

namespace sql {

inline constexpr std::string_view kUserRemovalsTable = "UserRemovals";
// Whether the database has the table (one row when it has).
inline constexpr std::string_view kHasUserRemovals =
    "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'UserRemovals'";
inline constexpr std::string_view kAllUserRemovals = "SELECT tableName, packId, otherPackId FROM UserRemovals";
// tableName, packId, otherPackId
inline constexpr std::string_view kInsertUserRemoval =
    "INSERT OR IGNORE INTO UserRemovals (tableName, packId, otherPackId) VALUES (?1, ?2, ?3)";

// What a merge does with one removal in the fresh pack's work copy (before the user's rows go in):
// the pack row goes, with the pack's links to it. packId (and otherPackId for links).
inline constexpr std::string_view kRemovePackWord[] = {"DELETE FROM Words WHERE id = ?1",
                                                       "DELETE FROM WordCategoryLinks WHERE wordId = ?1",
                                                       "DELETE FROM WordMediaItemLinks WHERE wordId = ?1"};
inline constexpr std::string_view kRemovePackCategory[] = {"DELETE FROM Categories WHERE id = ?1",
                                                           "DELETE FROM WordCategoryLinks WHERE categoryId = ?1"};
inline constexpr std::string_view kRemovePackMediaItem[] = {"DELETE FROM MediaItems WHERE id = ?1",
                                                            "DELETE FROM WordMediaItemLinks WHERE mediaItemId = ?1"};
inline constexpr std::string_view kRemovePackWordCategoryLink[] = {
    "DELETE FROM WordCategoryLinks WHERE wordId = ?1 AND categoryId = ?2"};
inline constexpr std::string_view kRemovePackWordMediaItemLink[] = {
    "DELETE FROM WordMediaItemLinks WHERE wordId = ?1 AND mediaItemId = ?2"};

}  // namespace sql
}  // namespace wp
