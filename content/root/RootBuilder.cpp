#include "content/root/RootBuilder.h"

#include "content/data/DataManager.h"
#include "content/data/PackPaths.h"
#include "content/input/KeyboardLetterInput.h"
#include "engine/dbkit/DbManager.h"

namespace wp {

PersistentRoot* BuildPersistentRoot() {
  engine::BuildScope scope;
  engine::GameObject* object = engine::GameObject::Create("PersistentRoot");
  // The root comes first: a duplicate marks its object for destruction before the services wake.
  auto* root = object->AddComponent<PersistentRoot>();
  object->AddComponent<engine::DbManager>();
  object->AddComponent<DataManager>();
  object->AddComponent<PackPaths>();
  object->AddComponent<KeyboardLetterInput>();
  return root;
}

}  // namespace wp
