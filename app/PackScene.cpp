#include "app/Scenes.h"

#include "screens/learning/PackScreens.h"

namespace app {

// The learning screens of the loaded pack: word lookup with its media, the pager and the filters.
// The data services live on the persistent root, loaded before this scene is requested.
void BuildPackScene() { wp::BuildPackScreens(); }

}  // namespace app
