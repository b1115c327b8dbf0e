#include "engine/filebrowser/FileFilter.h"

#include <algorithm>

namespace engine {
namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  if (suffix.size() > text.size()) return false;
  const std::string_view tail = text.substr(text.size() - suffix.size());
  return std::equal(tail.begin(), tail.end(), suffix.begin(),
                    [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
}

std::vector<std::string> Normalized(const std::vector<std::string>& extensions) {
  std::vector<std::string> out;
  for (const std::string& e : extensions) {
    std::string n = NormalizeExtension(e);
    if (!n.empty() && std::find(out.begin(), out.end(), n) == out.end()) out.push_back(std::move(n));
  }
  return out;
}

}  // namespace

std::string NormalizeExtension(std::string_view extension) {
  while (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
  std::string out(extension);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

bool HasExtension(std::string_view fileName, const std::vector<std::string>& extensions) {
  for (const std::string& e : extensions) {
    // The name needs something before the dot: ".png" is a hidden file without an extension.
    if (e.empty() || fileName.size() < e.size() + 2) continue;
    if (fileName[fileName.size() - e.size() - 1] == '.' && EndsWithIgnoringCase(fileName, e)) return true;
  }
  return false;
}

FileFilter::FileFilter(std::string displayName, std::string_view extension)
    : FileFilter(std::move(displayName), std::vector<std::string>{std::string(extension)}) {}

FileFilter::FileFilter(std::string displayName, const std::vector<std::string>& extensionList)
    : name(std::move(displayName)), extensions(Normalized(extensionList)) {}

FileFilter::FileFilter(std::string displayName, std::initializer_list<const char*> extensionList)
    : FileFilter(std::move(displayName), std::vector<std::string>(extensionList.begin(), extensionList.end())) {}

bool FileFilter::Admits(std::string_view fileName) const {
  return admitsEverything() || HasExtension(fileName, extensions);
}

std::string FileFilter::Caption() const {
  if (admitsEverything()) return name;
  std::string out = name + " (";
  for (std::size_t i = 0; i < extensions.size(); ++i) {
    if (i > 0) out += ", ";
    out += "." + extensions[i];
  }
  return out + ")";
}

bool FilterChoices::Lists(std::string_view fileName, int filterIndex) const {
  if (HasExtension(fileName, excluded)) return false;
  if (filterIndex < 0 || filterIndex >= static_cast<int>(filters.size())) return true;
  return filters[static_cast<std::size_t>(filterIndex)].Admits(fileName);
}

}  // namespace engine
