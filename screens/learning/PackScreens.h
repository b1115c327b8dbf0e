#pragma once
// The learning screens of the pack scene, laid out for a 1280 x 800 canvas. A tab bar along the
// top switches between five pages: home (shown first), look up, browse words, item groups and edit.
// The item-group tab and page are hidden when the pack has no item groups. The edit page is an
// empty object ("EditorsPage") that the application fills with the content editors.
//
// The look-up page:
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
// The missing-letter exercise opens over the stage ("Practise" beside the media modes) and
// practises the word the card shows; the lookup screen is busy while it is open. The media-item
// pager and the filter panel open as pop-ups over the whole screen. Every
// reference between the screens is wired here, inside the caller's build scope, before anything
// wakes.

#include <string>
#include <vector>

#include "content/text/PackTextKeys.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "screens/kit/Kit.h"
#include "screens/kit/VideoPanel.h"
#include "screens/learning/EmptyDataHider.h"
#include "screens/learning/HomeScreen.h"
#include "screens/learning/ItemGroupBrowser.h"
#include "screens/learning/MediaItemPager.h"
#include "screens/learning/MissingLetterExerciseView.h"
#include "screens/learning/SoundToggle.h"
#include "screens/learning/WordBrowserScreen.h"
#include "screens/learning/WordFilterPanel.h"
#include "screens/learning/WordLookupScreen.h"
#include "screens/learning/WordMediaPanel.h"

namespace wp {

// The word browser page.
struct WordBrowserPage {
  engine::GameObject* page = nullptr;
  WordBrowserScreen* browser = nullptr;
  VideoPanel* video = nullptr;
  engine::Toggle* letterModeToggle = nullptr;
  engine::Toggle* categoryModeToggle = nullptr;
};

// The item-group page.
struct ItemGroupPage {
  engine::GameObject* page = nullptr;
  GroupBrowser* browser = nullptr;
  ItemDetailPanel* detail = nullptr;
  engine::Button* previousButton = nullptr;
  engine::Button* nextButton = nullptr;
  engine::Button* backButton = nullptr;
};

// The home page.
struct HomePage {
  engine::GameObject* page = nullptr;
  HomeScreen* home = nullptr;
  engine::Button* closeButton = nullptr;
  engine::Button* secondPanelBackButton = nullptr;
};

// What the layout made, for the scene's callers and tests.
struct PackScreens {
  enum Tab { kHomeTab, kLookupTab, kBrowseTab, kGroupsTab, kEditTab, kTabCount };

  engine::Canvas* canvas = nullptr;
  WordLookupScreen* lookup = nullptr;
  WordMediaPanel* media = nullptr;
  VideoPanel* stageVideo = nullptr;
  engine::Button* replayButton = nullptr;  // in the stage's corner: plays the video again
  MediaItemPager* pager = nullptr;
  WordFilterPanel* filter = nullptr;
  engine::Button* randomButton = nullptr;
  engine::Button* filterButton = nullptr;
  engine::Button* pagerCloseButton = nullptr;
  engine::Button* filterCloseButton = nullptr;
  engine::Toggle* categoryFilterSwitch = nullptr;
  engine::Toggle* letterFilterSwitch = nullptr;
  // The segments of the media-mode control, in WordMediaMode order.
  std::vector<engine::Toggle*> modeToggles;
  MissingLetterExerciseView exercise;
  engine::Button* practiseButton = nullptr;  // opens the exercise

  // In Tab order, with their pages; the home tab is on at first.
  std::vector<engine::Toggle*> tabs;
  // At the right of the tab bar: on, the application's sound is heard.
  engine::Toggle* soundToggle = nullptr;
  std::vector<engine::GameObject*> pages;
  WordBrowserPage words;
  ItemGroupPage groups;
  HomePage home;
  engine::GameObject* editorsPage = nullptr;  // empty; filled by the application
  EmptyDataHider* groupsHider = nullptr;
};

// Builds the screens under a new root canvas. Call inside a build scope (a scene builder).
PackScreens BuildPackScreens();

// Pieces shared by the page builders of the pack scene.
namespace pack_layout {

// The rectangle of the pages below the tab bar on the 1280 x 800 design, in canvas units; a page
// takes whatever the canvas has (see FillBelow).
inline constexpr float kPageWidth = 1280.0f;
inline constexpr float kPageHeight = 736.0f;

// Stretches a page over its parent below top: the page takes the canvas's whole width and the
// height below the tab bar, whatever the window's shape; its builder lays it out from groups.
void FillBelow(engine::GameObject* object, float top);

WordBrowserPage BuildWordBrowserPage(engine::GameObject* parent);
ItemGroupPage BuildItemGroupPage(engine::GameObject* parent);
HomePage BuildHomePage(engine::GameObject* parent);

}  // namespace pack_layout

}  // namespace wp
