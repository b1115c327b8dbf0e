#pragma once
// Text input fields: the rich TextInputField and the legacy InputField (the same behaviour; two
// types so that screens can tell them apart).
//
// Editing: while the field is the selected object and interactable, the characters typed in the
// frame are inserted at the caret (up to characterLimit code points when it is > 0); Backspace and
// Delete remove one code point; Left, Right, Home and End move the caret. Return (single-line
// fields) raises onSubmit, then onEndEdit, and keeps the selection (the field stays focused).
// Escape raises onEndEdit and gives up the selection. Ctrl+A selects the whole text: the next typed
// characters replace it, Backspace or Delete clears it, a caret key ends the selection. Selecting the field (a click,
// or EventSystem::SetSelectedGameObject) raises onSelect; losing the selection raises onEndEdit and then onDeselect.
// Every event carries the field's text.
//
// Setting the text from code: SetText raises onValueChanged when the text changes (and only then),
// exactly like typing; SetTextWithoutNotify never raises it. Neither raises onEndEdit or onSubmit.

#include <string>

#include "engine/core/Event.h"
#include "engine/core/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

class InputFieldBase : public Selectable, public ITextInputTarget, public IPointerClickHandler {
 public:
  // Shows the text (made rich-text-free: what the user typed is shown as typed).
  Ref<TextBase> textComponent;
  // Shown while the text is empty.
  Ref<Graphic> placeholder;
  int characterLimit = 0;
  bool multiLine = false;
  bool readOnly = false;

  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;
  Event<const std::string&> onSubmit;
  Event<const std::string&> onSelect;
  Event<const std::string&> onDeselect;

  const std::string& text() const { return text_; }
  void SetText(const std::string& value);
  void SetTextWithoutNotify(const std::string& value);

  // Caret in code points from the start of the text.
  int caretPosition() const { return caret_; }
  void SetCaretPosition(int position);
  // Selected and interactable: typing goes into this field.
  bool isFocused() const;
  void ActivateInputField() { Select(); }
  void DeactivateInputField();

  // Where the caret is drawn, in window pixels (zero size when it is not shown).
  ScreenRect caretRect() const;

  // The whole text selected (Ctrl+A); cleared by any edit, caret move, SetText or losing focus.
  bool allSelected() const { return allSelected_ && !text_.empty(); }
  void SelectAll() { allSelected_ = !text_.empty(); }
  // Where the selection is drawn, in window pixels (zero size when nothing is selected).
  ScreenRect selectionRect() const;

  void Update() override;
  void LateUpdate() override;
  void OnSelect() override;
  void OnDeselect() override;
  void OnPointerClick(const PointerEventData& data) override;

 private:
  void Edit(std::string next, int caret);
  void ShowText();
  ScreenRect CaretRectAt(int caret) const;
  // Applies Ctrl+A and the keys that act on a whole selection; true when the frame's keys are spent.
  bool EditSelection();
  // Ends the edit: onEndEdit now, and the selection given up without raising it again.
  void EndEdit();
  std::string text_;
  int caret_ = 0;
  bool endEditRaised_ = false;
  bool allSelected_ = false;
};

class TextInputField : public InputFieldBase {};
class InputField : public InputFieldBase {};

}  // namespace engine
