#include "screens/learning/HoverLabel.h"

#include "content/data/DataManager.h"
#include "engine/ui/Text.h"

namespace wp {

void HoverLabel::ShowLabel() {
  DataManager* data = DataManager::Instance();
  if (!data || !data->IsReady()) return;
  if (engine::GameObject* existing = labelInstance.Get()) {
    existing->SetActive(true);
    return;
  }
  const engine::Vector3 at = gameObject()->position() + engine::Vector3{0.0f, kLift, 0.0f};
  engine::GameObject* label = engine::Instantiate(labelPrefab, at, engine::Quaternion::identity(), gameObject());
  if (!label) return;
  labelInstance = label;
  if (auto* text = label->GetComponentInChildren<engine::TextLabel>(true)) text->text = data->GetText(textKey);
}

void HoverLabel::HideLabel() {
  if (engine::GameObject* label = labelInstance.Get()) label->SetActive(false);
}

}  // namespace wp
