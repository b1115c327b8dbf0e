#include "engine/io/AtomicFile.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <utility>
#include <vector>

namespace engine {
namespace {

std::function<void(std::uint64_t)>& CopyObserver() {
  static std::function<void(std::uint64_t)> observer;
  return observer;
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

AtomicFileResult Failure(std::string_view operation, const std::string& path, int error) {
  return {false, std::string(operation) + " '" + path + "': " + std::strerror(error)};
}

std::string FolderOf(const std::string& path) {
  const std::string folder = Path::GetDirectoryName(path);
  return folder.empty() ? "." : folder;
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

bool WriteFully(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Copies every byte of in to out; false with errno set on failure.
bool CopyBytes(int in, int out) {
  std::uint64_t copied = 0;
  bool kernel = true;
  std::vector<char> buffer;
  for (;;) {
    ssize_t n = -1;
    if (kernel) {
      n = ::copy_file_range(in, nullptr, out, nullptr, AtomicFile::kCopyChunkBytes, 0);
      if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
        kernel = false;  // another file system or an old kernel: plain reads from where it stopped
        continue;
      }
    } else {
      buffer.resize(AtomicFile::kCopyChunkBytes);
      n = ::read(in, buffer.data(), buffer.size());
      if (n > 0 && !WriteFully(out, buffer.data(), static_cast<std::size_t>(n))) return false;
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    copied += static_cast<std::uint64_t>(n);
    if (CopyObserver()) CopyObserver()(copied);
  }
}

// Moves temp to target, without replacing an existing target unless allowed.
bool RenameInto(const std::string& temp, const std::string& target, Overwrite overwrite) {
  if (overwrite == Overwrite::Yes) return ::rename(temp.c_str(), target.c_str()) == 0;
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a hard link fails on an existing target just the same.
  if (::link(temp.c_str(), target.c_str()) != 0) return false;
  ::unlink(temp.c_str());
  return true;
}

// Makes the temporary file, lets fill write it, flushes and renames it.
template <class Fill>
AtomicFileResult Commit(std::string_view operation, const std::string& target, Overwrite overwrite, mode_t mode,
                        Fill&& fill) {
  std::string temp = target + std::string(AtomicFile::kTemporaryInfix) + "XXXXXX";
  Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (fd.get() < 0) return Failure(operation, target, errno);
  const bool written = ::fchmod(fd.get(), mode) == 0 && fill(fd.get()) && ::fsync(fd.get()) == 0 && fd.Close() == 0 &&
                       RenameInto(temp, target, overwrite);
  if (!written) {
    const int error = errno;
    ::unlink(temp.c_str());
    return Failure(operation, target, error);
  }
  SyncFolder(FolderOf(target));
  return {true, {}};
}

}  // namespace

AtomicFileResult AtomicFile::Copy(const std::string& source, const std::string& target, Overwrite overwrite) {
  Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return Failure("Copying from", source, errno);
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) return Failure("Copying from", source, errno);
  if (!S_ISREG(st.st_mode)) return Failure("Copying from", source, EISDIR);
  if (overwrite == Overwrite::No && ::access(target.c_str(), F_OK) == 0) return Failure("Copying to", target, EEXIST);
  return Commit("Copying to", target, overwrite, st.st_mode & 07777, [&](int out) { return CopyBytes(in.get(), out); });
}

AtomicFileResult AtomicFile::Write(const std::string& target, std::string_view bytes) {
  struct stat st {};
  const mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  return Commit("Writing", target, Overwrite::Yes, mode,
                [&](int out) { return WriteFully(out, bytes.data(), bytes.size()); });
}

bool AtomicFile::IsWhole(const std::string& path, std::uint64_t size) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return false;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (static_cast<std::uint64_t>(st.st_size) != size) return false;
  // Opening is not reading (a damaged medium fails only on read): the first byte must come.
  char first = 0;
  return size == 0 || ::pread(fd.get(), &first, 1, 0) == 1;
}

bool AtomicFile::IsWholeCopyOf(const std::string& path, const std::string& source) {
  struct stat st {};
  if (::stat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return IsWhole(path, static_cast<std::uint64_t>(st.st_size));
}

void AtomicFile::SetCopyObserverForTests(std::function<void(std::uint64_t)> observer) {
  CopyObserver() = std::move(observer);
}

}  // namespace engine
