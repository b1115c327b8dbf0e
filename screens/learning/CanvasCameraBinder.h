#pragma once
// CanvasCameraBinder: hands the canvas of its own object the main camera when it wakes. The
// interface draws in screen space only, so the binding changes nothing that is drawn today.

#include "engine/core/GameObject.h"

namespace wp {

class CanvasCameraBinder : public engine::Behaviour {
 public:
  // The object the scene names as its main camera.
  static constexpr const char* kMainCameraName = "Main Camera";

  void Awake() override;
};

}  // namespace wp
