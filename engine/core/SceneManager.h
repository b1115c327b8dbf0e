#pragma once
// Scenes are builder functions registered by name; the build index is the registration order.
// LoadScene is deferred to the end of the frame: every root object not marked to survive scene
// loads is destroyed, then the new scene is built (inside a build scope).

#include <functional>
#include <string>
#include <string_view>

namespace engine {

using SceneBuilder = std::function<void()>;

class SceneManager {
 public:
  // Returns the build index.
  static int Register(std::string name, SceneBuilder builder);
  static void ClearRegistry();
  static bool IsRegistered(std::string_view name);
  static int sceneCountInBuildSettings();

  static void LoadScene(std::string_view name);
  static void LoadScene(int buildIndex);

  static const std::string& activeSceneName();
  static int activeSceneBuildIndex();
};

}  // namespace engine
