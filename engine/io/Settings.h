#pragma once
// Named configuration values ("ContentApiClient.baseAddress"). Each getter takes the built-in
// default; a value found elsewhere wins, in this order:
//   1. SetForTests
//   2. the environment: WORDPACKS_ + the name upper-cased, every other character than a letter or a
//      digit turned into '_' (WORDPACKS_CONTENTAPICLIENT_BASEADDRESS)
//   3. the settings file: a JSON object of names and values, at $WORDPACKS_SETTINGS or else
//      Application::configPath()/settings.json; read on first use and again when that path changes
//   4. the default.
// A value that does not convert to the asked type (an int setting of "abc") is logged as a warning
// by name and the next source applies. Values are never logged: secrets are settings too.
// Main thread only.

#include <optional>
#include <string>

namespace engine {

class Settings {
 public:
  static std::string GetString(const std::string& name, const std::string& defaultValue);
  static int GetInt(const std::string& name, int defaultValue);
  static float GetFloat(const std::string& name, float defaultValue);
  // A setting with no built-in value (a credential, a pass phrase): nullopt when nothing sets it.
  static std::optional<std::string> GetSecret(const std::string& name);

  // The environment variable that overrides the setting.
  static std::string EnvironmentName(const std::string& name);

  // Overrides that win over every other source, until ClearOverrides.
  static void SetForTests(const std::string& name, const std::string& value);
  // Drops the test overrides and the settings file read so far (the next getter reads it again).
  static void ClearOverrides();
};

}  // namespace engine
