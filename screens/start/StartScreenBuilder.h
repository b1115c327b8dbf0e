#pragma once
// The start scene's interface: the pack manager with its drop-down of installed packs, the load
// button, the message panel, the remote list with its rows and the progress panel, and the
// language drop-down, laid out on one canvas and wired to their behaviours.
//
// The data services (data manager, pack paths) are not made here: they live on the persistent root,
// which the first scene builds and which survives the load of this one.

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "screens/start/LanguageSelector.h"
#include "screens/start/PackListRow.h"
#include "screens/start/PackManagerScreen.h"

namespace wp {

struct StartScreens {
  engine::Canvas* canvas = nullptr;
  PackManagerScreen* packManager = nullptr;
  LanguageSelector* languageSelector = nullptr;
  engine::Button* refreshButton = nullptr;
};

// Builds the whole start interface under a new root canvas. Call it from a scene builder (or inside
// a build scope) so that everything is wired before it wakes.
StartScreens BuildStartScreens();

// The templates the pack manager instantiates into the remote list.
engine::Template<PackListRow> PackListRowTemplate();
engine::Template<engine::GameObject> LoadingRowTemplate();

}  // namespace wp
