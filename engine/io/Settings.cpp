#include "engine/io/Settings.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>

#include "engine/io/Application.h"
#include "engine/io/Files.h"
#include "engine/io/JsonSupport.h"
#include "engine/io/Log.h"

namespace engine {
namespace {

struct SettingsState {
  std::mutex mutex;
  std::map<std::string, std::string> overrides;
  bool fileLoaded = false;
  std::string filePath;
  nlohmann::json file = nlohmann::json::object();
};

SettingsState& State() {
  static SettingsState state;
  return state;
}

std::string SettingsFilePath() {
  const char* fromEnv = std::getenv("WORDPACKS_SETTINGS");
  if (fromEnv && *fromEnv) return Path::GetFullPath(fromEnv);
  return Path::Combine(Application::configPath(), "settings.json");
}

nlohmann::json ReadFile(const std::string& path) {
  if (!File::Exists(path)) return nlohmann::json::object();
  const auto text = File::ReadAllText(path);
  auto json = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json(nlohmann::json::value_t::discarded);
  if (!json.is_object()) {
    Debug::LogWarning("Settings: the settings file '" + path + "' is not a JSON object; it is ignored");
    return nlohmann::json::object();
  }
  return json;
}

// One source's value as text: strings as they are, numbers and booleans in their JSON form.
std::optional<std::string> FromFile(const std::string& name) {
  auto& s = State();
  const std::string path = SettingsFilePath();
  std::lock_guard lock(s.mutex);
  if (!s.fileLoaded || path != s.filePath) {
    s.file = ReadFile(path);
    s.filePath = path;
    s.fileLoaded = true;
  }
  const auto it = s.file.find(name);
  if (it == s.file.end() || it->is_null()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number() || it->is_boolean()) return it->dump();
  Debug::LogWarning("Settings: the file's value of " + name + " is neither a text nor a number; it is ignored");
  return std::nullopt;
}

std::optional<std::string> FromOverride(const std::string& name) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  const auto it = s.overrides.find(name);
  if (it == s.overrides.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> FromEnvironment(const std::string& name) {
  const char* value = std::getenv(Settings::EnvironmentName(name).c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

template <class T>
std::optional<T> Convert(const std::string& text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(value)) return std::nullopt;
  }
  return value;
}

// The first source, in order of precedence, whose value converts.
template <class T>
T Lookup(const std::string& name, const T& defaultValue) {
  using Source = std::optional<std::string> (*)(const std::string&);
  static constexpr std::pair<Source, const char*> kSources[] = {
      {&FromOverride, "test override"}, {&FromEnvironment, "environment"}, {&FromFile, "settings file"}};
  for (const auto& [source, sourceName] : kSources) {
    const auto text = source(name);
    if (!text) continue;
    if constexpr (std::is_same_v<T, std::string>) {
      return *text;
    } else {
      if (auto value = Convert<T>(*text)) return *value;
      Debug::LogWarning("Settings: the " + std::string(sourceName) + " value of " + name +
                        " is not a number; it is ignored");
    }
  }
  return defaultValue;
}

}  // namespace

std::string Settings::GetString(const std::string& name, const std::string& defaultValue) {
  return Lookup<std::string>(name, defaultValue);
}
int Settings::GetInt(const std::string& name, int defaultValue) { return Lookup<int>(name, defaultValue); }
float Settings::GetFloat(const std::string& name, float defaultValue) { return Lookup<float>(name, defaultValue); }

std::optional<std::string> Settings::GetSecret(const std::string& name) {
  for (auto source : {&FromOverride, &FromEnvironment, &FromFile}) {
    if (auto text = source(name)) return text;
  }
  return std::nullopt;
}

std::string Settings::EnvironmentName(const std::string& name) {
  std::string out = "WORDPACKS_";
  for (const char c : name) {
    if (c >= 'a' && c <= 'z')
      out += static_cast<char>(c - 'a' + 'A');
    else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
      out += c;
    else
      out += '_';
  }
  return out;
}

void Settings::SetForTests(const std::string& name, const std::string& value) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.overrides[name] = value;
}

void Settings::ClearOverrides() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.overrides.clear();
  s.fileLoaded = false;
  s.file = nlohmann::json::object();
}

}  // namespace engine
