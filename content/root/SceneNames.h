#pragma once
// Names of the scenes that application code loads by name.

#include <string_view>

namespace wp {

// The start scene: the first scene the persistent root leads to, and where the home screen's way
// out returns.
inline constexpr std::string_view kStartSceneName = "Start";

// The pack scene: loaded by the pack manager's ready handler once a pack's data are ready.
inline constexpr std::string_view kPackSceneName = "Pack";

// The first scene (build index 0): it builds the persistent root, which leads to the start scene.
inline constexpr std::string_view kBootSceneName = "Boot";

}  // namespace wp
