#pragma once
// One shared pseudo-random generator; tests seed it with InitState.

#include <cstdint>

namespace engine {

class Random {
 public:
  // min inclusive, max exclusive; max <= min gives min.
  static int Range(int min, int max);
  // Both bounds inclusive.
  static float Range(float min, float max);
  // In [0, 1].
  static float value();
  static void InitState(std::uint32_t seed);
};

}  // namespace engine
