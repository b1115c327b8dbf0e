#include "app/Scenes.h"

#include "engine/ui/Builders.h"

namespace app {

// Placeholder until the learning screens are laid out here.
void BuildPackScene() {
  engine::Canvas* canvas = engine::ui::MakeCanvas("Pack canvas");
  engine::ui::MakeLabel(canvas->gameObject(), "Title", "Pack", engine::ui::theme().titleSize,
                        engine::TextAnchor::MiddleCenter);
}

}  // namespace app
