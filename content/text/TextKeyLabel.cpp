#include "content/text/TextKeyLabel.h"

#include "content/data/DataManager.h"
#include "engine/io/Log.h"
#include "engine/text/Casing.h"

namespace wp {
namespace {

DataManager* LiveDataManager() {
  DataManager* data = DataManager::Instance();
  return data != nullptr && !data->destroyPending() ? data : nullptr;
}

}  // namespace

void TextKeyLabel::Awake() { label = gameObject()->GetComponent<engine::TextLabel>(); }

void TextKeyLabel::OnEnable() {
  if (key.empty()) {
    engine::Debug::LogWarning("A text-key label has no key: " + gameObject()->name());
    return;
  }
  DataManager* data = LiveDataManager();
  if (data == nullptr) {
    engine::Debug::LogError("A text-key label found no data manager: " + gameObject()->name());
    return;
  }
  if (data->IsReady()) Refresh();
  data->AddReadyListener(this, &TextKeyLabel::Refresh);
  registered_ = true;
}

void TextKeyLabel::OnDisable() {
  if (!registered_) return;
  registered_ = false;
  if (DataManager* data = LiveDataManager()) data->RemoveReadyListener(this, &TextKeyLabel::Refresh);
}

void TextKeyLabel::Refresh() {
  DataManager* data = DataManager::Instance();
  engine::TextLabel* target = label.Get();
  if (data == nullptr || target == nullptr) return;
  std::string text = data->GetText(key);
  if (capitalizeFirst) text = engine::intl::CapitalizeFirst(text);
  target->text = text;
  if (addSuffix) target->text += suffix;
}

TextKeyLabel* ShowPackText(engine::GameObject* object, const char* key) {
  engine::TextLabel* text = object ? object->GetComponentInChildren<engine::TextLabel>(true) : nullptr;
  if (text == nullptr) {
    engine::Debug::LogWarning(std::string("No label to show the pack text ") + key);
    return nullptr;
  }
  text->text.clear();
  auto* label = text->gameObject()->AddComponent<TextKeyLabel>();
  label->key = key;
  label->label = text;
  return label;
}

}  // namespace wp
