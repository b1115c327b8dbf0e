#include "engine/io/Log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  std::ofstream file;
  bool stderrEnabled = true;
  std::vector<LogCapture*> captures;
};

LogState& State() {
  static LogState state;
  return state;
}

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

// A control character in a message (a name typed by a user, a path from a request) could move the
// terminal's cursor, change its colours or forge a line of its own: C0 controls and DEL are written
// as \xNN, the C1 controls U+0080..U+009F as \u00NN. Everything else, invalid UTF-8 included, is
// written as it is.
std::string Escaped(std::string_view message) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(message.size());
  for (std::size_t i = 0; i < message.size(); ++i) {
    const auto u = static_cast<unsigned char>(message[i]);
    if (u < 0x20 || u == 0x7f) {
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 0xf];
    } else if (u == 0xc2 && i + 1 < message.size() && static_cast<unsigned char>(message[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(message[i + 1]) <= 0x9f) {
      const auto c1 = static_cast<unsigned char>(message[++i]);
      out += "\\u00";
      out += kHex[c1 >> 4];
      out += kHex[c1 & 0xf];
    } else {
      out += message[i];
    }
  }
  return out;
}

}  // namespace

void Debug::Log(std::string_view message) { Write(LogLevel::Info, message); }
void Debug::LogWarning(std::string_view message) { Write(LogLevel::Warning, message); }
void Debug::LogError(std::string_view message) { Write(LogLevel::Error, message); }

void Debug::Write(LogLevel level, std::string_view raw) {
  const std::string message = Escaped(raw);
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (s.stderrEnabled) {
    std::cerr << "[" << LevelName(level) << "] " << message << "\n";
  }
  if (s.file.is_open()) {
    s.file << "[" << LevelName(level) << "] " << message << "\n";
    s.file.flush();
  }
  for (auto* capture : s.captures) {
    capture->entries_.push_back({level, message});
  }
}

void Debug::SetLogFile(const std::string& path) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file.is_open()) s.file.close();
  if (!path.empty()) s.file.open(path, std::ios::app);
}

void Debug::SetStderrEnabled(bool enabled) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.stderrEnabled = enabled;
}

LogCapture::LogCapture() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.captures.push_back(this);
}

LogCapture::~LogCapture() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}

std::vector<LogEntry> LogCapture::entries() const {
  std::lock_guard lock(State().mutex);
  return entries_;
}

void LogCapture::Clear() {
  std::lock_guard lock(State().mutex);
  entries_.clear();
}

std::vector<LogEntry> LogCapture::Take() {
  std::lock_guard lock(State().mutex);
  std::vector<LogEntry> taken;
  taken.swap(entries_);
  return taken;
}

int LogCapture::Count(LogLevel level, std::string_view fragment) const {
  std::lock_guard lock(State().mutex);
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
    return e.level == level && (fragment.empty() || e.message.find(fragment) != std::string::npos);
  }));
}

bool LogCapture::Contains(std::string_view fragment) const {
  std::lock_guard lock(State().mutex);
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const LogEntry& e) { return e.message.find(fragment) != std::string::npos; });
}

std::string LogCapture::Dump() const {
  std::lock_guard lock(State().mutex);
  std::string out;
  for (const auto& e : entries_) {
    out += "[";
    out += LevelName(e.level);
    out += "] " + e.message + "\n";
  }
  return out;
}

}  // namespace engine
