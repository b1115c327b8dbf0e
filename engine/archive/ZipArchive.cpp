#include "engine/archive/ZipArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>

namespace fs = std::filesystem;

namespace engine {
namespace {

struct ZipCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

std::string OpenError(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

std::string Quoted(std::string_view name) {
  std::string quoted;
  quoted.reserve(name.size() + 2);
  quoted.push_back('"');
  quoted.append(name);
  quoted.push_back('"');
  return quoted;
}

bool IsFolderName(std::string_view name) { return !name.empty() && (name.back() == '/' || name.back() == '\\'); }

// Both paths canonical: whether path is folder or lies below it.
bool IsWithin(const fs::path& path, const fs::path& folder) {
  auto [f, p] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return f == folder.end();
}

struct PlannedEntry {
  zip_uint64_t index;
  std::string name;
  fs::path relative;
  bool folder;
  std::uint64_t declaredSize;
};

std::string SizeText(std::uint64_t bytes) {
  constexpr std::uint64_t kMiB = 1024 * 1024;
  if (bytes < kMiB) return std::to_string(bytes) + " bytes";
  return std::to_string((bytes + kMiB / 2) / kMiB) + " MiB";
}

// The folder itself when it exists, else its nearest existing ancestor: where the entries land.
fs::path ExistingAncestor(const fs::path& folder) {
  std::error_code ec;
  fs::path p = fs::absolute(folder, ec);
  while (!p.empty() && !fs::exists(p, ec) && p != p.parent_path()) p = p.parent_path();
  return p;
}

// Refuses an archive whose entries, as declared, would not fit: above the limit, or into less
// than the free space of the target's file system less what must stay free.
ZipResult TooLarge(std::string error) {
  ZipResult result = ZipResult::Failed(std::move(error));
  result.tooLarge = true;
  return result;
}

ZipResult CheckExpansion(const std::vector<PlannedEntry>& plan, const fs::path& targetFolder,
                         const ZipExtractLimits& limits) {
  std::uint64_t total = 0;
  for (const auto& entry : plan) {
    if (entry.declaredSize > UINT64_MAX - total) return TooLarge("the archive declares an impossible size");
    total += entry.declaredSize;
  }
  if (limits.maxTotalBytes > 0 && total > limits.maxTotalBytes) {
    return TooLarge("the archive expands to " + SizeText(total) + ", more than the limit of " +
                    SizeText(limits.maxTotalBytes));
  }
  if (!limits.checkFreeSpace) return ZipResult::Ok();
  std::error_code ec;
  const fs::space_info space = fs::space(ExistingAncestor(targetFolder), ec);
  if (ec) return ZipResult::Failed("the free space for " + targetFolder.string() + " cannot be found: " + ec.message());
  const std::uint64_t usable = space.available > limits.keepFreeBytes ? space.available - limits.keepFreeBytes : 0;
  if (total > usable) {
    return TooLarge("the archive expands to " + SizeText(total) + ", but only " + SizeText(usable) +
                    " of disk space can be used");
  }
  return ZipResult::Ok();
}

// What one extraction has created so far, removed again when the extraction fails.
class CreatedPaths {
 public:
  ~CreatedPaths() {
    if (committed_) return;
    std::error_code ignored;
    for (auto it = files_.rbegin(); it != files_.rend(); ++it) fs::remove(*it, ignored);
    for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) fs::remove_all(*it, ignored);
  }
  void Commit() { committed_ = true; }
  void AddFile(const fs::path& file) { files_.push_back(file); }

  // create_directories that remembers which levels it made.
  bool MakeFolders(const fs::path& folder, std::string& error) {
    std::vector<fs::path> missing;
    std::error_code ec;
    for (fs::path p = folder; !p.empty() && !fs::exists(fs::symlink_status(p, ec)); p = p.parent_path()) {
      missing.push_back(p);
      if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
      const bool made = fs::create_directory(*it, ec);
      if (ec) {
        error = "cannot create folder " + it->string() + ": " + ec.message();
        return false;
      }
      if (made) folders_.push_back(*it);
    }
    if (!fs::is_directory(folder, ec)) {
      error = "cannot create folder " + folder.string() + ": a file of that name exists";
      return false;
    }
    return true;
  }

 private:
  bool committed_ = false;
  std::vector<fs::path> files_;
  std::vector<fs::path> folders_;
};

ZipResult CheckEntries(zip_t* archive, std::vector<PlannedEntry>& plan) {
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_NAME) == 0) {
      return ZipResult::Failed("damaged archive: entry " + std::to_string(i) +
                               " cannot be read: " + zip_strerror(archive));
    }
    const std::string name = stat.name;
    fs::path relative = ZipArchive::SafeEntryPath(name);
    if (relative.empty()) return ZipResult::Failed("entry " + Quoted(name) + " would leave the target folder");

    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX &&
        ((attributes >> 16) & S_IFMT) == S_IFLNK) {
      return ZipResult::Failed("entry " + Quoted(name) + " is a symbolic link");
    }
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && stat.encryption_method != ZIP_EM_NONE) {
      return ZipResult::Failed("entry " + Quoted(name) + " is encrypted");
    }
    if ((stat.valid & ZIP_STAT_COMP_METHOD) != 0 && !zip_compression_method_supported(stat.comp_method, 0)) {
      return ZipResult::Failed("entry " + Quoted(name) + " uses an unsupported compression method");
    }
    if ((stat.valid & ZIP_STAT_SIZE) == 0) return ZipResult::Failed("entry " + Quoted(name) + " declares no size");
    plan.push_back({index, name, std::move(relative), IsFolderName(name), stat.size});
  }
  return ZipResult::Ok();
}

// The bytes an extraction has written over all entries, for its progress receiver.
struct ExtractCount {
  const ZipExtractProgress& progress;
  std::uint64_t written = 0;
  std::uint64_t total = 0;
};

ZipResult WriteEntry(zip_t* archive, const PlannedEntry& entry, const fs::path& target, CreatedPaths& created,
                     ExtractCount& count) {
  std::unique_ptr<zip_file_t, decltype(&zip_fclose)> source(zip_fopen_index(archive, entry.index, 0), &zip_fclose);
  if (!source) {
    return ZipResult::Failed("entry " + Quoted(entry.name) + " cannot be read: " + zip_strerror(archive));
  }
  // O_NOFOLLOW: a link already sitting at this name must not redirect the write.
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return ZipResult::Failed("cannot write " + target.string() + ": " + std::strerror(errno));
  created.AddFile(target);

  std::array<char, 64 * 1024> buffer;
  std::string failure;
  std::uint64_t total = 0;
  for (;;) {
    const zip_int64_t got = zip_fread(source.get(), buffer.data(), buffer.size());
    if (got < 0) {
      failure = "damaged archive: entry " + Quoted(entry.name) + ": " + zip_file_strerror(source.get());
      break;
    }
    if (got == 0) break;
    // The expansion check trusted the declared sizes: an entry that holds more is refused.
    total += static_cast<std::uint64_t>(got);
    if (total > entry.declaredSize) {
      failure = "damaged archive: entry " + Quoted(entry.name) + " holds more than the " +
                SizeText(entry.declaredSize) + " it declares";
      break;
    }
    const char* data = buffer.data();
    auto left = static_cast<std::size_t>(got);
    while (left > 0 && failure.empty()) {
      const ssize_t written = ::write(fd, data, left);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        failure = "cannot write " + target.string() + ": " + std::strerror(written < 0 ? errno : ENOSPC);
        break;
      }
      data += written;
      left -= static_cast<std::size_t>(written);
    }
    if (!failure.empty()) break;
    count.written += static_cast<std::uint64_t>(got);
    if (count.progress && !count.progress(count.written, count.total)) {
      ::close(fd);
      ZipResult stopped = ZipResult::Failed("the extraction was stopped");
      stopped.stopped = true;
      return stopped;
    }
  }
  if (::close(fd) != 0 && failure.empty()) failure = "cannot write " + target.string() + ": " + std::strerror(errno);
  if (!failure.empty()) return ZipResult::Failed(failure);
  return ZipResult::Ok();
}

}  // namespace

fs::path ZipArchive::SafeEntryPath(std::string_view entryName) {
  if (entryName.find('\0') != std::string_view::npos) return {};
  std::string name(entryName);
  std::replace(name.begin(), name.end(), '\\', '/');
  if (name.empty() || name.front() == '/') return {};
  fs::path result;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    const std::string_view part(name.data() + start, end - start);
    if (part == "..") return {};
    if (!part.empty() && part != ".") result /= std::string(part);
    start = end + 1;
  }
  return result;
}

ZipResult ZipArchive::ExtractToDirectory(const fs::path& archivePath, const fs::path& targetFolder,
                                         const ZipExtractLimits& limits, const ZipExtractProgress& progress) {
  int code = 0;
  ZipHandle archive(zip_open(archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
  if (!archive) return ZipResult::Failed("cannot open archive " + archivePath.string() + ": " + OpenError(code));

  std::vector<PlannedEntry> plan;
  if (auto checked = CheckEntries(archive.get(), plan); !checked) return checked;
  if (auto fits = CheckExpansion(plan, targetFolder, limits); !fits) return fits;

  ExtractCount count{progress};
  for (const auto& entry : plan) count.total += entry.folder ? 0 : entry.declaredSize;
  if (progress && !progress(0, count.total)) {
    ZipResult stopped = ZipResult::Failed("the extraction was stopped");
    stopped.stopped = true;
    return stopped;
  }

  CreatedPaths created;
  std::string error;
  if (!created.MakeFolders(targetFolder, error)) return ZipResult::Failed(error);
  std::error_code ec;
  const fs::path root = fs::canonical(targetFolder, ec);
  if (ec) return ZipResult::Failed("cannot resolve " + targetFolder.string() + ": " + ec.message());

  for (const auto& entry : plan) {
    const fs::path destination = root / entry.relative;
    const fs::path folder = entry.folder ? destination : destination.parent_path();
    if (!created.MakeFolders(folder, error)) return ZipResult::Failed(error);
    const fs::path resolved = fs::canonical(folder, ec);
    if (ec || !IsWithin(resolved, root)) {
      return ZipResult::Failed("entry " + Quoted(entry.name) + " would leave the target folder");
    }
    if (entry.folder) continue;
    if (auto written = WriteEntry(archive.get(), entry, resolved / destination.filename(), created, count); !written) {
      return written;
    }
  }
  created.Commit();
  return ZipResult::Ok();
}

// ---- ZipWriter ----

ZipResult ZipWriter::Add(Entry entry) {
  const bool folder = IsFolderName(entry.name);
  const fs::path relative = ZipArchive::SafeEntryPath(entry.name);
  if (relative.empty()) return ZipResult::Failed("entry name " + Quoted(entry.name) + " is not a relative path");
  entry.name = relative.generic_string() + (folder ? "/" : "");
  const bool taken =
      std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == entry.name; });
  if (taken) return ZipResult::Failed("entry name " + Quoted(entry.name) + " is used twice");
  entries_.push_back(std::move(entry));
  return ZipResult::Ok();
}

ZipResult ZipWriter::AddFile(std::string entryName, std::vector<std::uint8_t> bytes, ZipCompression compression) {
  if (IsFolderName(entryName)) return ZipResult::Failed("file entry " + Quoted(entryName) + " ends with a separator");
  return Add({std::move(entryName), std::move(bytes), {}, compression});
}

ZipResult ZipWriter::AddFile(std::string entryName, std::string_view text, ZipCompression compression) {
  return AddFile(std::move(entryName), std::vector<std::uint8_t>(text.begin(), text.end()), compression);
}

ZipResult ZipWriter::AddFolder(std::string entryName) {
  if (!IsFolderName(entryName)) entryName += '/';
  return Add({std::move(entryName), {}, {}, ZipCompression::Store});
}

ZipResult ZipWriter::AddFolderTree(const fs::path& sourceFolder, std::string entryPrefix, ZipCompression compression) {
  std::error_code ec;
  if (!fs::is_directory(sourceFolder, ec)) return ZipResult::Failed(sourceFolder.string() + " is not a folder");
  if (!entryPrefix.empty() && !IsFolderName(entryPrefix)) entryPrefix += '/';

  std::set<fs::path> found;  // name order, independent of the file system's listing order
  for (fs::recursive_directory_iterator it(sourceFolder, ec), end; !ec && it != end; it.increment(ec)) {
    found.insert(it->path());
  }
  if (ec) return ZipResult::Failed("cannot list " + sourceFolder.string() + ": " + ec.message());

  for (const auto& path : found) {
    const std::string name = entryPrefix + fs::relative(path, sourceFolder).generic_string();
    const auto status = fs::symlink_status(path, ec);
    ZipResult added;
    if (fs::is_symlink(status)) {
      added = ZipResult::Failed(path.string() + " is a symbolic link");
    } else if (fs::is_directory(status)) {
      added = AddFolder(name);
    } else if (fs::is_regular_file(status)) {
      added = Add({name, {}, path, compression});
    } else {
      added = ZipResult::Failed(path.string() + " is not a regular file");
    }
    if (!added) return added;
  }
  return ZipResult::Ok();
}

ZipResult ZipWriter::Save(const fs::path& archivePath) const {
  if (entries_.empty()) return ZipResult::Failed("archive " + archivePath.string() + " would have no entries");
  int code = 0;
  // libzip writes into a temporary file beside archivePath and renames it over it in zip_close.
  ZipHandle archive(zip_open(archivePath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
  if (!archive) return ZipResult::Failed("cannot create archive " + archivePath.string() + ": " + OpenError(code));

  for (const auto& entry : entries_) {
    zip_int64_t index = -1;
    if (IsFolderName(entry.name)) {
      index = zip_dir_add(archive.get(), entry.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      zip_source_t* source = entry.sourceFile.empty()
                                 ? zip_source_buffer(archive.get(), entry.bytes.data(), entry.bytes.size(), 0)
                                 : zip_source_file(archive.get(), entry.sourceFile.c_str(), 0, -1);
      if (source != nullptr) {
        index = zip_file_add(archive.get(), entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) zip_source_free(source);
      }
      if (index >= 0) {
        const zip_int32_t method = entry.compression == ZipCompression::Store ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        if (zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), method, 0) != 0) index = -1;
      }
    }
    if (index < 0) {
      return ZipResult::Failed("cannot add " + Quoted(entry.name) + " to " + archivePath.string() + ": " +
                               zip_strerror(archive.get()));
    }
  }
  if (zip_close(archive.get()) != 0) {
    return ZipResult::Failed("cannot write archive " + archivePath.string() + ": " + zip_strerror(archive.get()));
  }
  archive.release();  // zip_close freed it
  return ZipResult::Ok();
}

}  // namespace engine
