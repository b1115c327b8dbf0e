#include "app/Scenes.h"

#include "screens/editors/EditorScreens.h"
#include "screens/learning/PackScreens.h"
#include "screens/learning/SmallBehaviourWiring.h"

namespace app {

// The screens of the loaded pack: home, word lookup with its media, the browsers, the exercise and
// the editors under the last tab. The data services live on the persistent root, loaded before
// this scene is requested.
void BuildPackScene() {
  wp::PackScreens screens = wp::BuildPackScreens();
  wp::BuildEditorScreens(screens.editorsPage);
  // The editors' lists and drop-downs too.
  wp::AttachScrollAndDropdownBehaviours(screens.canvas->gameObject());
}

}  // namespace app
