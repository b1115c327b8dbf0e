#pragma once
// HoverLabel: shows a label with a text of the pack's text table above its object while the
// pointer is over it. The label is made at the first hover once the pack's data are ready, 0.7
// units above the object, as its child; afterwards it is only shown and hidden, and its text is
// not looked up again. Main thread only.

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/PointerEvents.h"

namespace wp {

class HoverLabel : public engine::Behaviour, public engine::IPointerEnterHandler, public engine::IPointerExitHandler {
 public:
  static constexpr float kLift = 0.7f;

  std::string textKey;
  // Carries a rich-text label on itself or below.
  engine::Template<engine::GameObject> labelPrefab;
  engine::Ref<engine::GameObject> labelInstance;

  void ShowLabel();
  void HideLabel();

  void OnPointerEnter(const engine::PointerEventData&) override { ShowLabel(); }
  void OnPointerExit(const engine::PointerEventData&) override { HideLabel(); }
};

}  // namespace wp
