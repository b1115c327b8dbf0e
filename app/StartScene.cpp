#include "app/Scenes.h"

#include "engine/ui/Builders.h"

namespace app {

// Placeholder until the pack manager's screens are laid out here.
void BuildStartScene() {
  engine::Canvas* canvas = engine::ui::MakeCanvas("Start canvas");
  engine::ui::MakeLabel(canvas->gameObject(), "Title", "wordpacks", engine::ui::theme().titleSize,
                        engine::TextAnchor::MiddleCenter);
}

}  // namespace app
