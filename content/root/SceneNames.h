#pragma once
// Names of the scenes that application code loads by name.

#include <string_view>

namespace wp {

// The start scene: the first scene the persistent root leads to, and where the home screen's way
// out returns.
inline constexpr std::string_view kStartSceneName = "Start";

}  // namespace wp
