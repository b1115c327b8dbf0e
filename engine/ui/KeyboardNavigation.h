#pragma once
// Operating the interface with the keyboard, once per frame in the interface's Early hook (after
// the pointer), before any Update sees the keys:
//
//   Tab / Shift+Tab   the next / previous reachable control, wrapping round; the controls under
//                     one TabGroup (the rows of a list) are one stop: its focused control, else
//                     the one focused last, else its first
//   Down / Up         the focused control's selectOnDown / selectOnUp when set; inside a TabGroup
//                     the next / previous control of the group, staying in it; else the next /
//                     previous reachable control without wrapping (the options of an open
//                     drop-down); not while a multi-line field has focus
//   Enter / Space     ISubmitHandler of the focused control (a button presses, a toggle flips,
//                     a drop-down opens); not while a text field has focus (it owns those keys)
//   Escape            the topmost reachable ICancelHandler (an open drop-down first, then the top
//                     pop-up or dialog); not while a text field has focus (Escape ends the edit)
//   Ctrl+A            selects all of the focused field (InputFieldBase handles it)
//
// Reachable controls are the active, interactable selectables (scroll bars aside) in drawing
// order that no mask hides entirely (a list row scrolled out of view counts), minus everything
// drawn before a raycast target that covers the whole window (the backdrop of a pop-up, a dialog
// or an open drop-down list): what is covered cannot be reached.
// A key the navigation acts on is used up (Input::UseKeyDown) so screens do not see it as well.
// Letters are never touched: with a button focused they still reach the screens' letter handlers.

#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

class Selectable;

// Enter or Space on the focused control.
class ISubmitHandler {
 public:
  virtual ~ISubmitHandler() = default;
  virtual void OnSubmit() = 0;
};

// Escape: the topmost live handler that is not covered is called.
class ICancelHandler {
 public:
  virtual ~ICancelHandler() = default;
  virtual void OnCancel() = 0;
};

// Marks an object whose selectables (the rows of a list) count as one Tab stop, with the arrow
// keys moving among them. Tab comes back to the control of the group focused last.
class TabGroup : public Behaviour {
 public:
  Ref<Selectable> lastFocused;
};

class KeyboardNavigation {
 public:
  static void ProcessKeys();

  // The reachable controls, in focus order (drawing order), every one of them.
  static std::vector<Selectable*> FocusOrder();
  // The Tab stops: FocusOrder with each TabGroup's controls taken as one (its focused control,
  // else the one it focused last, else its first).
  static std::vector<Selectable*> TabStops();
  // Moves the focus by step places through FocusOrder (wrapping when asked); selects the first
  // (or last) when nothing reachable has focus. Returns the newly focused control, or null.
  enum class Wrap { No, Yes };
  static Selectable* MoveFocus(int step, Wrap wrap);
  // Focuses a control from the keyboard: selects it, shows the focus ring and scrolls it into view.
  static void Focus(Selectable* control);

  // True when the focus was last moved with the keyboard: the ring is drawn around the selected
  // object. A mouse press hides it again.
  static bool focusVisible();
  static void SetFocusVisible(bool visible);
};

}  // namespace engine
