#include "engine/ui/InputField.h"

#include <algorithm>

#include "engine/core/Input.h"
#include "engine/ui/UiInternal.h"

namespace engine {

using ui_detail::ByteOffset;
using ui_detail::CodePointCount;

namespace {

// text with piece inserted before code point caret.
std::string Spliced(const std::string& text, int caret, std::string_view piece) {
  const std::size_t at = ByteOffset(text, caret);
  std::string out;
  out.reserve(text.size() + piece.size());
  out.append(text, 0, at);
  out.append(piece);
  out.append(text, at, std::string::npos);
  return out;
}

}  // namespace

void InputFieldBase::SetText(const std::string& value) {
  if (value == text_) return;
  allSelected_ = false;
  text_ = value;
  caret_ = std::min(caret_, CodePointCount(text_));
  ShowText();
  onValueChanged.Invoke(text_);
}

void InputFieldBase::SetTextWithoutNotify(const std::string& value) {
  allSelected_ = false;
  text_ = value;
  caret_ = std::min(caret_, CodePointCount(text_));
  ShowText();
}

void InputFieldBase::SetCaretPosition(int position) { caret_ = std::clamp(position, 0, CodePointCount(text_)); }

bool InputFieldBase::isFocused() const {
  return gameObject() && isActiveAndEnabled() && IsInteractable() &&
         EventSystem::current().currentSelectedGameObject() == gameObject();
}

void InputFieldBase::DeactivateInputField() {
  if (gameObject() && EventSystem::current().currentSelectedGameObject() == gameObject()) {
    EventSystem::current().SetSelectedGameObject(nullptr);
  }
}

void InputFieldBase::Edit(std::string next, int caret) {
  caret_ = std::clamp(caret, 0, CodePointCount(next));
  if (next == text_) return;
  text_ = std::move(next);
  ShowText();
  onValueChanged.Invoke(text_);
}

void InputFieldBase::EndEdit() {
  onEndEdit.Invoke(text_);
  endEditRaised_ = true;
  DeactivateInputField();
  endEditRaised_ = false;
}

bool InputFieldBase::EditSelection() {
  const bool control = Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl);
  if (control && Input::GetKeyDown(KeyCode::A)) {
    SelectAll();
    caret_ = CodePointCount(text_);
    return true;
  }
  if (!allSelected()) return false;
  const std::string& typed = Input::inputString();
  const bool erase = Input::GetKeyDown(KeyCode::Backspace) || Input::GetKeyDown(KeyCode::Delete);
  if (!readOnly && (erase || !typed.empty())) {
    allSelected_ = false;
    std::string insert = erase ? std::string() : typed;
    if (characterLimit > 0) insert.resize(ByteOffset(insert, characterLimit));
    Edit(insert, CodePointCount(insert));
    return true;
  }
  for (KeyCode key : {KeyCode::LeftArrow, KeyCode::Home}) {
    if (Input::GetKeyDown(key)) {
      allSelected_ = false;
      caret_ = 0;
      return true;
    }
  }
  for (KeyCode key : {KeyCode::RightArrow, KeyCode::End}) {
    if (Input::GetKeyDown(key)) {
      allSelected_ = false;
      caret_ = CodePointCount(text_);
      return true;
    }
  }
  return false;
}

void InputFieldBase::Update() {
  if (!isFocused()) return;
  Ref<InputFieldBase> self(this);
  if (EditSelection()) return;
  const std::string& typed = Input::inputString();
  if (!typed.empty() && !readOnly) {
    std::string insert = typed;
    if (characterLimit > 0) {
      const int room = std::max(0, characterLimit - CodePointCount(text_));
      insert.resize(ByteOffset(insert, room));
    }
    if (!insert.empty()) {
      Edit(Spliced(text_, caret_, insert), caret_ + CodePointCount(insert));
    }
  }
  if (!self || !isFocused()) return;
  if (Input::GetKeyDown(KeyCode::Backspace) && !readOnly && caret_ > 0) {
    std::string next = text_;
    const std::size_t from = ByteOffset(next, caret_ - 1), to = ByteOffset(next, caret_);
    next.erase(from, to - from);
    Edit(std::move(next), caret_ - 1);
  }
  if (Input::GetKeyDown(KeyCode::Delete) && !readOnly && caret_ < CodePointCount(text_)) {
    std::string next = text_;
    const std::size_t from = ByteOffset(next, caret_), to = ByteOffset(next, caret_ + 1);
    next.erase(from, to - from);
    Edit(std::move(next), caret_);
  }
  if (Input::GetKeyDown(KeyCode::LeftArrow)) caret_ = std::max(0, caret_ - 1);
  if (Input::GetKeyDown(KeyCode::RightArrow)) caret_ = std::min(CodePointCount(text_), caret_ + 1);
  if (Input::GetKeyDown(KeyCode::Home)) caret_ = 0;
  if (Input::GetKeyDown(KeyCode::End)) caret_ = CodePointCount(text_);
  if (!self || !isFocused()) return;
  if (Input::GetKeyDown(KeyCode::Return)) {
    if (multiLine) {
      if (!readOnly && (characterLimit <= 0 || CodePointCount(text_) < characterLimit)) {
        Edit(Spliced(text_, caret_, "\n"), caret_ + 1);
      }
    } else {
      // The field keeps the focus: what is typed next is still the field's (a search to refine, a
      // name to correct), not a shortcut of the screen below.
      onSubmit.Invoke(text_);
      if (self) onEndEdit.Invoke(text_);
      return;
    }
  }
  if (self && isFocused() && Input::GetKeyDown(KeyCode::Escape)) EndEdit();
}

void InputFieldBase::LateUpdate() {
  Selectable::LateUpdate();
  ShowText();
}

void InputFieldBase::OnSelect() {
  caret_ = CodePointCount(text_);
  onSelect.Invoke(text_);
}

void InputFieldBase::OnDeselect() {
  allSelected_ = false;
  if (!endEditRaised_) onEndEdit.Invoke(text_);
  onDeselect.Invoke(text_);
}

void InputFieldBase::OnPointerClick(const PointerEventData& data) {
  if (data.button == 0 && isActiveAndEnabled() && IsInteractable() && !isFocused()) Select();
}

void InputFieldBase::ShowText() {
  if (TextBase* t = textComponent.Get()) {
    t->richText = false;
    t->text = text_;
  }
  if (Graphic* p = placeholder.Get()) p->widgetAlpha = text_.empty() ? 1.0f : 0.0f;
}

ScreenRect InputFieldBase::caretRect() const { return CaretRectAt(caret_); }

ScreenRect InputFieldBase::selectionRect() const {
  if (!allSelected() || !isFocused()) return {};
  if (multiLine) {
    TextBase* t = textComponent.Get();
    return t && t->gameObject() ? RectTransform::WorldRectOf(t->gameObject()) : ScreenRect{};
  }
  const ScreenRect from = CaretRectAt(0), to = CaretRectAt(CodePointCount(text_));
  return {from.x, from.y, to.x - from.x, from.height};
}

ScreenRect InputFieldBase::CaretRectAt(int caret) const {
  TextBase* t = textComponent.Get();
  if (!t || !isFocused() || !t->gameObject()) return {};
  caret = std::clamp(caret, 0, CodePointCount(text_));
  const ScreenRect box = RectTransform::WorldRectOf(t->gameObject());
  const float s = ui_detail::ScaleOf(t->gameObject());
  const bool bold = t->fontStyle == FontStyle::Bold || t->fontStyle == FontStyle::BoldAndItalic;
  const bool italic = t->fontStyle == FontStyle::Italic || t->fontStyle == FontStyle::BoldAndItalic;
  const std::string_view all = text_;
  const std::string_view before = all.substr(0, ByteOffset(all, caret));
  // Lines end at '\n'; the caret's line is the one its prefix ends in.
  const std::size_t lineStart = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
  std::size_t lineEnd = all.find('\n', lineStart);
  if (lineEnd == std::string_view::npos) lineEnd = all.size();
  const int lineIndex = static_cast<int>(std::count(before.begin(), before.end(), '\n'));
  const int lines = static_cast<int>(std::count(all.begin(), all.end(), '\n')) + 1;
  const float lineHeight = MeasureText("", t->fontSize, bold, italic).height;
  const float lineWidth = MeasureText(all.substr(lineStart, lineEnd - lineStart), t->fontSize, bold, italic).width;
  const float prefixWidth = MeasureText(before.substr(lineStart), t->fontSize, bold, italic).width;
  const float boxW = box.width / s, boxH = box.height / s;
  const float x = std::max(0.0f, (boxW - lineWidth) * ui_detail::AlignX(t->alignment)) + prefixWidth;
  const float y = (boxH - lineHeight * static_cast<float>(lines)) * ui_detail::AlignY(t->alignment) +
                  lineHeight * static_cast<float>(lineIndex);
  return {box.x + x * s, box.y + y * s, 2.0f * s, lineHeight * s};
}

}  // namespace engine
