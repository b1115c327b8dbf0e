// The localisation index and a string table as an assets folder may hold them (damaged, hostile):
// entries that cannot be used are left out; reading never throws, every locale kept has a plain
// file name for its code and a name, and every text looked up is one the table holds as a text.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/io/Application.h"
#include "engine/io/Files.h"
#include "engine/localization/LocalizationSettings.h"
#include "tests/fuzz/FuzzSupport.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::QuietLog();
  // Every folder of the application in a scratch folder of the process, the assets' too: the
  // target rewrites the localisation folder for each input.
  static const fuzzing::ProcessFolder scratch("wordpacks-fuzz-localization");
  static const bool paths = [] {
    const std::string root = scratch.path().string();
    engine::Application::SetPaths({root + "/data", root + "/cache", root + "/config", root + "/assets"});
    return true;
  }();
  (void)paths;
  const fs::path localization = fs::path(engine::Application::assetsPath()) / "localization";
  fuzzing::Require(localization.string().starts_with(scratch.path().string()), "the assets are the scratch folder's");
  fs::remove_all(localization);
  fs::create_directories(localization / "en");
  // The same bytes as the index and as a table of the locale the index is most likely to name.
  fuzzing::WriteBytes(localization / "locales.json", data, size);
  fuzzing::WriteBytes(localization / "en" / "PackManager.json", data, size);

  engine::LocalizationSettings::ReloadForTests();
  for (const auto& locale : engine::LocalizationSettings::availableLocales()) {
    fuzzing::Require(engine::Path::IsPlainFileName(locale.code) && !locale.nativeName.empty(),
                     "a locale kept has a plain code and a name");
    (void)engine::LocalizationSettings::GetLocale(locale.code);
  }
  if (const auto selected = engine::LocalizationSettings::selectedLocale()) {
    engine::LocalizationSettings::SetSelectedLocale(*selected);
  }
  const auto json = nlohmann::json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
  if (json.is_object()) {
    for (const auto& [key, value] : json.items()) {
      const auto text = engine::LocalizationSettings::GetLocalizedString("PackManager", key);
      if (text) fuzzing::Require(value.is_string() && *text == value.get<std::string>(), "a text is the table's own");
    }
  }
  engine::LocalizationSettings::ReloadForTests();
  return 0;
}
