#pragma once
// The application log: three levels, written to standard error, to an optional log file and to any
// number of captures (tests read them). Never pass a secret (credential, pass phrase, key) to it.
// Every output gets the same text, one line per message: control characters are written escaped
// (a line break as \x0a, ESC as \x1b, the C1 controls as \u0080..\u009f), so a name or a path
// cannot forge a line or drive the terminal.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
  LogLevel level;
  std::string message;
};

class Debug {
 public:
  static void Log(std::string_view message);
  static void LogWarning(std::string_view message);
  static void LogError(std::string_view message);
  static void Write(LogLevel level, std::string_view message);

  // Opens (appends to) a log file; an empty path closes it.
  static void SetLogFile(const std::string& path);
  // Standard error output can be silenced (tests keep it on by default).
  static void SetStderrEnabled(bool enabled);
};

// Collects every log line written while it lives. Safe to use from the main thread only.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Safe while other threads log: each call reads the lines under the log's lock. entries() is a
  // copy of the lines so far.
  std::vector<LogEntry> entries() const;
  void Clear();
  // The lines so far, which the capture forgets (none is lost to a line logged meanwhile).
  std::vector<LogEntry> Take();
  // Number of lines at the level whose message contains the fragment (all lines when it is empty).
  int Count(LogLevel level, std::string_view fragment = {}) const;
  bool Contains(std::string_view fragment) const;
  std::string Dump() const;

 private:
  friend class Debug;
  std::vector<LogEntry> entries_;
};

}  // namespace engine
