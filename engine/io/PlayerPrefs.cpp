#include "engine/io/PlayerPrefs.h"

#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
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

// The value as this store holds it, or nullopt when it would not read back as the number written:
// integers outside int's range (stored unsigned or signed), floats outside float's finite range or
// that would round to zero, and every JSON value that is neither a number nor a text.
std::optional<Value> StoredValue(const nlohmann::json& value) {
  constexpr auto kIntMin = std::numeric_limits<int>::min();
  constexpr auto kIntMax = std::numeric_limits<int>::max();
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v <= static_cast<std::uint64_t>(kIntMax)) return Value(static_cast<int>(v));
  } else if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    if (v >= kIntMin && v <= kIntMax) return Value(static_cast<int>(v));
  } else if (value.is_number_float()) {
    const auto v = value.get<double>();
    // Below this a double rounds to a finite float (the largest float plus half its last step);
    // the largest float's shortest decimal form lies just above the largest float itself.
    constexpr double kFloatOverflow = 0x1.ffffffp+127;
    if (std::isfinite(v) && std::fabs(v) < kFloatOverflow) {
      const auto f = static_cast<float>(v);
      if (f != 0.0f || v == 0.0) return Value(f);
    }
  } else if (value.is_string()) {
    return Value(value.get<std::string>());
  }
  return std::nullopt;
}

std::map<std::string, Value> ReadFile(const std::string& path) {
  std::map<std::string, Value> values;
  if (!File::Exists(path)) return values;
  const auto text = File::ReadAllText(path);
  const auto json =
      text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json(nlohmann::json::value_t::discarded);
  if (!json.is_object()) {
    Debug::LogWarning("PlayerPrefs: the preferences file '" + path + "' is damaged; it is read as empty");
    return values;
  }
  for (const auto& [key, value] : json.items()) {
    if (auto stored = StoredValue(value)) {
      values[key] = std::move(*stored);
    } else {
      Debug::LogWarning("PlayerPrefs: '" + key + "' in '" + path +
                        "' is not an integer, float or text that reads back unchanged; it is ignored");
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
void PlayerPrefs::SetFloat(const std::string& key, float value) {
  if (!std::isfinite(value)) {
    Debug::LogWarning("PlayerPrefs: '" + key + "' cannot hold an infinite or undefined float; it keeps its value");
    return;
  }
  Put(key, value);
}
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
    if (auto i = std::get_if<int>(&value))
      json[key] = *i;
    else if (auto f = std::get_if<float>(&value))
      json[key] = json_support::FloatValue(*f);
    else
      json[key] = std::get<std::string>(value);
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
