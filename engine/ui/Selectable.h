#pragma once
// Widgets the user operates: the Selectable base, Button, Toggle and ToggleGroup.
//
// Events are raised synchronously from the call that causes them (a click in the Early hook,
// a setter called from code) and are guarded: a throwing handler is logged and the rest run.
// References to other objects (target graphic, group, check mark) are weak: a destroyed target
// just stops being used.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/EventSystem.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Color.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/KeyboardNavigation.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

// Tints for the states of a selectable, multiplied into its target graphic's colour.
struct ColorBlock {
  Color normalColor = Color::white();
  Color highlightedColor = Color::Rgb(0xf0f0f0);
  Color pressedColor = Color::Rgb(0xc8c8c8);
  Color selectedColor = Color::Rgb(0xf5f5f5);
  Color disabledColor = Color{0.78f, 0.78f, 0.78f, 0.5f};
};

class Selectable : public Behaviour,
                   public ISelectHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler {
 public:
  enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

  // The graphic tinted by state; the Graphic of the same object when left empty at Awake.
  Ref<Graphic> targetGraphic;
  ColorBlock colors;
  // Where the Up and Down keys take the focus from here when set (and reachable); otherwise to
  // the previous or next control in focus order. For lists that are drawn apart from the control
  // that leads to them (a field's suggestions).
  Ref<Selectable> selectOnUp;
  Ref<Selectable> selectOnDown;

  bool interactable() const { return interactable_; }
  void SetInteractable(bool value);
  // interactable, and no canvas group above forbids it.
  bool IsInteractable() const;
  SelectionState currentSelectionState() const;
  // Makes this the event system's selected object.
  void Select();

  void Awake() override;
  void OnDisable() override;
  void LateUpdate() override;

  void OnSelect() override {}
  void OnDeselect() override {}
  void OnPointerEnter(const PointerEventData&) override { pointerInside_ = true; }
  void OnPointerExit(const PointerEventData&) override { pointerInside_ = false; }
  void OnPointerDown(const PointerEventData& data) override;
  void OnPointerUp(const PointerEventData& data) override;

 protected:
  // Applies the tint of the current state to the target graphic (every LateUpdate).
  void ApplyTint();
  bool pointerInside_ = false;
  bool pointerDown_ = false;

 private:
  bool interactable_ = true;
};

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  Event<> onClick;

  // Enter or Space while focused: the same as a click.
  void OnSubmit() override { Press(); }

  // Raises onClick when active and interactable.
  void OnPointerClick(const PointerEventData& data) override;
  // The same as a click, from code.
  void Press();
};

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  // Shown while the toggle is on (hidden through its widgetAlpha).
  Ref<Graphic> graphic;
  Event<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  // Raises onValueChanged only when the value changes, whether or not the toggle is interactable.
  // Inside a group: switching on switches the other members off (each raising its own event);
  // switching off the member that is on, while the group does not allow switching off, changes
  // nothing and raises nothing.
  void SetIsOn(bool value);
  // The same without raising any event (the members it switches off raise none either).
  void SetIsOnWithoutNotify(bool value);

  ToggleGroup* group() const { return group_.Get(); }
  // Joins a group (leaving the previous one). A toggle that is on switches the group's other
  // members off when it joins.
  void SetGroup(ToggleGroup* group);

  // A click flips the toggle when active and interactable.
  void OnPointerClick(const PointerEventData& data) override;
  // Enter or Space while focused: the same as a click.
  void OnSubmit() override;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void LateUpdate() override;

 private:
  friend class ToggleGroup;
  void Set(bool value, bool notify);
  void ShowGraphic();
  bool isOn_ = false;
  Ref<ToggleGroup> group_;
  bool registered_ = false;
};

// Members register while they are enabled; a member destroyed this frame is still a member (and
// still counts as on) until the frame ends.
//
// Cost: joining, leaving, AnyTogglesOn and switching a member on or off are O(1) in the number of
// members (the group keeps the members that are on apart, and there is at most one of those
// outside the events of a switch). ActiveToggles lists the members that are on in the order they
// joined; memberCount walks the members.
class ToggleGroup : public Behaviour {
 public:
  bool allowSwitchOff = false;

  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;
  Toggle* GetFirstActiveToggle() const;
  // Switches every member off (raising their events unless notify is false), whatever
  // allowSwitchOff says.
  void SetAllTogglesOff(bool notify = true);
  // Switches every member but toggle off.
  void NotifyToggleOn(Toggle* toggle, bool notify = true);

  void RegisterToggle(Toggle* toggle);
  void UnregisterToggle(Toggle* toggle);
  int memberCount() const;

 private:
  friend class Toggle;
  struct Member {
    Ref<Toggle> toggle;
    std::uint64_t joined = 0;  // orders the members that are on
  };
  // Drops members that are on but gone without leaving (O(members that are on)).
  void Prune() const;
  bool IsMember(const Toggle* toggle) const;
  // A member's value changed (the toggle's own setter or this group switched it).
  void MemberSwitched(Toggle* toggle, bool on);
  // Whether a member other than toggle is on.
  bool AnyOtherOn(const Toggle* toggle) const;

  mutable std::unordered_map<const Toggle*, Member> members_;
  mutable std::vector<Member> on_;  // the members that are on, in no particular order
  std::uint64_t nextJoin_ = 0;
};

}  // namespace engine
