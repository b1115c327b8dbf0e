#pragma once
// The application's folders. Each comes, in this order of precedence, from SetPaths (tests), the
// command line (ParseCommandLine), the environment (WORDPACKS_DATA_DIR, WORDPACKS_CACHE_DIR,
// WORDPACKS_CONFIG_DIR, WORDPACKS_ASSETS_DIR) and the default: the XDG data, cache and configuration
// homes with a `wordpacks` folder; for the assets, <prefix>/share/wordpacks of an installed program
// (<prefix>/bin/wordpacks), else the source tree's assets folder the program was built from.
// Relative overrides are made absolute against the working directory when they are given.
//
// The data, cache and configuration folders are created on first use; a failure is logged once and
// the path is still returned, so the caller's own file operation reports the failure.
// Main thread only (the accessors are cheap and may be called every frame).

#include <string>
#include <vector>

namespace engine {

// Folders set from code; an empty member keeps that folder as it would be otherwise.
struct ApplicationPaths {
  std::string dataDir;
  std::string cacheDir;
  std::string configDir;
  std::string assetsDir;
};

class Application {
 public:
  // The user's persistent data: installed packs, user-data trees, the log file.
  static std::string persistentDataPath();
  // Scratch files that may be deleted between runs.
  static std::string temporaryCachePath();
  // Read-only built-in content shipped with the program (never created).
  static std::string streamingAssetsPath();
  static std::string assetsPath() { return streamingAssetsPath(); }
  // The settings file (settings.json) and, by default, the preferences.
  static std::string configPath();
  // The folder of the preferences (prefs.json), which hold the list of the packs installed in the
  // data folder: the configuration folder, unless a data folder was chosen (option, environment or
  // SetPaths) without a configuration folder; then the chosen data folder, so that each data
  // folder keeps its own list.
  static std::string preferencesPath();

  // Takes --data-dir, --cache-dir, --config-dir and --assets-dir (each as "--opt value" or
  // "--opt=value") and returns the other arguments in their order, without argv[0]. An option
  // without its value is logged and dropped.
  static std::vector<std::string> ParseCommandLine(int argc, const char* const* argv);

  static void SetPaths(const ApplicationPaths& paths);
  // Forgets SetPaths and the command line, so the environment and the defaults apply again.
  static void ResetPaths();

  // The process's allocator policy; call once at start-up, before any thread is started. Blocks of
  // 128 KiB and more get mappings of their own, so that the large buffers a pack's load frees go
  // back to the system at once: the C library otherwise raises that limit as such blocks are freed
  // and carves later ones from its heaps, where what they leave free stays resident (about 40 MB
  // after opening a pack of a million words). Nothing where the C library has no such setting.
  static void SetAllocatorPolicy();
};

}  // namespace engine
