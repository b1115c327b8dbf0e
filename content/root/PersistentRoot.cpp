#include "content/root/PersistentRoot.h"

#include <string>

#include "content/root/SceneNames.h"
#include "engine/core/SceneManager.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"

namespace wp {

namespace {

engine::Ref<PersistentRoot>& InstanceRef() {
  static engine::Ref<PersistentRoot> instance;
  return instance;
}

}  // namespace

PersistentRoot* PersistentRoot::Instance() { return InstanceRef().Get(); }

void PersistentRoot::InitSingleton() {
  if (InstanceRef().IsAlive() && InstanceRef().Get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  InstanceRef() = this;
  engine::DontDestroyOnLoad(gameObject());
}

void PersistentRoot::GoToStartScene() {
  engine::Debug::Log("Persistent data path: " + engine::Application::persistentDataPath());
  engine::SceneManager::LoadScene(kStartSceneName);
}

void SceneLoader::LoadScene(int buildIndex) { engine::SceneManager::LoadScene(buildIndex); }

}  // namespace wp
