#pragma once
// Carries the user's rows from a pack's working database (user-data tree) into the freshly
// installed pack database, and makes the result the new working database. Runs synchronously
// inside the download's completion, after the pack folder was replaced by the new archive.
//
// Files (names from the pack folder name and PackPaths' fixed names):
//   pack database     P/<pack>/<database>/<pack><pack-db suffix>          only read
//   work copy         P/<pack>/<database>/<pack><working-db suffix>       a byte copy of the pack
//                     database that receives the user's rows; it stays there afterwards
//   working database  P/<userdata>/<pack>/<database>/<pack><working-db suffix>   only read, until
//                     it is replaced at the end
//
// Which rows move (Words, Categories, MediaItems, Letters, both link tables), by the merge flags:
//   first 1, second 0     pack content: skipped
//   second not 0          the user's change of a pack row: its values go onto the work copy's row
//                         whose id is the second flag (which keeps that designation)
//   otherwise             a row the user made: inserted with a new identifier
// Links follow their word, category and media item to the new identifiers; a link whose word or
// target cannot be found is left out with a warning.
//
// Ordering and failure: the working database is never written in place. New identifiers are kept
// in memory (old to new), every write goes to the work copy inside one transaction, and only after
// it was committed does the work copy replace the working database (a temporary file in the same
// folder, flushed and renamed over it). Any failure before that rename rolls back, logs a warning
// with the reason and returns false, and the working database is exactly as it was. Just before
// the rename, the data manager's connection to the working database (when it has one open) is
// released, so its next statement reads the new file.

#include "content/packs/PackInfo.h"

namespace engine {
class DbManager;
}

namespace wp {

// True when the new working database is in place, or when the pack has no working database yet
// (nothing is merged, written or logged then); false when the merge failed. workManager and
// userManager are pointed at the work copy and the working database; after a success both
// connections are closed (the kit's Close), after a failure they stay open. Cost: one statement
// per row read, up to three more per inserted word, category or media item, up to six lookups per
// link; all writes are committed once.
[[nodiscard]] bool MergeUserDatabase(const PackInfo& pack, engine::DbManager& workManager,
                                     engine::DbManager& userManager);

}  // namespace wp
