#pragma once
// MaxWidthFitter: keeps the width of its rectangle at the smaller of its canvas's width and
// maxWidth, anchors kept. Applied when it starts and again every frame. Main thread only.

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace wp {

class MaxWidthFitter : public engine::Behaviour {
 public:
  float maxWidth = 1920.0f;
  engine::Ref<engine::RectTransform> rectTransform;
  // The rectangle of the nearest canvas on the object or above it.
  engine::Ref<engine::RectTransform> referenceRect;

  void Awake() override;
  void Start() override { Apply(); }
  void Update() override { Apply(); }
  // Nothing without a canvas rectangle.
  void Apply();
};

}  // namespace wp
