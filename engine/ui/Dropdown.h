#pragma once
// The drop-down: a caption showing the chosen option and, when clicked, a pop-up list of the
// options with their pictures.
//
// value: the index of the chosen option. With options it always lies in 0 .. count - 1 (a value
// outside, -1 included, is clamped into that range); without options it is 0. SetValue raises
// onValueChanged only when the value changes; ClearOptions resets it to 0 and AddOptions keeps
// it, both without raising anything.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

class ScrollRect;

struct OptionData {
  std::string text;
  std::shared_ptr<Sprite> image;
  Color color = Color::white();
};

class TextDropdown : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  // The drawn downward chevron beside the caption: white on transparent (an image's colour tints
  // it), square, made once and shared by every drop-down.
  static std::shared_ptr<Sprite> ChevronSprite();

  // Shows the chosen option's text, picture and colour (the picture's colour is the option's).
  Ref<TextBase> captionText;
  Ref<Image> captionImage;
  // The pop-up list: rows of this height (canvas units), at most this tall before it scrolls.
  float itemHeight = 40.0f;
  float listMaxHeight = 280.0f;

  Event<int> onValueChanged;
  // Raised after the pop-up list was built (with its root object), for behaviours that scroll it.
  Event<GameObject*> onListShown;

  void ClearOptions();
  void AddOptions(const std::vector<OptionData>& options);
  void AddOptions(const std::vector<std::string>& texts);
  const std::vector<OptionData>& options() const { return options_; }
  int optionCount() const { return static_cast<int>(options_.size()); }
  // The text of an option; empty (and a warning) out of range.
  std::string OptionText(int index) const;

  int value() const { return value_; }
  void SetValue(int value);
  void SetValueWithoutNotify(int value);
  // Shows the chosen option in the caption again.
  void RefreshShownValue();

  // Opens and closes the pop-up list (a click on the drop-down toggles it; a click on an option
  // chooses it; a click anywhere else closes it).
  void Show();
  void Hide();
  bool IsExpanded() const { return list_.IsAlive(); }
  // The open list's scroll view (null while closed).
  ScrollRect* listScrollRect() const;

  void OnPointerClick(const PointerEventData& data) override;
  // Enter or Space while focused: opens the list with the chosen option focused (or closes it).
  void OnSubmit() override;
  void OnDisable() override;

 private:
  void Choose(int index);
  int Clamp(int value) const;
  std::vector<OptionData> options_;
  int value_ = 0;
  Ref<GameObject> list_;
  Ref<GameObject> blocker_;
};

}  // namespace engine
