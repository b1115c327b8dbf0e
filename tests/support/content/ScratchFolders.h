#pragma once
// A throw-away folder tree for tests and benchmarks that run the application's code against real
// files. While it lives, the application's persistent data, temporary cache and configuration
// folders are sub-folders of it (the built-in assets stay where they are); the preferences and
// setting overrides are read afresh. Destroying it restores the default folders and removes the
// tree. One at a time per process.

#include <string>

namespace wp::testdata {

class ScratchFolders {
 public:
  ScratchFolders();
  ~ScratchFolders();
  ScratchFolders(const ScratchFolders&) = delete;
  ScratchFolders& operator=(const ScratchFolders&) = delete;

  // The whole tree, and the folder that Application::persistentDataPath() now answers.
  const std::string& root() const { return root_; }
  const std::string& dataPath() const { return data_; }

 private:
  std::string root_;
  std::string data_;
};

}  // namespace wp::testdata
