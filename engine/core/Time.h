#pragma once
// Frame time. The world advances it once per frame: from the real clock in the application, by
// hand in tests. Scaled time stands still at timeScale 0; unscaled time never does.

#include <cstdint>

namespace engine {

class Time {
 public:
  static double time();
  static double deltaTime();
  static double unscaledTime();
  static double unscaledDeltaTime();
  static double realtimeSinceStartup();
  static double timeScale();
  static void SetTimeScale(double scale);
  static std::int64_t frameCount();
};

}  // namespace engine
