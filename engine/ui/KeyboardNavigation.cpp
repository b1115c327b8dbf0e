#include "engine/ui/KeyboardNavigation.h"

#include <algorithm>
#include <utility>

#include "engine/core/EventSystem.h"
#include "engine/core/Guard.h"
#include "engine/core/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UiInternal.h"

namespace engine {
namespace {

bool g_focusVisible = false;

bool CoversWindow(const ScreenRect& r) {
  return r.x <= 0.5f && r.y <= 0.5f && r.xMax() >= static_cast<float>(Screen::width()) - 0.5f &&
         r.yMax() >= static_cast<float>(Screen::height()) - 0.5f;
}

bool IsBackdrop(const UISystem::Visit& v, const Canvas* canvas) {
  if (v.object == canvas->gameObject() || !CoversWindow(v.rect)) return false;
  for (const auto& c : v.object->components()) {
    if (!(ui_detail::RolesOf(c.get()) & ui_detail::kGraphic)) continue;
    auto* g = static_cast<Graphic*>(c.get());
    if (g->raycastTarget && g->isActiveAndEnabled()) return true;
  }
  return false;
}

struct Reachable {
  std::vector<Selectable*> controls;
  std::vector<ICancelHandler*> cancels;  // drawing order: the last is the topmost
};

// One walk over every drawn canvas; a backdrop forgets what was drawn before it. The canvas's own
// first background (the window's floor) is drawn before anything, so it forgets nothing.
Reachable CollectReachable() {
  Reachable out;
  for (Canvas* canvas : UISystem::CanvasesInDrawOrder()) {
    UISystem::Walk(canvas, [&](const UISystem::Visit& v) {
      if (!v.blocksRaycasts) return false;
      // A row scrolled out of its list is still reachable (focusing it scrolls it in); what a
      // mask hides entirely is not.
      const bool shown = v.rect.width > 0 && v.rect.height > 0 && v.clip.width > 0 && v.clip.height > 0;
      if (IsBackdrop(v, canvas)) {
        out.controls.clear();
        out.cancels.clear();
      }
      for (const auto& c : v.object->components()) {
        Component* component = c.get();
        if (component->destroyPending()) continue;
        auto* cancel = dynamic_cast<ICancelHandler*>(component);
        auto* behaviour = dynamic_cast<Behaviour*>(component);
        if (cancel && behaviour && behaviour->isActiveAndEnabled()) out.cancels.push_back(cancel);
        auto* sel = dynamic_cast<Selectable*>(component);
        // Scroll bars follow the focus (ScrollIntoView); they take none themselves.
        if (sel && !dynamic_cast<Scrollbar*>(sel) && sel->isActiveAndEnabled() && v.interactable &&
            sel->IsInteractable() && shown) {
          out.controls.push_back(sel);
          break;
        }
      }
      return true;
    });
  }
  return out;
}

InputFieldBase* FocusedField() {
  GameObject* selected = EventSystem::current().currentSelectedGameObject();
  if (!selected) return nullptr;
  auto* field = selected->GetComponent<InputFieldBase>();
  return field && field->isFocused() ? field : nullptr;
}

// Moves the nearest scroll view above the control so that the control shows in its viewport.
void ScrollIntoView(Selectable* control) {
  for (GameObject* go = control->gameObject()->parent(); go; go = go->parent()) {
    auto* scroll = go->GetComponent<ScrollRect>();
    if (!scroll || !scroll->isActiveAndEnabled() || !scroll->vertical) continue;
    RectTransform* content = scroll->content.Get();
    if (!content) return;
    const GameObject* viewObject = scroll->viewport ? scroll->viewport->gameObject() : scroll->gameObject();
    const ScreenRect view = RectTransform::WorldRectOf(viewObject);
    const ScreenRect item = RectTransform::WorldRectOf(control->gameObject());
    const ScreenRect all = content->worldRect();
    const float overflow = all.height - view.height;
    if (overflow <= 0) return;
    float offset = (1.0f - scroll->verticalNormalizedPosition()) * overflow;
    if (item.y < view.y)
      offset -= view.y - item.y;
    else if (item.yMax() > view.yMax())
      offset += std::min(item.yMax() - view.yMax(), item.y - view.y);
    else
      return;
    scroll->SetVerticalNormalizedPosition(1.0f - std::clamp(offset / overflow, 0.0f, 1.0f));
    return;
  }
}

void Submit(GameObject* selected) {
  if (!selected) return;
  std::vector<Ref<Component>> targets;
  for (const auto& c : selected->components()) {
    if (dynamic_cast<ISubmitHandler*>(c.get())) targets.emplace_back(c.get());
  }
  for (auto& ref : targets) {
    auto* b = dynamic_cast<Behaviour*>(ref.Get());
    if (!b || !b->isActiveAndEnabled()) continue;
    Guarded("OnSubmit", [&] { dynamic_cast<ISubmitHandler*>(b)->OnSubmit(); });
  }
}

// The nearest TabGroup at or above the control's object; null when none.
TabGroup* TabGroupOf(const Selectable* control) {
  for (const GameObject* go = control->gameObject(); go; go = go->parent()) {
    if (auto* group = go->GetComponent<TabGroup>(); group && group->isActiveAndEnabled()) return group;
  }
  return nullptr;
}
const GameObject* GroupOf(const Selectable* control) {
  const TabGroup* group = TabGroupOf(control);
  return group ? group->gameObject() : nullptr;
}

// Moves the focus by step places through order (wrapping when asked); the first (or last) when
// nothing of order has focus. Returns the newly focused control, or null.
Selectable* MoveThrough(const std::vector<Selectable*>& order, int step, KeyboardNavigation::Wrap wrap) {
  if (order.empty() || step == 0) return nullptr;
  GameObject* selected = EventSystem::current().currentSelectedGameObject();
  const auto at = std::find_if(order.begin(), order.end(),
                               [selected](Selectable* s) { return selected && s->gameObject() == selected; });
  const int n = static_cast<int>(order.size());
  int next = 0;
  if (at == order.end()) {
    next = step > 0 ? 0 : n - 1;
  } else {
    next = static_cast<int>(at - order.begin()) + step;
    if (wrap == KeyboardNavigation::Wrap::Yes)
      next = ((next % n) + n) % n;
    else if (next < 0 || next >= n)
      return nullptr;
  }
  Selectable* target = order[static_cast<std::size_t>(next)];
  KeyboardNavigation::Focus(target);
  return target;
}

// Shift as it stood when this frame's Tab went down, not at the frame's end: a quick Shift+Tab
// may release Shift within the frame of the Tab, and a Shift pressed after the Tab is not its.
bool ShiftHeldAtTab() {
  return Input::HeldAtKeyDown(KeyCode::Tab, KeyCode::LeftShift) ||
         Input::HeldAtKeyDown(KeyCode::Tab, KeyCode::RightShift);
}

}  // namespace

bool KeyboardNavigation::focusVisible() {
  return g_focusVisible && EventSystem::current().currentSelectedGameObject() != nullptr;
}
void KeyboardNavigation::SetFocusVisible(bool visible) { g_focusVisible = visible; }

std::vector<Selectable*> KeyboardNavigation::FocusOrder() { return CollectReachable().controls; }

void KeyboardNavigation::Focus(Selectable* control) {
  if (!control) return;
  g_focusVisible = true;
  if (TabGroup* group = TabGroupOf(control)) group->lastFocused = control;
  control->Select();
  ScrollIntoView(control);
}

std::vector<Selectable*> KeyboardNavigation::TabStops() {
  const std::vector<Selectable*> order = FocusOrder();
  const GameObject* selected = EventSystem::current().currentSelectedGameObject();
  // Each group's stop: the focused control when the focus is in the group, else its first.
  std::vector<std::pair<const GameObject*, Selectable*>> stops;
  for (Selectable* control : order) {
    if (control->gameObject() != selected) continue;
    if (const GameObject* group = GroupOf(control)) stops.emplace_back(group, control);
  }
  std::vector<Selectable*> out;
  std::vector<const GameObject*> placed;
  for (Selectable* control : order) {
    const TabGroup* tabGroup = TabGroupOf(control);
    const GameObject* group = tabGroup ? tabGroup->gameObject() : nullptr;
    if (!group) {
      out.push_back(control);
      continue;
    }
    if (std::find(placed.begin(), placed.end(), group) != placed.end()) continue;
    placed.push_back(group);
    const auto stop = std::find_if(stops.begin(), stops.end(), [group](const auto& s) { return s.first == group; });
    Selectable* last = tabGroup->lastFocused.Get();
    const bool lastReachable = last && std::find(order.begin(), order.end(), last) != order.end();
    out.push_back(stop != stops.end() ? stop->second : lastReachable ? last : control);
  }
  return out;
}

Selectable* KeyboardNavigation::MoveFocus(int step, Wrap wrap) { return MoveThrough(TabStops(), step, wrap); }

void KeyboardNavigation::ProcessKeys() {
  if (Input::GetMouseButtonDown(0)) g_focusVisible = false;
  InputFieldBase* field = FocusedField();

  if (Input::GetKeyDown(KeyCode::Tab)) {
    Input::UseKeyDown(KeyCode::Tab);
    MoveFocus(ShiftHeldAtTab() ? -1 : 1, Wrap::Yes);
    return;
  }
  const bool down = Input::GetKeyDown(KeyCode::DownArrow), up = Input::GetKeyDown(KeyCode::UpArrow);
  if ((down || up) && !(field && field->multiLine)) {
    const KeyCode key = down ? KeyCode::DownArrow : KeyCode::UpArrow;
    GameObject* selected = EventSystem::current().currentSelectedGameObject();
    Selectable* from = selected ? selected->GetComponent<Selectable>() : nullptr;
    Selectable* explicitTarget = from ? (down ? from->selectOnDown : from->selectOnUp).Get() : nullptr;
    if (explicitTarget) {
      const std::vector<Selectable*> order = FocusOrder();
      if (std::find(order.begin(), order.end(), explicitTarget) != order.end()) {
        Input::UseKeyDown(key);
        Focus(explicitTarget);
        return;
      }
    }
    // Inside a group the arrows stay among its controls; elsewhere they walk every control.
    std::vector<Selectable*> order = FocusOrder();
    if (const GameObject* group = from ? GroupOf(from) : nullptr) {
      std::erase_if(order, [group](Selectable* s) { return GroupOf(s) != group; });
    }
    if (MoveThrough(order, down ? 1 : -1, Wrap::No)) Input::UseKeyDown(key);
    return;
  }
  if (field) return;  // the field owns Enter, Space and Escape

  GameObject* selected = EventSystem::current().currentSelectedGameObject();
  for (KeyCode key : {KeyCode::Return, KeyCode::Space}) {
    if (!Input::GetKeyDown(key) || !selected || !selected->GetComponent<Selectable>()) continue;
    // Only a focus the person can see takes Enter and Space: a button clicked with the mouse
    // leaves those keys to the screen.
    if (!g_focusVisible) break;
    Input::UseKeyDown(key);
    Submit(selected);
    return;
  }
  if (Input::GetKeyDown(KeyCode::Escape)) {
    Reachable reach = CollectReachable();
    if (reach.cancels.empty()) return;
    Input::UseKeyDown(KeyCode::Escape);
    ICancelHandler* top = reach.cancels.back();
    Guarded("OnCancel", [&] { top->OnCancel(); });
  }
}

}  // namespace engine
