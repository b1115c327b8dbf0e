#pragma once
// Key-value preferences kept between runs: integer, float and text values in one JSON file,
// Application::preferencesPath()/prefs.json. The file is read on first use; changes stay in memory until
// Save, which replaces the file atomically. A damaged file is logged as a warning and read as
// empty; the next Save replaces it. A stored number reads back as the value written or, when this
// store cannot hold it exactly (an integer outside int's range, a float outside float's), is
// ignored with a warning naming its key. When preferencesPath() changes (tests), the next call reads the new
// folder's file and unsaved changes are dropped. Main thread only.

#include <string>

namespace engine {

class PlayerPrefs {
 public:
  static bool HasKey(const std::string& key);

  // A key that is missing or holds another type gives the default.
  static int GetInt(const std::string& key, int defaultValue = 0);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");

  // Replaces the key's value, whatever its type was. A float that is infinite or not a number has
  // no JSON form: it is refused with a warning and the key keeps its value.
  static void SetInt(const std::string& key, int value);
  static void SetFloat(const std::string& key, float value);
  static void SetString(const std::string& key, const std::string& value);

  static void DeleteKey(const std::string& key);
  static void DeleteAll();

  // Writes every key to the file (temporary file in the same folder, flushed, renamed over it).
  // False when the file could not be written (logged as an error); the values stay in memory.
  [[nodiscard]] static bool Save();

  // Drops the values in memory, as a restart does: the next call reads the file again.
  static void ReloadForTests();
};

}  // namespace engine
