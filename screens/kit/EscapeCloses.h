#pragma once
// Escape closes a pop-up the way its own close or cancel button does: the keyboard navigation
// calls the topmost reachable cancel handler, and this one presses the button (which does nothing
// while the button is inactive or not interactable).

#include "engine/core/GameObject.h"
#include "engine/ui/KeyboardNavigation.h"
#include "engine/ui/Selectable.h"

namespace wp {

class EscapeCloses : public engine::Behaviour, public engine::ICancelHandler {
 public:
  engine::Ref<engine::Button> button;
  void OnCancel() override {
    if (engine::Button* b = button.Get()) b->Press();
  }
};

// Puts an EscapeCloses on the pop-up's layer, pressing button.
inline void CloseOnEscape(engine::GameObject* layer, engine::Button* button) {
  layer->AddComponent<EscapeCloses>()->button = button;
}

}  // namespace wp
