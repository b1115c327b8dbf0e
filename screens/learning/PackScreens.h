#pragma once
// The learning screens of the pack scene, laid out for a 1280 x 800 canvas:
//
//   +---------------------------------------------+-----------------------+
//   |  stage: the word's video, or its spelling / |  word card: picture,  |
//   |  picture over it                            |  the word, the input  |
//   |                                             |  field + suggestions, |
//   |                                             |  random, filters and  |
//   +---------------------------------------------+  related items        |
//   |  media mode controls                 stop   |                       |
//   +---------------------------------------------+-----------------------+
//   |                          message                                    |
//
// The media-item pager and the filter panel open as pop-ups over the whole screen. Every
// reference between the screens is wired here, inside the caller's build scope, before anything
// wakes.

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "screens/learning/MediaItemPager.h"
#include "screens/learning/VideoPanel.h"
#include "screens/learning/WordFilterPanel.h"
#include "screens/learning/WordLookupScreen.h"
#include "screens/learning/WordMediaPanel.h"

namespace wp {

// What the layout made, for the scene's callers and tests.
struct PackScreens {
  engine::Canvas* canvas = nullptr;
  WordLookupScreen* lookup = nullptr;
  WordMediaPanel* media = nullptr;
  VideoPanel* stageVideo = nullptr;
  MediaItemPager* pager = nullptr;
  WordFilterPanel* filter = nullptr;
  engine::Button* randomButton = nullptr;
  engine::Button* filterButton = nullptr;
  engine::Button* pagerCloseButton = nullptr;
  engine::Button* filterCloseButton = nullptr;
  engine::Toggle* categoryFilterSwitch = nullptr;
  engine::Toggle* letterFilterSwitch = nullptr;
  // In WordMediaMode order.
  std::vector<engine::Toggle*> modeToggles;
};

// Builds the screens under a new root canvas. Call inside a build scope (a scene builder).
PackScreens BuildPackScreens();

}  // namespace wp
