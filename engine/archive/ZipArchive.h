#pragma once
// ZIP archives: extraction of a whole archive into a folder, and a small writer for the pack builder
// and the tests. Stored and deflated entries are supported. Synchronous; the cost is that of
// inflating and writing every entry.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The outcome of an archive operation: ok, or the reason for the failure (for the log and the user).
struct [[nodiscard]] ZipResult {
  bool ok = false;
  std::string error;
  bool tooLarge = false;  // refused by the extraction limits
  bool stopped = false;   // the progress receiver asked to stop

  static ZipResult Ok() { return {true, {}}; }
  static ZipResult Failed(std::string error) { return {false, std::move(error)}; }
  explicit operator bool() const { return ok; }
};

// Bounds on what an extraction may write, from the entries' declared sizes (checked before anything
// is written; an entry that then holds more than it declared fails the extraction).
struct ZipExtractLimits {
  std::uint64_t maxTotalBytes = 0;  // 0: no limit of its own
  bool checkFreeSpace = true;       // refuse what the target's file system has no room for
  std::uint64_t keepFreeBytes = 0;  // left free on that file system
};

// Told of an extraction's progress after every block written: the bytes written so far and the
// sum of the entries' declared sizes. Called on the extracting thread; returning false stops the
// extraction there, as a failure with stopped set (what it wrote is removed).
using ZipExtractProgress = std::function<bool(std::uint64_t written, std::uint64_t total)>;

class ZipArchive {
 public:
  // Extracts every entry of the archive below targetFolder, creating it and the entries' folders as
  // needed; a file of the same name in the folder is replaced.
  //
  // All or nothing as far as this call goes: every entry name is checked before anything is written,
  // and the whole extraction fails when one entry is absolute, has a ".." component, is a symbolic
  // link, is encrypted, or would land outside targetFolder (also through a link already in it).
  // A damaged archive or a write failure (a full disk) fails too, and so does an archive whose
  // declared sizes break limits (with a message naming both sizes); on any failure the files and
  // folders this call created are removed again. Backslashes in entry names count as separators.
  static ZipResult ExtractToDirectory(const std::filesystem::path& archivePath,
                                      const std::filesystem::path& targetFolder, const ZipExtractLimits& limits = {},
                                      const ZipExtractProgress& progress = {});

  // The entry-name rule shared by extraction and ZipWriter: relative, no ".." component, not empty.
  // Returns the cleaned relative path ("a//./b/" gives "a/b"), or an empty path when it is refused.
  static std::filesystem::path SafeEntryPath(std::string_view entryName);
};

enum class ZipCompression { Store, Deflate };

// Collects entries and writes them as one archive. Entry names use "/" as separator; a name the
// extraction would refuse is refused here too. Files added from disk are read when Save runs.
class ZipWriter {
 public:
  [[nodiscard]] ZipResult AddFile(std::string entryName, std::vector<std::uint8_t> bytes,
                                  ZipCompression compression = ZipCompression::Deflate);
  [[nodiscard]] ZipResult AddFile(std::string entryName, std::string_view text,
                                  ZipCompression compression = ZipCompression::Deflate);
  // Adds a folder entry (an empty folder survives extraction).
  [[nodiscard]] ZipResult AddFolder(std::string entryName);
  // Adds every file and folder below sourceFolder, in name order, under entryPrefix ("" for the
  // archive's top level). Symbolic links are refused.
  [[nodiscard]] ZipResult AddFolderTree(const std::filesystem::path& sourceFolder, std::string entryPrefix = {},
                                        ZipCompression compression = ZipCompression::Deflate);

  // Writes the archive, replacing a file at archivePath only once the whole archive is written.
  // An archive without entries is refused.
  [[nodiscard]] ZipResult Save(const std::filesystem::path& archivePath) const;

  std::size_t entryCount() const { return entries_.size(); }

 private:
  struct Entry {
    std::string name;  // folders end with "/"
    std::vector<std::uint8_t> bytes;
    std::filesystem::path sourceFile;  // read at Save when set
    ZipCompression compression = ZipCompression::Deflate;
  };
  ZipResult Add(Entry entry);

  std::vector<Entry> entries_;
};

}  // namespace engine
