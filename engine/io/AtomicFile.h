#pragma once
// Whole-or-nothing writes and copies of files: the bytes go to a temporary file in the target's
// folder (<target>.tmp-XXXXXX, made with mkstemp), which is flushed to the disk and then renamed
// to the target, and the folder is flushed after the rename. A failure, a full disk or a kill
// therefore never leaves a partial file under the target's name: the target holds its old content
// (or nothing) until the rename. A kill can leave the temporary file behind; no step trusts it.
//
// Copies run in the kernel (copy_file_range, falling back to read/write across file systems) in
// chunks of kCopyChunkBytes, so their memory cost is constant whatever the file's size.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/io/Files.h"

namespace engine {

struct [[nodiscard]] AtomicFileResult {
  bool ok = false;
  std::string error;  // the operation, the path and the system's reason
  explicit operator bool() const { return ok; }
};

class AtomicFile {
 public:
  static constexpr std::uint64_t kCopyChunkBytes = 1u << 20;
  static constexpr std::string_view kTemporaryInfix = ".tmp-";

  // Copies source to target. With Overwrite::No an existing target is a failure (checked at the
  // rename, so a file that appears meanwhile is not replaced). The target takes the source's
  // permission bits.
  static AtomicFileResult Copy(const std::string& source, const std::string& target,
                               Overwrite overwrite = Overwrite::No);
  // Writes bytes as the whole content of target (replacing it).
  static AtomicFileResult Write(const std::string& target, std::string_view bytes);

  // Whether path is a regular file that can be opened for reading and holds exactly size bytes:
  // the test for "already copied" (an empty, truncated or unreadable file never passes it).
  static bool IsWhole(const std::string& path, std::uint64_t size);
  // IsWhole against the size of source; false when source cannot be measured.
  static bool IsWholeCopyOf(const std::string& path, const std::string& source);

  // Tests only: called after every chunk a copy wrote, with the bytes written so far (the kill
  // tests stop a child process there). An empty function removes the observer.
  static void SetCopyObserverForTests(std::function<void(std::uint64_t)> observer);
};

}  // namespace engine
