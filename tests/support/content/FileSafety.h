#pragma once
// Test helpers for what writes may and may not touch: a whole folder tree read back file by file,
// and a write lock held on a database file by another process.

#include <sys/types.h>

#include <map>
#include <string>

namespace wp::testdata {

// Every entry below folder by its path relative to folder: a file with its bytes, a folder with
// a trailing '/' and no bytes, a symbolic link with "-> target". Empty when folder is missing.
std::map<std::string, std::string> ReadTree(const std::string& folder);

// The entries that differ between two trees (added, removed or changed), by relative path.
std::map<std::string, std::string> ChangedEntries(const std::map<std::string, std::string>& before,
                                                  const std::map<std::string, std::string>& after);

// A child process that opens the database file and holds a write transaction on it
// (BEGIN IMMEDIATE) from construction until destruction, as another program would.
class OtherProcessWriteLock {
 public:
  explicit OtherProcessWriteLock(const std::string& databasePath);
  ~OtherProcessWriteLock();
  OtherProcessWriteLock(const OtherProcessWriteLock&) = delete;
  OtherProcessWriteLock& operator=(const OtherProcessWriteLock&) = delete;

  // Whether the child took the lock (false: it could not, and has ended).
  bool held() const { return held_; }

 private:
  pid_t child_ = -1;
  int release_ = -1;  // write end: one byte (or its closing) lets the child roll back and end
  bool held_ = false;
};

}  // namespace wp::testdata
