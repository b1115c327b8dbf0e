#include "app/Scenes.h"

#include "screens/start/StartScreenBuilder.h"

namespace app {

// The start scene: the pack manager (installed packs, loading, messages, the remote list with its
// installations) and the language selector on one canvas. The data services it hands over to live
// on the persistent root, which the boot scene made and which survives this scene's load.
void BuildStartScene() { wp::BuildStartScreens(); }

}  // namespace app
