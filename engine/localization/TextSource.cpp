#include "engine/localization/TextSource.h"

#include <map>
#include <memory>
#include <utility>

#include "engine/localization/LocalizationSettings.h"
#include "engine/localization/TextKeyLabel.h"

namespace engine {
namespace {

// The localisation tables in the selected locale. Answers arrive on a later frame; a label follows
// the locale whatever its reference, so that one set later is followed too.
class LocalizationTextSource final : public TextSource {
 public:
  std::optional<ListenerId> Follow(TextKeyLabel& label) override {
    return LocalizationSettings::selectedLocaleChanged().AddListener(&label,
                                                                     [&label](const Locale&) { label.Refresh(); });
  }
  void Unfollow(ListenerId id) override { LocalizationSettings::selectedLocaleChanged().RemoveListener(id); }
  void Lookup(const Object* owner, const std::string& table, const std::string& key,
              std::function<void(const std::string&)> answer) override {
    if (table.empty() || key.empty()) return;
    auto op = LocalizationSettings::GetLocalizedStringAsync(table, key);
    // The operation holds the handler and is itself held until it is done.
    op->completed.AddListener(owner, [answer = std::move(answer)](const LocalizedStringOperation& done) {
      if (done.status() == AsyncOperationStatus::Succeeded) answer(done.result());
    });
  }
};

std::map<std::string, TextSource*, std::less<>>& Registry() {
  static LocalizationTextSource localization;
  static std::map<std::string, TextSource*, std::less<>> sources{{TextSources::kLocalization, &localization}};
  return sources;
}

}  // namespace

void TextSources::Register(const std::string& name, TextSource* source) { Registry()[name] = source; }

void TextSources::Unregister(const std::string& name, const TextSource* source) {
  auto& sources = Registry();
  if (auto it = sources.find(name); it != sources.end() && it->second == source) sources.erase(it);
}

TextSource* TextSources::Find(const std::string& name) {
  const auto& sources = Registry();
  auto it = sources.find(name);
  return it != sources.end() ? it->second : nullptr;
}

}  // namespace engine
