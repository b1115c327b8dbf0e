// The preferences and settings files as a user's disk may hold them. The preferences read what
// they can hold and refuse the rest; a save and a reload give back the very values read (floats to
// the bit). The settings convert or refuse each value, never give a float that is not finite, and
// read the same values every time.

#include <nlohmann/json.hpp>

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/Application.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/Settings.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/content/ScratchFolders.h"

namespace {

struct PrefsValue {
  bool present = false;
  int integer = 0;
  std::uint32_t floatBits = 0;
  std::string text;
  bool operator==(const PrefsValue&) const = default;
};

PrefsValue ReadPrefs(const std::string& key) {
  using engine::PlayerPrefs;
  return {PlayerPrefs::HasKey(key), PlayerPrefs::GetInt(key, -12345),
          std::bit_cast<std::uint32_t>(PlayerPrefs::GetFloat(key, -0.5f)), PlayerPrefs::GetString(key, "\x01none")};
}

struct SettingValue {
  std::string text;
  int integer = 0;
  std::uint32_t floatBits = 0;
  std::optional<std::string> secret;
  bool operator==(const SettingValue&) const = default;
};

SettingValue ReadSetting(const std::string& name) {
  using engine::Settings;
  const float number = Settings::GetFloat(name, 0.25f);
  fuzzing::Require(std::isfinite(number), "a float setting is finite");
  return {Settings::GetString(name, "\x01none"), Settings::GetInt(name, -12345), std::bit_cast<std::uint32_t>(number),
          Settings::GetSecret(name)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::QuietLog();
  static const wp::testdata::ScratchFolders folders;
  const std::string config = engine::Application::configPath();
  const std::string prefsFile = config + "/prefs.json";

  // The keys the file names, as the same JSON reader sees them (other keys are simply absent).
  std::vector<std::string> keys;
  const auto json = nlohmann::json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
  if (json.is_object()) {
    for (const auto& item : json.items()) keys.push_back(item.key());
  }

  fuzzing::WriteBytes(prefsFile, data, size);
  engine::PlayerPrefs::ReloadForTests();
  std::vector<PrefsValue> read;
  for (const auto& key : keys) read.push_back(ReadPrefs(key));
  fuzzing::Require(engine::PlayerPrefs::Save(), "the preferences save");
  engine::PlayerPrefs::ReloadForTests();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    fuzzing::Require(ReadPrefs(keys[i]) == read[i], "a saved and reloaded preference has the value read");
  }

  fuzzing::WriteBytes(config + "/settings.json", data, size);
  engine::Settings::ClearOverrides();
  for (const auto& key : keys) {
    const SettingValue first = ReadSetting(key);
    fuzzing::Require(ReadSetting(key) == first, "a setting reads the same every time");
  }
  return 0;
}
