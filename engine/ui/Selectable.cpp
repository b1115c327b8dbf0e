#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/ui/Canvas.h"

namespace engine {

// ---- Selectable ----

void Selectable::SetInteractable(bool value) {
  if (interactable_ == value) return;
  interactable_ = value;
  if (!value) pointerDown_ = false;
  ApplyTint();
}

bool Selectable::IsInteractable() const { return interactable_ && CanvasGroup::EffectOn(gameObject()).interactable; }

Selectable::SelectionState Selectable::currentSelectionState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pointerDown_) return SelectionState::Pressed;
  if (gameObject() && EventSystem::current().currentSelectedGameObject() == gameObject())
    return SelectionState::Selected;
  if (pointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::Select() {
  if (gameObject()) EventSystem::current().SetSelectedGameObject(gameObject());
}

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
  ApplyTint();
}

void Selectable::OnDisable() {
  pointerInside_ = false;
  pointerDown_ = false;
  // A hidden widget keeps neither the selection nor the keyboard.
  if (gameObject() && EventSystem::current().currentSelectedGameObject() == gameObject()) {
    EventSystem::current().SetSelectedGameObject(nullptr);
  }
  ApplyTint();
}

void Selectable::LateUpdate() { ApplyTint(); }

void Selectable::OnPointerDown(const PointerEventData& data) {
  if (data.button == 0 && IsInteractable()) pointerDown_ = true;
}

void Selectable::OnPointerUp(const PointerEventData& data) {
  if (data.button == 0) pointerDown_ = false;
}

void Selectable::ApplyTint() {
  Graphic* g = targetGraphic.Get();
  if (!g) return;
  switch (currentSelectionState()) {
    case SelectionState::Normal:
      g->tint = colors.normalColor;
      break;
    case SelectionState::Highlighted:
      g->tint = colors.highlightedColor;
      break;
    case SelectionState::Pressed:
      g->tint = colors.pressedColor;
      break;
    case SelectionState::Selected:
      g->tint = colors.selectedColor;
      break;
    case SelectionState::Disabled:
      g->tint = colors.disabledColor;
      break;
  }
}

// ---- Button ----

void Button::OnPointerClick(const PointerEventData& data) {
  if (data.button == 0) Press();
}

void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

// ---- Toggle ----

void Toggle::SetIsOn(bool value) { Set(value, true); }
void Toggle::SetIsOnWithoutNotify(bool value) { Set(value, false); }

void Toggle::Set(bool value, bool notify) {
  if (isOn_ == value) return;
  ToggleGroup* g = registered_ ? group_.Get() : nullptr;
  if (!value && g && !g->allowSwitchOff) {
    // The group keeps one member on: switching off the only one that is on does nothing.
    const auto on = g->ActiveToggles();
    if (std::none_of(on.begin(), on.end(), [this](Toggle* t) { return t != this; })) return;
  }
  isOn_ = value;
  ShowGraphic();
  if (value && g) g->NotifyToggleOn(this, notify);
  if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::SetGroup(ToggleGroup* group) {
  if (group_.Get() == group) return;
  if (ToggleGroup* old = group_.Get(); old && registered_) old->UnregisterToggle(this);
  registered_ = false;
  group_ = group;
  if (group && isActiveAndEnabled()) {
    group->RegisterToggle(this);
    registered_ = true;
    if (isOn_) group->NotifyToggleOn(this);
  }
}

void Toggle::OnPointerClick(const PointerEventData& data) {
  if (data.button == 0) OnSubmit();
}

void Toggle::OnSubmit() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
  if (ToggleGroup* g = group_.Get(); g && !registered_) {
    g->RegisterToggle(this);
    registered_ = true;
    if (isOn_) g->NotifyToggleOn(this);
  }
  ShowGraphic();
}

void Toggle::OnDisable() {
  Selectable::OnDisable();
  if (ToggleGroup* g = group_.Get(); g && registered_) g->UnregisterToggle(this);
  registered_ = false;
}

void Toggle::OnDestroy() {
  if (ToggleGroup* g = group_.Get(); g && registered_) g->UnregisterToggle(this);
  registered_ = false;
}

void Toggle::LateUpdate() {
  Selectable::LateUpdate();
  ShowGraphic();
}

void Toggle::ShowGraphic() {
  if (Graphic* g = graphic.Get()) g->widgetAlpha = isOn_ ? 1.0f : 0.0f;
}

// ---- ToggleGroup ----

void ToggleGroup::Prune() const {
  std::erase_if(toggles_, [](const Ref<Toggle>& r) { return !r; });
}

bool ToggleGroup::AnyTogglesOn() const {
  Prune();
  return std::any_of(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& r) { return r->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  Prune();
  std::vector<Toggle*> out;
  for (const auto& r : toggles_) {
    if (r->isOn()) out.push_back(r.Get());
  }
  return out;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const {
  const auto on = ActiveToggles();
  return on.empty() ? nullptr : on.front();
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  Prune();
  const auto members = toggles_;
  for (const auto& r : members) {
    Toggle* t = r.Get();
    if (!t || !t->isOn_) continue;
    t->isOn_ = false;
    t->ShowGraphic();
    if (notify) t->onValueChanged.Invoke(false);
  }
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool notify) {
  Prune();
  const auto members = toggles_;
  for (const auto& r : members) {
    Toggle* t = r.Get();
    if (!t || t == toggle || !t->isOn_) continue;
    t->isOn_ = false;
    t->ShowGraphic();
    if (notify) t->onValueChanged.Invoke(false);
  }
}

void ToggleGroup::RegisterToggle(Toggle* toggle) {
  if (!toggle) return;
  Prune();
  if (std::none_of(toggles_.begin(), toggles_.end(), [toggle](const Ref<Toggle>& r) { return r.Get() == toggle; })) {
    toggles_.emplace_back(toggle);
  }
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
  std::erase_if(toggles_, [toggle](const Ref<Toggle>& r) { return !r || r.Get() == toggle; });
}

int ToggleGroup::memberCount() const {
  Prune();
  return static_cast<int>(toggles_.size());
}

}  // namespace engine
