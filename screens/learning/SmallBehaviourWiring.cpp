#include "screens/learning/SmallBehaviourWiring.h"

#include "engine/ui/Builders.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/ScrollRect.h"
#include "screens/learning/DropdownScrollSync.h"
#include "screens/learning/HoverLabel.h"
#include "screens/learning/MaxWidthFitter.h"
#include "screens/learning/ScrollSensitivity.h"

namespace wp {
namespace {

namespace ui = engine::ui;

void Visit(engine::GameObject* object) {
  if (auto* scroll = object->GetComponent<engine::ScrollRect>(); scroll && !object->GetComponent<ScrollSensitivity>()) {
    auto* sensitivity = object->AddComponent<ScrollSensitivity>();
    sensitivity->sensitivity = kListScrollSensitivity;
    // Also for views under pages that are hidden now (their behaviours start when first shown).
    sensitivity->scrollRect = scroll;
    sensitivity->Apply();
  }
  if (auto* dropdown = object->GetComponent<engine::TextDropdown>();
      dropdown && !object->GetComponent<DropdownScrollSync>()) {
    auto* sync = object->AddComponent<DropdownScrollSync>();
    sync->dropdown = dropdown;
    // The open list is made anew each time: bind its parts, then scroll one frame later.
    dropdown->onListShown.AddListener(sync, [sync, dropdown](engine::GameObject*) {
      engine::ScrollRect* list = dropdown->listScrollRect();
      if (!list) return;
      sync->viewport = list->viewport.Get() ? list->viewport : list->GetComponent<engine::RectTransform>();
      sync->scrollbar = list->verticalScrollbar;
      engine::GameObject* content = list->content ? list->content->gameObject() : nullptr;
      engine::GameObject* row = content && content->childCount() > 0 ? content->GetChild(0) : nullptr;
      sync->itemRect = row ? row->GetComponent<engine::RectTransform>() : nullptr;
      sync->ScheduleScroll();
    });
  }
  for (engine::GameObject* child : object->children()) Visit(child);
}

}  // namespace

void AttachScrollAndDropdownBehaviours(engine::GameObject* root) {
  if (root) Visit(root);
}

void AttachHoverLabel(engine::GameObject* target, const std::string& textKey) {
  if (!target) return;
  auto* hover = target->AddComponent<HoverLabel>();
  hover->textKey = textKey;
  hover->labelPrefab = [](engine::GameObject* parent) -> engine::GameObject* {
    const ui::Theme& t = ui::theme();
    // A small dark pill inside the object's top edge (a list's viewport would clip it above).
    engine::Image* pill = ui::MakePanel(parent, "Hover label", {0.5f, 0}, {0.5f, 0}, t.text);
    ui::Rect(pill->gameObject())->Place({0.5f, 0}, {0, 4}, {124, 26});
    pill->raycastTarget = false;
    engine::TextLabel* text =
        ui::MakeLabel(pill->gameObject(), "Text", "", t.smallSize, engine::TextAnchor::MiddleCenter);
    text->color = t.surface;
    text->raycastTarget = false;
    text->wrap = false;
    return pill->gameObject();
  };
}

void AttachMaxWidthFitter(engine::GameObject* label, float maxWidth) {
  if (!label) return;
  label->AddComponent<MaxWidthFitter>()->maxWidth = maxWidth;
}

}  // namespace wp
