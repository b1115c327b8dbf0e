#include "engine/io/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/io/AtomicFile.h"
#include "engine/io/Log.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

void Fail(std::string_view operation, const std::string& path, std::string_view reason) {
  Debug::LogWarning(std::string(operation) + ": '" + path + "': " + std::string(reason));
}
void Fail(std::string_view operation, const std::string& path, int error) {
  Fail(operation, path, std::strerror(error));
}

// A file descriptor that closes itself.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now and reports the close error, which is where a full disk may surface.
  int Close() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

bool WriteFully(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::vector<std::string> ListFolder(const std::string& path, bool wantFolders, std::string_view operation) {
  std::vector<std::string> out;
  std::error_code ec;
  fs::directory_iterator it(path, ec);
  if (ec) {
    Fail(operation, path, ec.message());
    return out;
  }
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code typeError;
    const bool match = wantFolders ? it->is_directory(typeError) : it->is_regular_file(typeError);
    if (match) out.push_back(it->path().string());
  }
  if (ec) {
    Fail(operation, path, ec.message());
    out.clear();
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

bool File::Exists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::vector<std::uint8_t>> File::ReadAllBytes(const std::string& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
    Fail("File.ReadAllBytes", path, errno);
    return std::nullopt;
  }
  if (S_ISDIR(st.st_mode)) {
    Fail("File.ReadAllBytes", path, "is a folder");
    return std::nullopt;
  }
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)));
  std::uint8_t buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("File.ReadAllBytes", path, errno);
      return std::nullopt;
    }
    out.insert(out.end(), buffer, buffer + n);
  }
  return out;
}

std::optional<std::string> File::ReadAllText(const std::string& path) {
  auto bytes = ReadAllBytes(path);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

bool File::WriteAllBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (fd.get() < 0 || !WriteFully(fd.get(), bytes) || fd.Close() != 0) {
    Fail("File.WriteAllBytes", path, errno);
    return false;
  }
  return true;
}

bool File::WriteAllText(const std::string& path, std::string_view text) { return WriteAllBytes(path, AsBytes(text)); }

bool File::WriteAllBytesAtomic(const std::string& path, std::span<const std::uint8_t> bytes) {
  const AtomicFileResult written =
      AtomicFile::Write(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!written.ok) Debug::LogWarning("File.WriteAllBytesAtomic: " + written.error);
  return written.ok;
}

bool File::WriteAllTextAtomic(const std::string& path, std::string_view text) {
  return WriteAllBytesAtomic(path, AsBytes(text));
}

bool File::Delete(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;
    Fail("File.Delete", path, errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    Fail("File.Delete", path, "is a folder");
    return false;
  }
  if (::unlink(path.c_str()) != 0) {
    Fail("File.Delete", path, errno);
    return false;
  }
  return true;
}

bool File::Copy(const std::string& source, const std::string& target, Overwrite overwrite) {
  if (!Exists(source)) {
    Fail("File.Copy", source, "no such file");
    return false;
  }
  std::error_code ec;
  const auto options = overwrite == Overwrite::Yes ? fs::copy_options::overwrite_existing : fs::copy_options::none;
  fs::copy_file(source, target, options, ec);
  if (ec) {
    Fail("File.Copy", source + "' to '" + target, ec.message());
    return false;
  }
  return true;
}

bool File::Move(const std::string& source, const std::string& target, Overwrite overwrite) {
  struct stat st {};
  if (::lstat(source.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
    Fail("File.Move", source, "no such file");
    return false;
  }
  if (overwrite == Overwrite::No && ::lstat(target.c_str(), &st) == 0) {
    Fail("File.Move", target, "the target exists");
    return false;
  }
  if (::rename(source.c_str(), target.c_str()) == 0) return true;
  if (errno != EXDEV) {
    Fail("File.Move", source + "' to '" + target, errno);
    return false;
  }
  return Copy(source, target, Overwrite::Yes) && Delete(source);
}

bool Directory::Exists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Directory::CreateDirectory(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (Exists(path)) return true;
  Fail("Directory.CreateDirectory", path, ec ? ec.message() : "not a folder");
  return false;
}

bool Directory::Delete(const std::string& path, Recursive recursive) {
  std::error_code ec;
  const auto status = fs::symlink_status(path, ec);
  if (status.type() == fs::file_type::not_found) return true;
  if (ec || status.type() != fs::file_type::directory) {
    Fail("Directory.Delete", path, ec ? ec.message() : "not a folder");
    return false;
  }
  if (recursive == Recursive::Yes)
    fs::remove_all(path, ec);
  else
    fs::remove(path, ec);
  if (ec) {
    Fail("Directory.Delete", path, ec.message());
    return false;
  }
  return true;
}

bool Directory::Move(const std::string& source, const std::string& target) {
  struct stat st {};
  if (::lstat(source.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    Fail("Directory.Move", source, "no such folder");
    return false;
  }
  if (::lstat(target.c_str(), &st) == 0) {
    Fail("Directory.Move", target, "the target exists");
    return false;
  }
  if (::rename(source.c_str(), target.c_str()) != 0) {
    Fail("Directory.Move", source + "' to '" + target, errno);
    return false;
  }
  return true;
}

std::vector<std::string> Directory::GetFiles(const std::string& path) {
  return ListFolder(path, false, "Directory.GetFiles");
}

std::vector<std::string> Directory::GetDirectories(const std::string& path) {
  return ListFolder(path, true, "Directory.GetDirectories");
}

}  // namespace engine
