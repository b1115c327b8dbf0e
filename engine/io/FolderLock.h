#pragma once
// An exclusive lock on a folder, held by one process at a time: an advisory lock (flock) on a lock
// file inside the folder. The lock file is created when missing and never written or removed, so a
// process that fails to take the lock changes nothing. The lock goes with the process: a killed
// holder leaves no stale lock.
//
//   auto lock = engine::FolderLock::TryAcquire(dataFolder);
//   if (!lock) { ... another process holds it ... }

#include <optional>
#include <string>

namespace engine {

class FolderLock {
 public:
  static constexpr const char* kLockFileName = ".lock";

  // The lock, or nullopt when another process holds it or the lock file cannot be opened (error
  // says which). Never waits.
  static std::optional<FolderLock> TryAcquire(const std::string& folder, std::string* error = nullptr);

  FolderLock(FolderLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  // Releases the lock.
  ~FolderLock();

 private:
  explicit FolderLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace engine
