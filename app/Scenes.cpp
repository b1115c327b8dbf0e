#include "app/Scenes.h"

#include <string>

#include "content/root/RootBuilder.h"
#include "content/root/SceneNames.h"
#include "engine/core/SceneManager.h"

#include "samples/SampleScenes.h"

namespace app {

void BuildBootScene() {
  wp::PersistentRoot* root = wp::BuildPersistentRoot();
  if (root != nullptr) {
    root->GoToStartScene();
  }
}

void RegisterScenes() {
  engine::SceneManager::Register(std::string(wp::kBootSceneName), BuildBootScene);
  engine::SceneManager::Register(std::string(wp::kStartSceneName), BuildStartScene);
  engine::SceneManager::Register(std::string(wp::kPackSceneName), BuildPackScene);
  // After the application's own scenes, whose build indices stay as they are.
  wp::RegisterSampleScenes();
}

}  // namespace app
