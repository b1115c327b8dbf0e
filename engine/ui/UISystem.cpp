/*
 * Finds the object under the pointer each frame and raises hover, press, drag, click and scroll
 * events on it or its ancestors, then rebuilds layout in a later phase. Both steps run from World
 * hooks that are installed with the first registered canvas and removed with the last. One static
 * State carries the hovered path and the current press from frame to frame. Hit testing goes
 * through Walk, which hands rectangles, clips and group effects down from parent to child.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/EventSystem.h"
#include "engine/core/Guard.h"
#include "engine/core/Input.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/KeyboardNavigation.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiInternal.h"

namespace engine {
namespace {

constexpr float kDragThreshold = 5.0f;  // window pixels

// Objects are held through Ref and fetched again before use, because a handler may destroy them
// between two events or two frames.
struct State {
  std::vector<Ref<Canvas>> canvases;  // in the order they were enabled
  int earlyHook = 0, lateHook = 0;
  bool installed = false;

  Ref<GameObject> hovered;
  // Ordered from the hovered object up to the root.
  std::vector<Ref<GameObject>> entered;  // the hovered object and its ancestors
  Vector2 lastPosition;
  bool pressing = false;
  Vector2 pressPosition;
  Ref<GameObject> pressTarget;  // the object that received the press (its down handlers)
  Ref<GameObject> clickTarget;  // the nearest click handler above the press
  Ref<GameObject> dragTarget;   // the nearest drag handler above the press
  bool dragging = false;
};

State& S() {
  static State state;
  return state;
}

ScreenRect ScreenArea() { return {0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}; }

// True when a component should receive events: behaviours only while active and enabled.
bool Live(Component* c) {
  if (!c || c->destroyPending()) return false;
  // A component that is no Behaviour has no switch of its own, so only its object's active state
  // counts.
  if (auto* b = dynamic_cast<Behaviour*>(c)) return b->isActiveAndEnabled();
  return c->gameObject() && c->gameObject()->activeInHierarchy();
}

template <class H>
bool HasHandler(const GameObject* go) {
  for (const auto& c : go->components()) {
    if (dynamic_cast<H*>(c.get()) && Live(c.get())) return true;
  }
  return false;
}

// Starts at the object itself and stops at the first one with a live handler, so ancestors above
// it do not get the event. A null start gives null.
template <class H>
GameObject* NearestHandler(GameObject* from) {
  for (GameObject* go = from; go; go = go->parent()) {
    if (HasHandler<H>(go)) return go;
  }
  return nullptr;
}

// Raises on every live handler of one object; handlers may destroy or deactivate anything.
template <class H, class F>
void Raise(GameObject* go, const char* what, F&& call) {
  if (!go) return;
  // Collected before any call, since a handler may add or remove components and upset a loop over
  // the live list. Live is asked again right before each call, so a component disabled by an
  // earlier handler is skipped.
  std::vector<Ref<Component>> targets;
  for (const auto& c : go->components()) {
    if (dynamic_cast<H*>(c.get())) targets.emplace_back(c.get());
  }
  for (auto& ref : targets) {
    Component* c = ref.Get();
    if (!Live(c)) continue;
    H* h = dynamic_cast<H*>(c);
    Guarded(what, [&] { call(*h); });
  }
}

void InstallHooks() {
  State& s = S();
  // The hooks can still be installed when the last canvas vanished without CanvasDisabled.
  // Removing them first keeps input from being processed twice a frame.
  if (s.installed) {
    World::Get().RemoveHook(s.earlyHook);
    World::Get().RemoveHook(s.lateHook);
  }
  s.earlyHook = World::Get().AddHook(FramePhase::Early, [] { UISystem::ProcessInput(); });
  s.lateHook = World::Get().AddHook(FramePhase::Late, [] { UISystem::UpdateLayout(); });
  s.installed = true;
}

void RemoveHooks() {
  State& s = S();
  if (!s.installed) return;
  World::Get().RemoveHook(s.earlyHook);
  World::Get().RemoveHook(s.lateHook);
  s.installed = false;
}

// Visits an object before its children and the children in order, so what is visited later lies on
// top. The effect is passed by value, so a group changes its own subtree and not its siblings.
void WalkObject(GameObject* go, const ScreenRect& parentRect, const ScreenRect& clip, CanvasGroup::Effect effect,
                float scale, bool mirrored, bool root, const std::function<bool(const UISystem::Visit&)>& visitor) {
  if (!go->activeInHierarchy()) return;
  unsigned roles = 0;
  RectTransform* rt = nullptr;
  for (const auto& c : go->components()) {
    const unsigned r = ui_detail::RolesOf(c.get());
    if ((r & ui_detail::kRectTransform) && !rt) rt = static_cast<RectTransform*>(c.get());
    roles |= r;
  }
  ScreenRect rect = parentRect;
  // The root canvas covers the whole screen whatever its own transform says. An object without a
  // RectTransform takes over its parent's rectangle.
  if (root) {
    rect = ScreenArea();
  } else if (rt) {
    rect = RectTransform::ChildRect(parentRect, *rt, scale, mirrored);
  }
  bool any = false;
  bool ignoreParents = false;
  CanvasGroup::Effect own;
  for (const auto& c : go->components()) {
    if (!(roles & ui_detail::kCanvasGroup) || !(ui_detail::RolesOf(c.get()) & ui_detail::kCanvasGroup)) continue;
    auto* g = static_cast<CanvasGroup*>(c.get());
    if (!g->enabled()) continue;
    any = true;
    own.alpha *= g->alpha;
    own.interactable = own.interactable && g->interactable;
    own.blocksRaycasts = own.blocksRaycasts && g->blocksRaycasts;
    ignoreParents = ignoreParents || g->ignoreParentGroups;
  }
  // Several groups on one object have already been combined into own. An own alpha of 0.5 under an
  // inherited 0.4 gives 0.2, but stays 0.5 when one of the groups ignores its parents.
  if (any) {
    if (!ignoreParents) {
      own.alpha *= effect.alpha;
      own.interactable = own.interactable && effect.interactable;
      own.blocksRaycasts = own.blocksRaycasts && effect.blocksRaycasts;
    }
    effect = own;
  }
  const UISystem::Visit visit{go, rect, clip, effect.alpha, effect.interactable, effect.blocksRaycasts, scale};
  // A false answer skips this object's children only; its siblings are still visited.
  if (!visitor(visit)) return;
  ScreenRect childClip = clip;
  if (roles & ui_detail::kRectMask) {
    for (const auto& c : go->components()) {
      if ((ui_detail::RolesOf(c.get()) & ui_detail::kRectMask) && static_cast<RectMask2D*>(c.get())->enabled()) {
        // A mask clips its children but not itself, since the visit above already used the old
        // clip. Nested masks narrow the area further.
        childClip = clip.Intersect(rect);
        break;
      }
    }
  }
  for (int i = 0; i < go->childCount(); ++i) {
    WalkObject(go->GetChild(i), rect, childClip, effect, scale, mirrored, false, visitor);
  }
}

// Exit and enter for the objects the pointer left and reached.
void UpdateHover(GameObject* target, const PointerEventData& data) {
  State& s = S();
  // Compares the new chain of ancestors with the stored one. Moving from one button to another in
  // the same panel exits the first and enters the second, while the panel, being in both chains,
  // hears nothing.
  std::vector<GameObject*> path;
  for (GameObject* go = target; go; go = go->parent()) path.push_back(go);
  std::vector<Ref<GameObject>> left;
  for (auto& ref : s.entered) {
    GameObject* go = ref.Get();
    if (go && std::find(path.begin(), path.end(), go) == path.end()) left.push_back(ref);
  }
  std::vector<Ref<GameObject>> reached;
  // Walked in reverse, so enter events run from the outermost object inwards, while exits run from
  // the innermost outwards.
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    GameObject* go = *it;
    const bool known =
        std::any_of(s.entered.begin(), s.entered.end(), [go](const Ref<GameObject>& r) { return r.Get() == go; });
    if (!known) reached.emplace_back(go);
  }
  // Stored before any handler runs, so handlers that change the tree cannot disturb the
  // comparison.
  s.entered.assign(path.begin(), path.end());
  for (auto& ref : left) {
    Raise<IPointerExitHandler>(ref.Get(), "OnPointerExit", [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
  }
  for (auto& ref : reached) {
    Raise<IPointerEnterHandler>(ref.Get(), "OnPointerEnter", [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
  }
}

void Press(GameObject* target, PointerEventData& data) {
  State& s = S();
  // The selection follows the press: the nearest selectable above the target, or nothing.
  GameObject* select = nullptr;
  for (GameObject* go = target; go && !select; go = go->parent()) {
    for (Selectable* sel : go->GetComponents<Selectable>()) {
      if (sel->isActiveAndEnabled() && sel->IsInteractable()) {
        select = go;
        break;
      }
    }
  }
  // Happens before OnPointerDown, so a down handler already sees the new selection. Pressing where
  // nothing is selectable clears it.
  EventSystem::current().SetSelectedGameObject(select);
  s.pressing = true;
  s.pressPosition = data.position;
  // Until now data carried the position of the previous press.
  data.pressPosition = data.position;
  s.dragging = false;
  // The three targets are looked up separately and may differ: for a button inside a draggable
  // list, the click belongs to the button and the drag to the list. They are fixed before the down
  // handler can change the tree.
  s.pressTarget = NearestHandler<IPointerDownHandler>(target);
  s.clickTarget = NearestHandler<IPointerClickHandler>(target);
  s.dragTarget = NearestHandler<IDragHandler>(target);
  Raise<IPointerDownHandler>(s.pressTarget.Get(), "OnPointerDown",
                             [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
}

void Release(GameObject* target, const PointerEventData& data) {
  State& s = S();
  // Copied because the press state is cleared before the handlers run; a handler therefore finds
  // no press in progress.
  Ref<GameObject> pressed = s.pressTarget, click = s.clickTarget, drag = s.dragTarget;
  const bool dragged = s.dragging;
  s.pressing = false;
  s.dragging = false;
  s.pressTarget = s.clickTarget = s.dragTarget = nullptr;
  Raise<IPointerUpHandler>(pressed.Get(), "OnPointerUp", [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
  GameObject* clickNow = NearestHandler<IPointerClickHandler>(target);
  // Dragging a list by one of its buttons must not click that button. An object that handles both
  // drag and click still gets its click.
  const bool dragOfOther = dragged && drag.Get() != click.Get();
  // The release must find the same click handler as the press. Testing click first keeps two nulls
  // from counting as a match.
  if (click && clickNow == click.Get() && !dragOfOther) {
    Raise<IPointerClickHandler>(click.Get(), "OnPointerClick",
                                [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
  }
  // Comes last, after the up and click events.
  if (dragged) Raise<IDragHandler>(drag.Get(), "OnEndDrag", [&](IDragHandler& h) { h.OnEndDrag(data); });
}

}  // namespace

void UISystem::ProcessInput() {
  State& s = S();
  PointerEventData data;
  data.position = Input::mousePosition();
  data.delta = data.position - s.lastPosition;
  data.pressPosition = s.pressPosition;
  data.button = 0;
  s.lastPosition = data.position;
  GameObject* target = Raycast(data.position);
  data.hovered = target;
  s.hovered = target;
  // Hover is brought up to date before the press, so an object is entered before it is pressed.
  UpdateHover(target, data);

  if (Input::GetMouseButtonDown(0)) Press(target, data);

  if (s.pressing && s.dragTarget) {
    const Vector2 moved = data.position - s.pressPosition;
    // A move of (3, 4) has length 5 and starts the drag. Once started it goes on even if the
    // pointer returns to the press position.
    if (!s.dragging && std::hypot(moved.x, moved.y) >= kDragThreshold) {
      s.dragging = true;
      Raise<IDragHandler>(s.dragTarget.Get(), "OnBeginDrag", [&](IDragHandler& h) { h.OnBeginDrag(data); });
    }
    // Also runs in the frame of OnBeginDrag, so the movement that crossed the threshold is
    // reported.
    if (s.dragging && (data.delta.x != 0 || data.delta.y != 0)) {
      Raise<IDragHandler>(s.dragTarget.Get(), "OnDrag", [&](IDragHandler& h) { h.OnDrag(data); });
    }
  }

  // Looks under the pointer again, because the handlers above may have moved or removed objects. A
  // release whose press was not seen here is ignored.
  if (Input::GetMouseButtonUp(0) && s.pressing) Release(Raycast(data.position), data);

  const float wheel = Input::mouseScrollDelta();
  if (wheel != 0) {
    data.scrollDelta = wheel;
    Raise<IScrollHandler>(NearestHandler<IScrollHandler>(target), "OnScroll",
                          [&](IScrollHandler& h) { h.OnScroll(data); });
  }
  // Runs after the pointer events, so a press in this frame has already moved the selection.
  KeyboardNavigation::ProcessKeys();
}

void UISystem::UpdateLayout() { LayoutRebuilder::RebuildAll(); }

// Nested canvases are left out because Walk reaches them through their root. With a stable sort,
// canvases of equal sortOrder keep the order they were enabled in, so the later one is on top.
std::vector<Canvas*> UISystem::CanvasesInDrawOrder() {
  std::vector<Canvas*> out;
  for (auto& ref : S().canvases) {
    Canvas* c = ref.Get();
    if (c && c->isActiveAndEnabled() && !c->destroyPending() && c->isRootCanvas()) out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
  return out;
}

// Goes through the canvases from top to bottom and stops at the first with a hit. Within one
// canvas a later hit replaces an earlier one, because later objects cover earlier ones.
GameObject* UISystem::Raycast(Vector2 point) {
  const auto canvases = CanvasesInDrawOrder();
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    GameObject* hit = nullptr;
    Walk(*it, [&](const Visit& v) {
      if (!v.blocksRaycasts) return false;
      // Still descends after a miss, since children may reach outside their parent's rectangle.
      if (!v.clip.Contains(point) || !v.rect.Contains(point)) return true;
      for (const auto& c : v.object->components()) {
        if (!(ui_detail::RolesOf(c.get()) & ui_detail::kGraphic)) continue;
        auto* g = static_cast<Graphic*>(c.get());
        if (g->raycastTarget && g->isActiveAndEnabled()) {
          hit = v.object;
          break;
        }
      }
      return true;
    });
    if (hit) return hit;
  }
  return nullptr;
}

GameObject* UISystem::hovered() { return S().hovered.Get(); }

void UISystem::Walk(Canvas* canvas, const std::function<bool(const Visit&)>& visitor) {
  if (!canvas || !canvas->gameObject() || !visitor) return;
  WalkObject(canvas->gameObject(), ScreenArea(), ScreenArea(), CanvasGroup::Effect{}, canvas->scaleFactor(),
             Canvas::MirroredAt(canvas->gameObject()), canvas->isRootCanvas(), visitor);
}

void UISystem::CanvasEnabled(Canvas* canvas) {
  State& s = S();
  // Dead entries must go before the empty test, or a leftover would keep the hooks from being
  // installed afresh.
  std::erase_if(s.canvases, [](const Ref<Canvas>& r) { return !r || r->destroyPending(); });
  if (s.canvases.empty()) InstallHooks();
  // Enabling a canvas that is already listed keeps its old place in the order.
  if (std::none_of(s.canvases.begin(), s.canvases.end(),
                   [canvas](const Ref<Canvas>& r) { return r.Get() == canvas; })) {
    s.canvases.emplace_back(canvas);
  }
}

void UISystem::CanvasDisabled(Canvas* canvas) {
  State& s = S();
  // Dead entries are dropped along with this canvas, so they cannot keep the hooks alive.
  std::erase_if(s.canvases, [canvas](const Ref<Canvas>& r) { return !r || r.Get() == canvas; });
  if (s.canvases.empty()) RemoveHooks();
}

}  // namespace engine
