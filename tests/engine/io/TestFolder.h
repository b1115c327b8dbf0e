#pragma once
// Test helpers: a fresh temporary folder that the application's paths point at, a scratch folder
// of files, and environment variables set for the length of a scope.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/io/Application.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/Settings.h"

namespace engine::testing {

class ScopedEnv {
 public:
  // Sets the variable, or unsets it for nullopt; the old value comes back at the end of the scope.
  ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    if (value)
      ::setenv(name_.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_.c_str(), old_->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// A real folder of files for a test, removed with the object; path() is empty when it could not be
// made.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wp-test-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = std::filesystem::canonical(pattern).string();
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  // Writes a file (and the folders above it) below the scratch folder; returns its full path.
  std::string Write(const std::string& name, const std::string& content = "x") const {
    const std::string full = *this / name;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream(full, std::ios::binary) << content;
    return full;
  }
  std::string Folder(const std::string& name) const {
    const std::string full = *this / name;
    std::filesystem::create_directories(full);
    return full;
  }

 private:
  std::string path_;
};

// A fixture with its own folder; data, cache and config folders are sub-folders of it.
class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "wp-io-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = std::filesystem::canonical(pattern).string();
    Application::SetPaths({root + "/data", root + "/cache", root + "/config", root + "/assets"});
    PlayerPrefs::ReloadForTests();
    Settings::ClearOverrides();
  }
  void TearDown() override {
    Application::ResetPaths();
    PlayerPrefs::ReloadForTests();
    Settings::ClearOverrides();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  std::string root;
};

}  // namespace engine::testing
