#pragma once
// Files, folders and paths. No function here throws: a failure is logged as a warning (naming the
// operation and the path) and reported by the result. Paths are UTF-8 texts with '/' separators.
// Nothing here checks where a path points; callers that write, copy or delete by a name from
// outside check it first with Path::IsInside or Path::IsPlainFileName.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class Overwrite { No, Yes };
enum class Recursive { No, Yes };

class File {
 public:
  // True for an existing regular file (or a link to one); false for folders.
  static bool Exists(const std::string& path);

  // The whole content; nullopt when the file cannot be read (logged).
  static std::optional<std::vector<std::uint8_t>> ReadAllBytes(const std::string& path);
  static std::optional<std::string> ReadAllText(const std::string& path);

  // Creates or truncates the file. The parent folder must exist.
  [[nodiscard]] static bool WriteAllBytes(const std::string& path, std::span<const std::uint8_t> bytes);
  [[nodiscard]] static bool WriteAllText(const std::string& path, std::string_view text);
  // Writes a temporary file in the same folder, flushes it to the disk and renames it over path:
  // a reader (or a crash) sees the old content or the new one, never a mix. No temporary file is
  // left behind, also on failure.
  [[nodiscard]] static bool WriteAllBytesAtomic(const std::string& path, std::span<const std::uint8_t> bytes);
  [[nodiscard]] static bool WriteAllTextAtomic(const std::string& path, std::string_view text);

  // True when no file is left at path (a missing file is not a failure). Refuses folders.
  [[nodiscard]] static bool Delete(const std::string& path);
  // Copies the content (a link is followed). Without Overwrite::Yes an existing target is a failure.
  [[nodiscard]] static bool Copy(const std::string& source, const std::string& target,
                                 Overwrite overwrite = Overwrite::No);
  // Renames a file, copying across file systems. Without Overwrite::Yes an existing target is a failure.
  [[nodiscard]] static bool Move(const std::string& source, const std::string& target,
                                 Overwrite overwrite = Overwrite::No);
};

class Directory {
 public:
  static bool Exists(const std::string& path);
  // Creates the folder and its missing parents; true when the folder exists afterwards.
  [[nodiscard]] static bool CreateDirectory(const std::string& path);
  // True when no folder is left at path (a missing folder is not a failure). Without
  // Recursive::Yes only an empty folder is removed. Links inside are removed, never followed.
  [[nodiscard]] static bool Delete(const std::string& path, Recursive recursive = Recursive::No);
  // Renames a folder; an existing target is a failure. Same file system only.
  [[nodiscard]] static bool Move(const std::string& source, const std::string& target);
  // Full paths of the regular files (or folders) directly inside, sorted by ordinal name; empty
  // when the folder cannot be read (logged).
  static std::vector<std::string> GetFiles(const std::string& path);
  static std::vector<std::string> GetDirectories(const std::string& path);
};

class Path {
 public:
  // Joins the parts with '/'. Empty parts are skipped; a rooted part discards the parts before it.
  template <class... Parts>
  static std::string Combine(std::string_view first, Parts&&... rest) {
    std::string out(first);
    (Append(out, std::string_view(rest)), ...);
    return out;
  }

  // The last component: "/a/b.txt" -> "b.txt", "/a/" -> "".
  static std::string GetFileName(std::string_view path);
  // "/a/b.tar.gz" -> "b.tar"; ".bashrc" -> "".
  static std::string GetFileNameWithoutExtension(std::string_view path);
  // From the last dot of the file name, dot included: "b.tar.gz" -> ".gz"; "" when there is none
  // or the name ends with the dot.
  static std::string GetExtension(std::string_view path);
  // Everything before the last component: "/a/b.txt" -> "/a", "/a" -> "/", "b.txt" and "/" -> "".
  static std::string GetDirectoryName(std::string_view path);
  // Absolute against the working directory, with "." and ".." removed lexically (links are not
  // resolved). "" for an empty path.
  static std::string GetFullPath(std::string_view path);
  static bool IsPathRooted(std::string_view path) { return !path.empty() && path.front() == '/'; }

  // True only when path, fully resolved ("." and ".." removed, links of the parts that exist
  // followed), lies strictly inside the resolved folder. The folder itself is not inside it.
  // Costs one lstat per component (and a readlink per link).
  static bool IsInside(std::string_view path, std::string_view folder);
  // One plain path component: not empty, not "." or "..", no '/', no control character.
  static bool IsPlainFileName(std::string_view name);

 private:
  static void Append(std::string& out, std::string_view part);
};

}  // namespace engine
