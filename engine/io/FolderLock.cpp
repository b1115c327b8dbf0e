#include "engine/io/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/io/Files.h"

namespace engine {

std::optional<FolderLock> FolderLock::TryAcquire(const std::string& folder, std::string* error) {
  const std::string file = Path::Combine(folder, kLockFileName);
  // No O_TRUNC, no write: a refused process leaves the file as it found it.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    if (error != nullptr) *error = "cannot open " + file + ": " + std::strerror(errno);
    return std::nullopt;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int code = errno;
    ::close(fd);
    if (error != nullptr) {
      *error =
          code == EWOULDBLOCK ? "another process holds " + file : "cannot lock " + file + ": " + std::strerror(code);
    }
    return std::nullopt;
  }
  return FolderLock(fd);
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace engine
