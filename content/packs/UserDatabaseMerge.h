#pragma once
// Carries the user's rows from a pack's working database (user-data tree) into a new revision's
// pack database, and makes the result the new working database.
//
// Files (names from the pack folder name and PackPaths' fixed names):
//   pack database     the new revision's pack database (the staged one during an installation)
//   work copy         a byte copy of the pack database beside it, <pack><working-db suffix>, that
//                     receives the user's rows; it becomes the new working database
//   working database  P/<userdata>/<pack>/<database>/<pack><working-db suffix>, only read
//   target            where the new working database goes (the working database's own path,
//                     or the same path under the pack's new folder name when the pack was renamed)
//
// Which rows move (Words, Categories, MediaItems, Letters, both link tables), by the merge flags:
//   first 1, second 0     pack content: skipped
//   second not 0          the user's change of a pack row: its values go onto the work copy's row
//                         whose id is the second flag (which keeps that designation)
//   otherwise             a row the user made: inserted with a new identifier
// Links follow their word, category and media item to the new identifiers; a link whose word or
// target cannot be found is left out with a warning.
//
// Ordering and failure, in two steps so that an installation can put the new pack folder in place
// between them. Prepare takes the working database's write lock (an immediate transaction) before
// its first read and holds it until Finish or Abandon, so nothing another connection commits can
// be lost by the replacement; it writes the work copy inside one transaction and commits it. Finish
// renames the work copy over the target (and syncs the folder), then ends the read transaction.
// The working database is never written in place: any failure rolls back, removes the work copy,
// logs a warning with the reason, and the working database is exactly as it was. Just before the
// rename, the data manager's connection to the working database (when it has one open) is
// released, so its next statement reads the new file.

#include <atomic>
#include <string>

#include "content/packs/PackInfo.h"
#include "engine/dbkit/SqliteConnection.h"

namespace wp {

struct MergeFiles {
  std::string packDatabase;
  std::string workCopy;
  std::string workingDatabase;
  std::string target;

  // The installed pack's own files: its pack database, the work copy beside it and the working
  // database, which is also the target.
  static MergeFiles InPlace(const std::string& packFolder);
};

class UserDatabaseMerge {
 public:
  UserDatabaseMerge() = default;
  UserDatabaseMerge(const UserDatabaseMerge&) = delete;
  UserDatabaseMerge& operator=(const UserDatabaseMerge&) = delete;
  // Abandons a merge that was prepared and not finished.
  ~UserDatabaseMerge();

  // Builds the work copy, on connections of its own opened here. Runs on any one thread at a time:
  // an installation prepares on its worker and finishes on the main thread, the handover ordered
  // by the worker's end. When stop is given and becomes true, the merge ends before its next row,
  // as a failure with stopped() set (logged as information, not as a warning).
  // False (logged, error() set) when the merge failed or stopped.
  [[nodiscard]] bool Prepare(const MergeFiles& files, const std::atomic<bool>* stop = nullptr);
  // Renames the work copy, now at workCopy (it may have moved with its folder since Prepare), over
  // the target, and closes both connections. Main thread: it releases the data manager's
  // connection to the working database first.
  [[nodiscard]] bool Finish(const std::string& workCopy);
  // Rolls back, closes, removes the work copy; the working database stays as it was. Nothing after
  // Finish. Any thread that may use the connections.
  void Abandon();

  const std::string& error() const { return error_; }
  bool stopped() const { return stopped_; }

 private:
  MergeFiles files_;
  engine::SqliteConnection work_;
  engine::SqliteConnection user_;
  bool stopped_ = false;
  bool workCopyWritten_ = false;
  bool prepared_ = false;
  bool done_ = true;  // nothing to abandon
  std::string error_;
};

// Releases the data manager's connection when it is open on workingDatabase.
void ReleaseDataManagerConnection(const std::string& workingDatabase);

// The merge of an installed pack in place (Prepare and Finish on MergeFiles::InPlace), on the
// main thread.
// True when the new working database is in place, or when the pack has no working database yet
// (nothing is merged, written or logged then); false when the merge failed. Cost: one statement
// per row read, up to three more per inserted word, category or media item, up to six lookups per
// link; all writes are committed once.
[[nodiscard]] bool MergeUserDatabase(const PackInfo& pack);

}  // namespace wp
