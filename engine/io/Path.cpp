#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <filesystem>
#include <optional>
#include <system_error>

#include "engine/io/Files.h"

namespace engine {
namespace {

constexpr int kMaxLinks = 40;  // as the kernel's own limit

std::string CurrentFolder() {
  std::error_code ec;
  auto cwd = std::filesystem::current_path(ec);
  return ec ? std::string("/") : cwd.string();
}

std::deque<std::string> Split(std::string_view path) {
  std::deque<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string Join(const std::vector<std::string>& parts) {
  if (parts.empty()) return "/";
  std::string out;
  for (const auto& p : parts) out += "/" + p;
  return out;
}

// Resolves like the kernel does: ".." applies to the already resolved prefix, every existing link
// is replaced by its target. Parts that do not exist are kept as named. nullopt when a link loop or
// an unreadable part makes the answer unknown.
std::optional<std::string> Resolve(std::string_view input) {
  if (input.empty()) return std::nullopt;
  std::string absolute = Path::IsPathRooted(input) ? std::string(input) : CurrentFolder() + "/" + std::string(input);
  std::deque<std::string> pending = Split(absolute);
  std::vector<std::string> resolved;
  int links = 0;
  while (!pending.empty()) {
    std::string part = std::move(pending.front());
    pending.pop_front();
    if (part == ".") continue;
    if (part == "..") {
      if (!resolved.empty()) resolved.pop_back();
      continue;
    }
    resolved.push_back(std::move(part));
    const std::string current = Join(resolved);
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0) {
      if (errno == ENOENT || errno == ENOTDIR) continue;
      return std::nullopt;
    }
    if (!S_ISLNK(st.st_mode)) continue;
    if (++links > kMaxLinks) return std::nullopt;
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return std::nullopt;
    target.resize(static_cast<std::size_t>(n));
    resolved.pop_back();
    if (Path::IsPathRooted(target)) resolved.clear();
    auto targetParts = Split(target);
    pending.insert(pending.begin(), targetParts.begin(), targetParts.end());
  }
  return Join(resolved);
}

}  // namespace

void Path::Append(std::string& out, std::string_view part) {
  if (part.empty()) return;
  if (IsPathRooted(part) || out.empty()) {
    out.assign(part);
  } else {
    if (out.back() != '/') out += '/';
    out += part;
  }
}

std::string Path::GetFileName(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string Path::GetFileNameWithoutExtension(std::string_view path) {
  const std::string name = GetFileName(path);
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string Path::GetExtension(std::string_view path) {
  const std::string name = GetFileName(path);
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot + 1 == name.size()) return {};
  return name.substr(dot);
}

std::string Path::GetDirectoryName(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos || path == "/") return {};
  std::string_view folder = path.substr(0, slash);
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  return folder.empty() ? std::string("/") : std::string(folder);
}

std::string Path::GetFullPath(std::string_view path) {
  if (path.empty()) return {};
  const std::string absolute = IsPathRooted(path) ? std::string(path) : CurrentFolder() + "/" + std::string(path);
  std::vector<std::string> parts;
  for (auto& part : Split(absolute)) {
    if (part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(std::move(part));
  }
  return Join(parts);
}

bool Path::IsInside(std::string_view path, std::string_view folder) {
  const auto resolvedPath = Resolve(path);
  const auto resolvedFolder = Resolve(folder);
  if (!resolvedPath || !resolvedFolder || *resolvedPath == *resolvedFolder) return false;
  if (*resolvedFolder == "/") return true;
  return resolvedPath->size() > resolvedFolder->size() &&
         resolvedPath->compare(0, resolvedFolder->size(), *resolvedFolder) == 0 &&
         (*resolvedPath)[resolvedFolder->size()] == '/';
}

bool Path::IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

}  // namespace engine
