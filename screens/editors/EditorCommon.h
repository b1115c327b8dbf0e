#pragma once
// Small pieces the editor screens share: the letter drop-down, the view/edit buttons and the
// ordering of a linked-word list.

#include <functional>
#include <string>

#include "content/data/DataManager.h"
#include "content/records/ContentRecords.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

namespace wp::editor_common {

// Clears the drop-down and offers the letters without a base letter (an empty base letter keeps
// a letter out too), upper-cased with the current culture, in the letters' order.
void FillLetterDropdown(engine::TextDropdown& dropdown, const LetterMap& letters);
// The index of the first option whose lower-cased text equals the letter; -1 when none does.
int OptionIndexOf(const engine::TextDropdown& dropdown, const std::string& letter);
// The letter named by the option at index (its text lower-cased); null when there is none.
LetterPtr LetterAt(const engine::TextDropdown& dropdown, const LetterMap& letters, int index);
// The letter's name for a typed character (lower-cased), or "" when typing it must be ignored:
// the data are not ready, it is no letter of the copy, or it is a variant (any base letter text).
std::string TypedLetterName(char32_t typed, const LetterMap& letters);
// Orders words by search key, ordinal ignoring case; equal keys keep their order.
void SortBySearchKey(WordList& words);
// Whether the list holds a word with this word's identifier (false for a null word).
bool ContainsWord(const WordList& words, const WordPtr& word);
void SetShown(const engine::Ref<engine::Button>& button, bool shown);
// The buttons beside an editor's text field. View mode: the field is read-only and edit and
// view-mode buttons show; edit mode: the reverse, and the field is selected for typing.
struct ModeButtons {
  const engine::Ref<engine::Button>& edit;
  const engine::Ref<engine::Button>& viewMode;
  const engine::Ref<engine::Button>& save;
  const engine::Ref<engine::Button>& cancel;
};
void ShowEditMode(bool editing, const engine::Ref<engine::TextInputField>& input, const ModeButtons& buttons);
void ScrollToTop(const engine::Ref<engine::ScrollRect>& scroll);
// Keeps a control greyed while a condition does not hold (a "change picture" with nothing chosen),
// checked every frame before the frame's input is acted on by the next one. The condition must not
// outlive what it reads: bind it to an object of the same screen.
class InteractableWhile : public engine::Behaviour {
 public:
  engine::Ref<engine::Selectable> target;
  std::function<bool()> condition;
  void Start() override { Apply(); }
  void Update() override { Apply(); }

 private:
  void Apply() {
    if (engine::Selectable* control = target.Get(); control && condition) control->SetInteractable(condition());
  }
};
// Adds an InteractableWhile to the control's object.
void MakeInteractableWhile(engine::Selectable* control, std::function<bool()> condition);
// The text of a key of the pack's text table; the key itself without a data manager.
std::string TextOf(const std::string& key);
// The text with every "{name}" replaced by name (the text as it is when it has none).
std::string WithName(std::string text, const std::string& name);

}  // namespace wp::editor_common
