#include "engine/io/Application.h"

#include <pwd.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>

#include "engine/io/Files.h"
#include "engine/io/Log.h"

#ifndef WP_DEFAULT_ASSETS_DIR
#define WP_DEFAULT_ASSETS_DIR "assets"
#endif

namespace engine {
namespace {

struct PathState {
  std::mutex mutex;
  ApplicationPaths code;          // SetPaths
  ApplicationPaths commandLine;   // ParseCommandLine
  std::set<std::string> ensured;  // folders created (or reported) already
};

PathState& State() {
  static PathState state;
  return state;
}

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string HomeFolder() {
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  Debug::LogError("Application: no home folder; using /tmp");
  return "/tmp";
}

// An XDG base folder: the variable when it holds an absolute path, else the home-relative default.
std::string XdgFolder(const char* variable, const char* homeRelative) {
  const std::string value = Env(variable);
  const std::string base = Path::IsPathRooted(value) ? value : Path::Combine(HomeFolder(), homeRelative);
  return Path::Combine(base, "wordpacks");
}

std::string Pick(const std::string ApplicationPaths::*member, const char* variable) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (!(s.code.*member).empty()) return s.code.*member;
  if (!(s.commandLine.*member).empty()) return s.commandLine.*member;
  return Path::GetFullPath(Env(variable));
}

// Creates the folder the first time it is asked for; a failure is reported once per folder.
std::string Ensure(std::string folder) {
  auto& s = State();
  {
    std::lock_guard lock(s.mutex);
    if (!s.ensured.insert(folder).second) return folder;
  }
  if (!Directory::CreateDirectory(folder)) Debug::LogError("Application: cannot create the folder '" + folder + "'");
  return folder;
}

// The assets of an installed program: <prefix>/share/wordpacks beside <prefix>/bin/<program>,
// when it holds the localisation tables; empty otherwise (a program run from its build tree).
std::string InstalledAssetsFolder() {
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const std::filesystem::path folder = program.parent_path().parent_path() / "share" / "wordpacks";
  return std::filesystem::is_directory(folder / "localization", ec) ? folder.string() : std::string();
}

}  // namespace

std::string Application::persistentDataPath() {
  std::string folder = Pick(&ApplicationPaths::dataDir, "WORDPACKS_DATA_DIR");
  return Ensure(folder.empty() ? XdgFolder("XDG_DATA_HOME", ".local/share") : folder);
}

std::string Application::temporaryCachePath() {
  std::string folder = Pick(&ApplicationPaths::cacheDir, "WORDPACKS_CACHE_DIR");
  return Ensure(folder.empty() ? XdgFolder("XDG_CACHE_HOME", ".cache") : folder);
}

std::string Application::configPath() {
  std::string folder = Pick(&ApplicationPaths::configDir, "WORDPACKS_CONFIG_DIR");
  return Ensure(folder.empty() ? XdgFolder("XDG_CONFIG_HOME", ".config") : folder);
}

std::string Application::preferencesPath() {
  const bool dataChosen = !Pick(&ApplicationPaths::dataDir, "WORDPACKS_DATA_DIR").empty();
  const bool configChosen = !Pick(&ApplicationPaths::configDir, "WORDPACKS_CONFIG_DIR").empty();
  return dataChosen && !configChosen ? persistentDataPath() : configPath();
}

std::string Application::streamingAssetsPath() {
  std::string folder = Pick(&ApplicationPaths::assetsDir, "WORDPACKS_ASSETS_DIR");
  if (!folder.empty()) return folder;
  // Looked up once: the program does not move while it runs.
  static const std::string installed = InstalledAssetsFolder();
  return installed.empty() ? Path::GetFullPath(WP_DEFAULT_ASSETS_DIR) : installed;
}

std::vector<std::string> Application::ParseCommandLine(int argc, const char* const* argv) {
  static const std::pair<const char*, std::string ApplicationPaths::*> kOptions[] = {
      {"--data-dir", &ApplicationPaths::dataDir},
      {"--cache-dir", &ApplicationPaths::cacheDir},
      {"--config-dir", &ApplicationPaths::configDir},
      {"--assets-dir", &ApplicationPaths::assetsDir},
  };
  ApplicationPaths found;
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i] ? argv[i] : "";
    bool consumed = false;
    for (const auto& [option, member] : kOptions) {
      const std::string name = option;
      if (arg == name) {
        consumed = true;
        if (i + 1 < argc && argv[i + 1])
          found.*member = Path::GetFullPath(argv[++i]);
        else
          Debug::LogWarning("Application: the option " + name + " needs a folder");
      } else if (arg.rfind(name + "=", 0) == 0) {
        consumed = true;
        const std::string value = arg.substr(name.size() + 1);
        if (value.empty())
          Debug::LogWarning("Application: the option " + name + " needs a folder");
        else
          found.*member = Path::GetFullPath(value);
      }
    }
    if (!consumed) rest.push_back(arg);
  }
  auto& s = State();
  std::lock_guard lock(s.mutex);
  for (const auto& [option, member] : kOptions) {
    if (!(found.*member).empty()) s.commandLine.*member = found.*member;
  }
  return rest;
}

void Application::SetPaths(const ApplicationPaths& paths) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.code.dataDir = Path::GetFullPath(paths.dataDir);
  s.code.cacheDir = Path::GetFullPath(paths.cacheDir);
  s.code.configDir = Path::GetFullPath(paths.configDir);
  s.code.assetsDir = Path::GetFullPath(paths.assetsDir);
  s.ensured.clear();
}

void Application::ResetPaths() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.code = {};
  s.commandLine = {};
  s.ensured.clear();
}

void Application::SetAllocatorPolicy() {
#if defined(__GLIBC__)
  (void)mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace engine
