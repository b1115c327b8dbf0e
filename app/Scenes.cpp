#include "app/Scenes.h"

#include <string>

#include "content/root/RootBuilder.h"
#include "content/root/SceneNames.h"
#include "engine/core/SceneManager.h"

#ifdef WP_WITH_SAMPLES
#include "samples/SampleScenes.h"
#endif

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
#ifdef WP_WITH_SAMPLES
  // After the application's own scenes, whose build indices stay as they are.
  wp::RegisterSampleScenes();
#endif
}

}  // namespace app
