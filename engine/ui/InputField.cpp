#include "engine/ui/InputField.h"

#include <algorithm>
#include <vector>

#include "engine/core/Input.h"
#include "engine/text/Letters.h"
#include "engine/ui/Canvas.h"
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

// Code point indices where the text's letters (grapheme clusters) start, then its length.
std::vector<int> LetterStarts(std::string_view text) {
  std::vector<int> out;
  int points = 0;
  std::size_t at = 0;
  for (std::size_t boundary : intl::LetterBoundaries(text)) {
    for (; at < boundary && at < text.size(); at = ui_detail::NextBoundary(text, at)) ++points;
    out.push_back(points);
  }
  return out;
}

// The caret one letter on (or back), never inside a letter.
int NextLetter(std::string_view text, int caret) {
  for (int start : LetterStarts(text)) {
    if (start > caret) return start;
  }
  return CodePointCount(text);
}
int PreviousLetter(std::string_view text, int caret) {
  int previous = 0;
  for (int start : LetterStarts(text)) {
    if (start >= caret) break;
    previous = start;
  }
  return previous;
}

// At most room code points of the piece, ending between two letters.
std::string Fitting(std::string_view piece, int room) {
  if (room <= 0) return {};
  int kept = 0;
  for (int start : LetterStarts(piece)) {
    if (start > room) break;
    kept = start;
  }
  return std::string(piece.substr(0, ByteOffset(piece, kept)));
}

// The line of the text the caret is on, and whether it reads right to left.
bool CaretLineIsRightToLeft(std::string_view text, int caret) {
  const std::size_t at = ByteOffset(text, caret);
  const std::size_t from = text.rfind('\n', at == 0 ? 0 : at - 1);
  const std::size_t start = from == std::string_view::npos || from >= at ? 0 : from + 1;
  const std::size_t end = std::min(text.find('\n', at), text.size());
  return intl::IsRightToLeft(text.substr(start, end - start));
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
  // Control as it was when the A went down: a quick chord whose release lands in the frame of the
  // letter still selects, and a Control released before the A in that frame does not.
  const bool control =
      Input::HeldAtKeyDown(KeyCode::A, KeyCode::LeftControl) || Input::HeldAtKeyDown(KeyCode::A, KeyCode::RightControl);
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
    if (characterLimit > 0) insert = Fitting(insert, characterLimit);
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
  // While an input method composes, its keys are its own: the field only shows the composition.
  if (!Input::compositionString().empty() && Input::inputString().empty()) return;
  if (EditSelection()) return;
  const std::string& typed = Input::inputString();
  if (!typed.empty() && !readOnly) {
    // One insertion for the whole text, however many letters it holds (an input method's result).
    std::string insert = typed;
    if (characterLimit > 0) insert = Fitting(insert, characterLimit - CodePointCount(text_));
    if (!insert.empty()) {
      Edit(Spliced(text_, caret_, insert), caret_ + CodePointCount(insert));
    }
  }
  if (!self || !isFocused()) return;
  // Backspace takes back the last code point typed (a vowel sign, an accent), Delete the whole
  // letter after the caret; the caret keys move by whole letters.
  if (Input::GetKeyDown(KeyCode::Backspace) && !readOnly && caret_ > 0) {
    std::string next = text_;
    const std::size_t from = ByteOffset(next, caret_ - 1), to = ByteOffset(next, caret_);
    next.erase(from, to - from);
    Edit(std::move(next), caret_ - 1);
  }
  if (Input::GetKeyDown(KeyCode::Delete) && !readOnly && caret_ < CodePointCount(text_)) {
    std::string next = text_;
    const std::size_t from = ByteOffset(next, caret_), to = ByteOffset(next, NextLetter(text_, caret_));
    next.erase(from, to - from);
    Edit(std::move(next), caret_);
  }
  // Left and right are the screen's: on a right-to-left line, left goes on through the text.
  const bool rtl = CaretLineIsRightToLeft(text_, caret_);
  if (Input::GetKeyDown(KeyCode::LeftArrow)) caret_ = rtl ? NextLetter(text_, caret_) : PreviousLetter(text_, caret_);
  if (Input::GetKeyDown(KeyCode::RightArrow)) caret_ = rtl ? PreviousLetter(text_, caret_) : NextLetter(text_, caret_);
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
  // An input method's composition shows at the caret until it is committed or dropped.
  const std::string& composing = isFocused() && !readOnly ? Input::compositionString() : std::string();
  const std::string shown = composing.empty() ? text_ : Spliced(text_, caret_, composing);
  if (TextBase* t = textComponent.Get()) {
    t->richText = false;
    if (t->text != shown) t->text = shown;
  }
  if (Graphic* p = placeholder.Get()) p->widgetAlpha = shown.empty() ? 1.0f : 0.0f;
}

ScreenRect InputFieldBase::caretRect() const { return CaretRectAt(caret_); }

ScreenRect InputFieldBase::selectionRect() const {
  if (!allSelected() || !isFocused()) return {};
  if (multiLine) {
    TextBase* t = textComponent.Get();
    return t && t->gameObject() ? RectTransform::WorldRectOf(t->gameObject()) : ScreenRect{};
  }
  const ScreenRect from = CaretRectAt(0), to = CaretRectAt(CodePointCount(text_));
  const float left = std::min(from.x, to.x), right = std::max(from.x, to.x);
  return {left, from.y, right - left, from.height};
}

ScreenRect InputFieldBase::CaretRectAt(int caret) const {
  TextBase* t = textComponent.Get();
  if (!t || !isFocused() || !t->gameObject()) return {};
  caret = std::clamp(caret, 0, CodePointCount(text_));
  const ScreenRect box = RectTransform::WorldRectOf(t->gameObject());
  const float s = ui_detail::ScaleOf(t->gameObject());
  const bool bold = t->fontStyle == FontStyle::Bold || t->fontStyle == FontStyle::BoldAndItalic;
  const bool italic = t->fontStyle == FontStyle::Italic || t->fontStyle == FontStyle::BoldAndItalic;
  // The caret stands in the text as shown: within a composition, at the method's cursor.
  const std::string& composing = readOnly ? std::string() : Input::compositionString();
  const std::string shownText = composing.empty() ? text_ : Spliced(text_, caret, composing);
  const std::string_view all = shownText;
  const std::size_t caretByte = ByteOffset(text_, caret) + (composing.empty() ? 0 : Input::compositionCursor());
  const std::string_view before = all.substr(0, caretByte);
  // Lines end at '\n'; the caret's line is the one its prefix ends in.
  const std::size_t lineStart = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
  std::size_t lineEnd = all.find('\n', lineStart);
  if (lineEnd == std::string_view::npos) lineEnd = all.size();
  const int lineIndex = static_cast<int>(std::count(before.begin(), before.end(), '\n'));
  const int lines = static_cast<int>(std::count(all.begin(), all.end(), '\n')) + 1;
  const std::string_view line = all.substr(lineStart, lineEnd - lineStart);
  const float lineHeight = MeasureText("", t->fontSize, bold, italic).height;
  const float lineWidth = MeasureText(line, t->fontSize, bold, italic).width;
  const float caretX = LocateCaret(line, caretByte - lineStart, t->fontSize, bold, italic);
  const float boxW = box.width / s, boxH = box.height / s;
  // The line is placed as the label places it: a right-to-left line aligns from the right.
  const float ax = LineAlignX(t->alignment, intl::IsRightToLeft(line), Canvas::MirroredAt(t->gameObject()));
  const float x = std::max(0.0f, (boxW - lineWidth) * ax) + caretX;
  const float y = (boxH - lineHeight * static_cast<float>(lines)) * ui_detail::AlignY(t->alignment) +
                  lineHeight * static_cast<float>(lineIndex);
  return {box.x + x * s, box.y + y * s, 2.0f * s, lineHeight * s};
}

}  // namespace engine
