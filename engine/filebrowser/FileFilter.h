#pragma once
// File-type filters of the load dialog.
//
// An extension is kept lower-case without its leading dot ("PNG", ".png" and "png" are the same);
// it matches a file name that ends with a dot and the extension, ignoring ASCII case, so "tar.gz"
// matches "backup.TAR.GZ". A filter without extensions admits every file (the all-files entry).

#include <string>
#include <string_view>
#include <vector>

namespace engine {

std::string NormalizeExtension(std::string_view extension);
// True when fileName ends with ".<extension>" for one of the (normalized) extensions.
bool HasExtension(std::string_view fileName, const std::vector<std::string>& extensions);

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;

  FileFilter() = default;
  FileFilter(std::string displayName, std::string_view extension);
  FileFilter(std::string displayName, const std::vector<std::string>& extensionList);
  FileFilter(std::string displayName, std::initializer_list<const char*> extensionList);

  bool admitsEverything() const { return extensions.empty(); }
  bool Admits(std::string_view fileName) const;
  // What the filter drop-down shows: "Pictures (.jpg, .png)", or the bare name for all files.
  std::string Caption() const;
};

// The filters one dialog offers, taken from the kit's settings when the dialog opens.
struct FilterChoices {
  std::vector<FileFilter> filters;  // the all-files entry, when offered, comes first
  int defaultIndex = 0;
  std::vector<std::string> excluded;  // never listed, whatever the filter

  // Whether a file of that name is listed under the filter at index (out of range: every file
  // that is not excluded).
  bool Lists(std::string_view fileName, int filterIndex) const;
};

}  // namespace engine
