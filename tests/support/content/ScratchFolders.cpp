/*
 * Creates a temporary tree and points the application's folders at it, then on destruction
 * restores the defaults and deletes the tree.
 */
#include "tests/support/content/ScratchFolders.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "engine/io/Application.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/Settings.h"

namespace wp::testdata {

ScratchFolders::ScratchFolders() {
  std::string pattern = (std::filesystem::temp_directory_path() / "wordpacks-content-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a scratch folder");
  // Resolves symbolic links in the temporary path, so root() and data_ hold the real location.
  root_ = std::filesystem::canonical(pattern).string();
  data_ = root_ + "/data";
  std::filesystem::create_directories(data_);
  engine::Application::SetPaths({data_, root_ + "/cache", root_ + "/config", ""});
  engine::PlayerPrefs::ReloadForTests();
  engine::Settings::ClearOverrides();
}

ScratchFolders::~ScratchFolders() {
  engine::Application::ResetPaths();
  engine::PlayerPrefs::ReloadForTests();
  engine::Settings::ClearOverrides();
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

}  // namespace wp::testdata
