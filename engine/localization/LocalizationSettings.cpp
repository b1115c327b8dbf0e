#include "engine/localization/LocalizationSettings.h"

#include <map>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/core/World.h"
#include "engine/io/Application.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/localization/SystemLocale.h"

namespace engine {
namespace {

using Table = std::map<std::string, std::string, std::less<>>;

struct State {
  bool loaded = false;
  std::string root;  // <assets>/localization
  std::vector<Locale> locales;
  std::size_t selected = 0;  // index into locales; meaningless while locales is empty
  std::shared_ptr<LocalizationInitOperation> init;
  // "<code>/<table>" -> the table, or nullopt when it is missing or damaged.
  std::map<std::string, std::optional<Table>, std::less<>> tables;
  Event<const Locale&> changed;
};

State& state() {
  static State s;
  return s;
}

std::optional<nlohmann::json> ReadJson(const std::string& path) {
  if (!File::Exists(path)) return std::nullopt;
  const auto text = File::ReadAllText(path);
  if (!text) return std::nullopt;
  auto json = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) {
    Debug::LogWarning("Localisation: " + path + " is not valid JSON");
    return std::nullopt;
  }
  return json;
}

std::vector<Locale> ReadIndex(const std::string& root) {
  const std::string path = Path::Combine(root, "locales.json");
  const auto json = ReadJson(path);
  if (!json || !json->is_object() || !json->contains("locales") || !(*json)["locales"].is_array()) {
    Debug::LogError("Localisation: no locale list in " + path);
    return {};
  }
  std::vector<Locale> locales;
  for (const auto& entry : (*json)["locales"]) {
    Locale locale;
    if (entry.is_object()) {
      // A member that is not a text (a number, an object) counts as missing.
      const auto text = [&entry](const char* name) {
        const auto member = entry.find(name);
        return member != entry.end() && member->is_string() ? member->get<std::string>() : std::string();
      };
      locale.code = text("code");
      locale.nativeName = text("nativeName");
    }
    if (!Path::IsPlainFileName(locale.code) || locale.nativeName.empty()) {
      Debug::LogWarning("Localisation: left out a locale entry without a usable code or name in " + path);
      continue;
    }
    bool repeated = false;
    for (const auto& l : locales) repeated = repeated || l.code == locale.code;
    if (repeated) {
      Debug::LogWarning("Localisation: left out the repeated locale '" + locale.code + "' in " + path);
      continue;
    }
    locales.push_back(std::move(locale));
  }
  if (locales.empty()) Debug::LogError("Localisation: no usable locale in " + path);
  return locales;
}

// The locale a start begins with: the stored choice when it is available, else the one that fits
// the system's language, else the first.
std::size_t SelectAtStart(const std::vector<Locale>& locales) {
  if (locales.empty()) return 0;
  if (PlayerPrefs::HasKey(LocalizationSettings::kSelectedLocaleKey)) {
    const std::string stored = PlayerPrefs::GetString(LocalizationSettings::kSelectedLocaleKey);
    for (std::size_t i = 0; i < locales.size(); ++i) {
      if (locales[i].code == stored) return i;
    }
    Debug::LogWarning("Localisation: the stored locale '" + stored + "' is not available");
  }
  if (const auto system = SystemLocaleName()) {
    if (const auto index = MatchSystemLocale(*system, locales)) {
      Debug::Log("Localisation: following the system's language '" + *system + "': '" + locales[*index].code + "'");
      return *index;
    }
  }
  return 0;
}

State& Loaded() {
  State& s = state();
  if (s.loaded) return s;
  s.loaded = true;
  s.root = Path::Combine(Application::assetsPath(), "localization");
  s.locales = ReadIndex(s.root);
  s.selected = SelectAtStart(s.locales);
  s.init = std::make_shared<LocalizationInitOperation>(s.locales.empty() ? AsyncOperationStatus::Failed
                                                                         : AsyncOperationStatus::Succeeded);
  return s;
}

const Table* FindTable(State& s, const std::string& code, const std::string& table) {
  const std::string id = code + "/" + table;
  auto it = s.tables.find(id);
  if (it == s.tables.end()) {
    std::optional<Table> loaded;
    const std::string path = Path::Combine(s.root, code, table + ".json");
    if (const auto json = ReadJson(path); json && json->is_object()) {
      loaded.emplace();
      for (const auto& [key, value] : json->items()) {
        if (value.is_string())
          loaded->emplace(key, value.get<std::string>());
        else
          Debug::LogWarning("Localisation: entry '" + key + "' of " + path + " is not a text; left out");
      }
    } else if (json) {
      Debug::LogWarning("Localisation: " + path + " is not a table of texts");
    }
    it = s.tables.emplace(id, std::move(loaded)).first;
  }
  return it->second ? &*it->second : nullptr;
}

}  // namespace

std::shared_ptr<const LocalizationInitOperation> LocalizationSettings::InitializationOperation() {
  return Loaded().init;
}

const std::vector<Locale>& LocalizationSettings::availableLocales() { return Loaded().locales; }

std::optional<Locale> LocalizationSettings::GetLocale(const std::string& code) {
  for (const auto& locale : Loaded().locales) {
    if (locale.code == code) return locale;
  }
  return std::nullopt;
}

std::optional<Locale> LocalizationSettings::selectedLocale() {
  State& s = Loaded();
  if (s.locales.empty()) return std::nullopt;
  return s.locales[s.selected];
}

void LocalizationSettings::SetSelectedLocale(const Locale& locale) {
  State& s = Loaded();
  std::optional<std::size_t> index;
  for (std::size_t i = 0; i < s.locales.size() && !index; ++i) {
    if (s.locales[i].code == locale.code) index = i;
  }
  if (!index) {
    Debug::LogWarning("Localisation: the locale '" + locale.code + "' is not available; selection unchanged");
    return;
  }
  if (*index == s.selected) return;
  s.selected = *index;
  PlayerPrefs::SetString(kSelectedLocaleKey, locale.code);
  if (!PlayerPrefs::Save()) {
    Debug::LogWarning("Localisation: the chosen locale could not be stored; it holds for this run only");
  }
  // A copy: a handler may select yet another locale while this one is being announced.
  const Locale selected = s.locales[s.selected];
  s.changed.Invoke(selected);
}

Event<const Locale&>& LocalizationSettings::selectedLocaleChanged() { return Loaded().changed; }

std::optional<std::string> LocalizationSettings::GetLocalizedString(const std::string& table, const std::string& key) {
  State& s = Loaded();
  if (table.empty() || key.empty()) {
    Debug::LogWarning("Localisation: lookup without a table or key ('" + table + "', '" + key + "')");
    return std::nullopt;
  }
  if (s.locales.empty()) {
    Debug::LogWarning("Localisation: no locale to look up '" + table + "/" + key + "' in");
    return std::nullopt;
  }
  const std::string& code = s.locales[s.selected].code;
  if (!Path::IsPlainFileName(table)) {
    Debug::LogWarning("Localisation: '" + table + "' is not a table name");
    return std::nullopt;
  }
  const Table* entries = FindTable(s, code, table);
  if (!entries) {
    Debug::LogWarning("Localisation: no table '" + table + "' for locale '" + code + "'");
    return std::nullopt;
  }
  const auto it = entries->find(key);
  if (it == entries->end()) {
    Debug::LogWarning("Localisation: no entry '" + key + "' in table '" + table + "' for locale '" + code + "'");
    return std::nullopt;
  }
  return it->second;
}

std::shared_ptr<LocalizedStringOperation> LocalizationSettings::GetLocalizedStringAsync(const std::string& table,
                                                                                        const std::string& key) {
  auto op = std::make_shared<LocalizedStringOperation>();
  if (auto text = GetLocalizedString(table, key)) {
    op->status_ = AsyncOperationStatus::Succeeded;
    op->result_ = std::move(*text);
  } else {
    op->status_ = AsyncOperationStatus::Failed;
  }
  // One-shot hook: completes at the start of the next frame (a hook added during this frame's
  // hooks is not run by them). The hook keeps the operation alive until then.
  auto hookId = std::make_shared<int>(0);
  *hookId = World::Get().AddHook(FramePhase::Early, [op, hookId] {
    World::Get().RemoveHook(*hookId);
    op->done_ = true;
    op->completed.Invoke(*op);
  });
  return op;
}

void LocalizationSettings::ReloadForTests() { state() = State{}; }

std::shared_ptr<LocalizedStringOperation> LocalizedString::GetLocalizedStringAsync() const {
  return LocalizationSettings::GetLocalizedStringAsync(table, key);
}

std::optional<std::string> LocalizedString::GetLocalizedString() const {
  return LocalizationSettings::GetLocalizedString(table, key);
}

}  // namespace engine
