#include "engine/io/PlayerPrefs.h"

#include <limits>
#include <map>
#include <mutex>
#include <variant>

#include "engine/io/Application.h"
#include "engine/io/Files.h"
#include "engine/io/JsonSupport.h"
#include "engine/io/Log.h"

namespace engine {
namespace {

using Value = std::variant<int, float, std::string>;

struct PrefsState {
  std::recursive_mutex mutex;
  bool loaded = false;
  std::string filePath;
  std::map<std::string, Value> values;
};

PrefsState& State() {
  static PrefsState state;
  return state;
}

std::map<std::string, Value> ReadFile(const std::string& path) {
  std::map<std::string, Value> values;
  if (!File::Exists(path)) return values;
  const auto text = File::ReadAllText(path);
  const auto json = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json(nlohmann::json::value_t::discarded);
  if (!json.is_object()) {
    Debug::LogWarning("PlayerPrefs: the preferences file '" + path + "' is damaged; it is read as empty");
    return values;
  }
  for (const auto& [key, value] : json.items()) {
    if (value.is_number_integer()) {
      const auto v = value.get<std::int64_t>();
      if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
        values[key] = static_cast<int>(v);
      }
    } else if (value.is_number_float()) {
      values[key] = static_cast<float>(value.get<double>());
    } else if (value.is_string()) {
      values[key] = value.get<std::string>();
    }
  }
  return values;
}

// The values of the current preferences file, read on first use. Call with the mutex held.
std::map<std::string, Value>& Values() {
  auto& s = State();
  const std::string path = Path::Combine(Application::preferencesPath(), "prefs.json");
  if (!s.loaded || path != s.filePath) {
    s.values = ReadFile(path);
    s.filePath = path;
    s.loaded = true;
  }
  return s.values;
}

template <class T>
T Get(const std::string& key, const T& defaultValue) {
  std::lock_guard lock(State().mutex);
  auto& values = Values();
  const auto it = values.find(key);
  if (it == values.end()) return defaultValue;
  const T* value = std::get_if<T>(&it->second);
  return value ? *value : defaultValue;
}

void Put(const std::string& key, Value value) {
  std::lock_guard lock(State().mutex);
  Values()[key] = std::move(value);
}

}  // namespace

bool PlayerPrefs::HasKey(const std::string& key) {
  std::lock_guard lock(State().mutex);
  return Values().count(key) != 0;
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) { return Get(key, defaultValue); }
float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) { return Get(key, defaultValue); }
std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
  return Get(key, defaultValue);
}

void PlayerPrefs::SetInt(const std::string& key, int value) { Put(key, value); }
void PlayerPrefs::SetFloat(const std::string& key, float value) { Put(key, value); }
void PlayerPrefs::SetString(const std::string& key, const std::string& value) { Put(key, value); }

void PlayerPrefs::DeleteKey(const std::string& key) {
  std::lock_guard lock(State().mutex);
  Values().erase(key);
}

void PlayerPrefs::DeleteAll() {
  std::lock_guard lock(State().mutex);
  Values().clear();
}

bool PlayerPrefs::Save() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  for (const auto& [key, value] : Values()) {
    if (auto i = std::get_if<int>(&value)) json[key] = *i;
    else if (auto f = std::get_if<float>(&value)) json[key] = json_support::FloatValue(*f);
    else json[key] = std::get<std::string>(value);
  }
  if (File::WriteAllTextAtomic(s.filePath, json_support::Dump(json, 2) + "\n")) return true;
  Debug::LogError("PlayerPrefs: the preferences could not be saved to '" + s.filePath + "'");
  return false;
}

void PlayerPrefs::ReloadForTests() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.loaded = false;
  s.values.clear();
}

}  // namespace engine
