#include "content/text/PackTextSource.h"

#include <string>
#include <utility>

#include "content/data/DataManager.h"
#include "engine/io/Log.h"

namespace wp {
namespace {

DataManager* LiveDataManager() {
  DataManager* data = DataManager::Instance();
  return data != nullptr && !data->destroyPending() ? data : nullptr;
}

class PackTextSource final : public engine::TextSource {
 public:
  std::optional<engine::ListenerId> Follow(engine::TextKeyLabel& label) override {
    if (label.key.empty()) {
      engine::Debug::LogWarning("A text-key label has no key: " + label.gameObject()->name());
      return std::nullopt;
    }
    DataManager* data = LiveDataManager();
    if (data == nullptr) {
      engine::Debug::LogError("A text-key label found no data manager: " + label.gameObject()->name());
      return std::nullopt;
    }
    return data->AddReadyListener(&label, [&label] { label.Refresh(); });
  }

  void Unfollow(engine::ListenerId id) override {
    if (DataManager* data = LiveDataManager()) data->RemoveReadyListener(id);
  }

  bool IsReady() const override {
    DataManager* data = LiveDataManager();
    return data != nullptr && data->IsReady();
  }

  // Answers at once: the stored text, or the key itself when the pack has none.
  void Lookup(const engine::Object*, const std::string&, const std::string& key,
              std::function<void(const std::string&)> answer) override {
    if (DataManager* data = DataManager::Instance()) answer(data->GetText(key));
  }
};

}  // namespace

void RegisterPackTexts() {
  static PackTextSource source;
  engine::TextSources::Register(engine::TextSources::kApplication, &source);
}

engine::TextKeyLabel* ShowPackText(engine::GameObject* object, const char* key) {
  engine::TextLabel* text = object ? object->GetComponentInChildren<engine::TextLabel>(true) : nullptr;
  if (text == nullptr) {
    engine::Debug::LogWarning(std::string("No label to show the pack text ") + key);
    return nullptr;
  }
  text->text.clear();
  engine::BuildScope scope;  // the label wakes with its key set
  auto* label = text->gameObject()->AddComponent<engine::TextKeyLabel>();
  label->key = key;
  label->label = text;
  return label;
}

}  // namespace wp
