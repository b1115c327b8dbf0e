/*
 * Shows tests what a write touched: ReadTree takes a snapshot of a folder, and ChangedEntries
 * compares two of them. OtherProcessWriteLock forks a child that holds a SQLite write transaction;
 * one pipe tells the parent the outcome, the other tells the child to end.
 */
#include "tests/support/content/FileSafety.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/dbkit/SqliteConnection.h"

namespace wp::testdata {
namespace fs = std::filesystem;

std::map<std::string, std::string> ReadTree(const std::string& folder) {
  std::map<std::string, std::string> entries;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return entries;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    const std::string relative = fs::relative(it->path(), folder).string();
    // Links are tested first because is_directory follows them and would record a link to a folder
    // as a folder.
    if (it->is_symlink()) {
      entries[relative] = "-> " + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      entries[relative + "/"] = "";
    } else {
      std::ifstream in(it->path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      entries[relative] = bytes.str();
    }
  }
  return entries;
}

std::map<std::string, std::string> ChangedEntries(const std::map<std::string, std::string>& before,
                                                  const std::map<std::string, std::string>& after) {
  std::map<std::string, std::string> changed;
  for (const auto& [path, bytes] : before) {
    auto it = after.find(path);
    if (it == after.end())
      changed[path] = "removed";
    else if (it->second != bytes)
      changed[path] = "changed";
  }
  for (const auto& [path, bytes] : after) {
    if (!before.contains(path)) changed[path] = "added";
  }
  return changed;
}

OtherProcessWriteLock::OtherProcessWriteLock(const std::string& databasePath) {
  int ready[2];
  int release[2];
  if (::pipe(ready) != 0 || ::pipe(release) != 0) throw std::runtime_error("cannot make the lock's pipes");
  child_ = ::fork();
  if (child_ < 0) throw std::runtime_error("cannot start the locking process");
  if (child_ == 0) {
    ::close(ready[0]);
    ::close(release[1]);
    char took = 0;
    try {
      engine::SqliteConnection db;
      db.Open(databasePath, engine::OpenMode::MustExist);
      db.Execute("BEGIN IMMEDIATE", engine::Params{});
      took = 1;
      (void)!::write(ready[1], &took, 1);
      char ignored = 0;
      (void)!::read(release[0], &ignored, 1);
      db.Execute("ROLLBACK", engine::Params{});
    } catch (...) {
      // Reports failure only if nothing was reported yet; an error in the rollback comes after the
      // parent has its answer.
      if (took == 0) (void)!::write(ready[1], &took, 1);
    }
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  release_ = release[1];
  char took = 0;
  // Blocks until the child reports. If the child dies first, read returns 0, as the parent has
  // closed its own write end, and held_ is false.
  held_ = ::read(ready[0], &took, 1) == 1 && took == 1;
  ::close(ready[0]);
}

OtherProcessWriteLock::~OtherProcessWriteLock() {
  // Closing must come before waitpid: it ends the child's blocking read, without which both
  // processes would wait forever.
  if (release_ >= 0) ::close(release_);
  if (child_ > 0) {
    int status = 0;
    ::waitpid(child_, &status, 0);
  }
}

}  // namespace wp::testdata
