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
    if (!g->AnyOtherOn(this)) return;
  }
  isOn_ = value;
  if (g) g->MemberSwitched(this, value);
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
  std::erase_if(on_, [](const Member& m) { return !m.toggle; });
}

bool ToggleGroup::IsMember(const Toggle* toggle) const {
  const auto it = members_.find(toggle);
  return it != members_.end() && it->second.toggle;
}

void ToggleGroup::MemberSwitched(Toggle* toggle, bool on) {
  const auto it = members_.find(toggle);
  if (it == members_.end()) return;
  std::erase_if(on_, [toggle](const Member& m) { return m.toggle.GetUnchecked() == toggle; });
  if (on) on_.push_back(it->second);
}

bool ToggleGroup::AnyOtherOn(const Toggle* toggle) const {
  Prune();
  return std::any_of(on_.begin(), on_.end(), [toggle](const Member& m) { return m.toggle.Get() != toggle; });
}

bool ToggleGroup::AnyTogglesOn() const {
  Prune();
  return !on_.empty();
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  Prune();
  auto on = on_;
  std::sort(on.begin(), on.end(), [](const Member& a, const Member& b) { return a.joined < b.joined; });
  std::vector<Toggle*> out;
  out.reserve(on.size());
  for (const auto& m : on) out.push_back(m.toggle.Get());
  return out;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const {
  const auto on = ActiveToggles();
  return on.empty() ? nullptr : on.front();
}

void ToggleGroup::SetAllTogglesOff(bool notify) { NotifyToggleOn(nullptr, notify); }

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool notify) {
  // Only the members that are on change; a handler may switch members or leave the group, so each
  // one is looked at again before it is switched.
  for (Toggle* t : ActiveToggles()) {
    if (t == toggle || !IsMember(t) || !t->isOn_) continue;
    t->isOn_ = false;
    MemberSwitched(t, false);
    t->ShowGraphic();
    if (notify) t->onValueChanged.Invoke(false);
  }
}

void ToggleGroup::RegisterToggle(Toggle* toggle) {
  if (!toggle) return;
  auto [it, added] = members_.try_emplace(toggle);
  if (!added && it->second.toggle) return;
  // A new member, or one in the place of a member freed without leaving.
  if (!added) std::erase_if(on_, [toggle](const Member& m) { return m.toggle.GetUnchecked() == toggle; });
  it->second = Member{Ref<Toggle>(toggle), nextJoin_++};
  if (toggle->isOn_) on_.push_back(it->second);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
  if (members_.erase(toggle) == 0) return;
  std::erase_if(on_, [toggle](const Member& m) { return m.toggle.GetUnchecked() == toggle; });
}

int ToggleGroup::memberCount() const {
  std::erase_if(members_, [](const auto& entry) { return !entry.second.toggle; });
  Prune();
  return static_cast<int>(members_.size());
}

}  // namespace engine
