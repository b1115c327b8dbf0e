#pragma once
// EmptyDataHider: hides two objects of a scene (a control that leads to the item groups and the
// browser itself, say) when the loaded pack has no item groups. Acts once, at start or at the
// first ready event. Main thread only.

#include "engine/core/GameObject.h"

namespace wp {

class EmptyDataHider : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> targetA;
  engine::Ref<engine::GameObject> targetB;

  void Start() override;
  // Also the ready handler; removes itself from the ready event first.
  void HideIfEmpty();
};

}  // namespace wp
