#pragma once
// ScrollSensitivity: writes a scroll sensitivity into the scroll view of its own object, when it
// starts and again every frame. Main thread only.

#include "engine/core/GameObject.h"
#include "engine/ui/ScrollRect.h"

namespace wp {

class ScrollSensitivity : public engine::Behaviour {
 public:
  float sensitivity = 5.0f;
  engine::Ref<engine::ScrollRect> scrollRect;

  void Awake() override { scrollRect = GetComponent<engine::ScrollRect>(); }
  void Start() override { Apply(); }
  void Update() override { Apply(); }
  void Apply() {
    if (engine::ScrollRect* scroll = scrollRect.Get()) scroll->scrollSensitivity = sensitivity;
  }
};

}  // namespace wp
