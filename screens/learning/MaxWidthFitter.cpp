#include "screens/learning/MaxWidthFitter.h"

#include <algorithm>

#include "engine/ui/Canvas.h"

namespace wp {

void MaxWidthFitter::Awake() {
  rectTransform = GetComponent<engine::RectTransform>();
  engine::Canvas* canvas = GetComponentInParent<engine::Canvas>();
  referenceRect = canvas ? canvas->GetComponent<engine::RectTransform>() : nullptr;
}

void MaxWidthFitter::Apply() {
  engine::RectTransform* reference = referenceRect.Get();
  engine::RectTransform* own = rectTransform.Get();
  if (!reference || !own) return;
  own->SetSizeWithCurrentAnchors(engine::Axis::Horizontal, std::min(reference->rect().width, maxWidth));
}

}  // namespace wp
