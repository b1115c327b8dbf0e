#include "screens/learning/EmptyDataHider.h"

#include "content/data/DataManager.h"

namespace wp {

void EmptyDataHider::Start() {
  DataManager* data = DataManager::Instance();
  if (!data) return;
  if (data->IsReady()) {
    HideIfEmpty();
  } else {
    data->AddReadyListener(this, &EmptyDataHider::HideIfEmpty);
  }
}

void EmptyDataHider::HideIfEmpty() {
  DataManager* data = DataManager::Instance();
  if (!data) return;
  data->RemoveReadyListener(this, &EmptyDataHider::HideIfEmpty);
  const ItemGroupMap* groups = data->GetItemGroups();
  if (groups && !groups->empty()) return;
  if (engine::GameObject* a = targetA.Get()) a->SetActive(false);
  if (engine::GameObject* b = targetB.Get()) b->SetActive(false);
}

}  // namespace wp
