#include "screens/learning/CanvasCameraBinder.h"

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"

namespace wp {

void CanvasCameraBinder::Awake() {
  if (auto* canvas = GetComponent<engine::Canvas>()) canvas->SetWorldCamera(engine::World::Get().Find(kMainCameraName));
}

}  // namespace wp
