#pragma once
// Shared by the fuzz targets: a quiet log, a scratch folder for the process, and a check that ends
// the run loudly (a fuzz target reports a broken promise by aborting, which libFuzzer and the
// replay both count as a failure).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

#include "engine/io/Log.h"

namespace fuzzing {

// The standard error output of the log off: millions of inputs would print millions of lines.
inline void QuietLog() {
  static const bool once = (engine::Debug::SetStderrEnabled(false), true);
  (void)once;
}

inline void Require(bool condition, const char* promise) {
  if (condition) return;
  std::fprintf(stderr, "fuzz target: broken promise: %s\n", promise);
  std::abort();
}

// A folder of the process's own below the temporary folder, removed when the process ends.
class ProcessFolder {
 public:
  explicit ProcessFolder(const std::string& name)
      : path_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ProcessFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void WriteBytes(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  Require(static_cast<bool>(out), "the input can be written to the scratch folder");
}

}  // namespace fuzzing
