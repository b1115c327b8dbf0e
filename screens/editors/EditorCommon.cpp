#include "screens/editors/EditorCommon.h"

#include <algorithm>

#include "engine/core/EventSystem.h"
#include "engine/text/Casing.h"
#include "engine/text/CodePoints.h"
#include "engine/text/Collation.h"

namespace wp::editor_common {

void FillLetterDropdown(engine::TextDropdown& dropdown, const LetterMap& letters) {
  dropdown.ClearOptions();
  std::vector<std::string> options;
  for (const auto& [name, letter] : letters) {
    if (!letter || letter->baseLetter.has_value()) continue;
    options.push_back(engine::intl::ToUpperSimple(letter->name.value_or(name)));
  }
  dropdown.AddOptions(options);
  dropdown.RefreshShownValue();
}

int OptionIndexOf(const engine::TextDropdown& dropdown, const std::string& letter) {
  for (int i = 0; i < dropdown.optionCount(); ++i) {
    if (engine::intl::ToLowerSimple(dropdown.OptionText(i)) == letter) return i;
  }
  return -1;
}

LetterPtr LetterAt(const engine::TextDropdown& dropdown, const LetterMap& letters, int index) {
  if (index < 0 || index >= dropdown.optionCount()) return nullptr;
  const LetterPtr* found = letters.Find(engine::intl::ToLowerSimple(dropdown.OptionText(index)));
  return found ? *found : nullptr;
}

std::string TypedLetterName(char32_t typed, const LetterMap& letters) {
  const DataManager* data = DataManager::Instance();
  if (data == nullptr || !data->IsReady()) return {};
  const std::string name = engine::intl::ToLowerSimple(engine::intl::FromCodePoint(typed));
  const LetterPtr* found = letters.Find(name);
  if (found == nullptr || !*found) return {};
  const OptText& base = (*found)->baseLetter;
  if (base && !base->empty()) return {};
  return name;
}

void SortBySearchKey(WordList& words) {
  std::stable_sort(words.begin(), words.end(), [](const WordPtr& a, const WordPtr& b) {
    const std::string ka = a && a->searchKey ? *a->searchKey : std::string();
    const std::string kb = b && b->searchKey ? *b->searchKey : std::string();
    return engine::intl::CompareOrdinalIgnoreCase(ka, kb) < 0;
  });
}

void SetShown(const engine::Ref<engine::Button>& button, bool shown) {
  if (engine::Button* b = button.Get()) {
    if (b->gameObject()->activeSelf() != shown) b->gameObject()->SetActive(shown);
  }
}

bool ContainsWord(const WordList& words, const WordPtr& word) {
  if (!word) return false;
  return std::any_of(words.begin(), words.end(), [&](const WordPtr& w) { return w && w->id == word->id; });
}

void ShowEditMode(bool editing, const engine::Ref<engine::TextInputField>& input, const ModeButtons& buttons) {
  SetShown(buttons.edit, !editing);
  SetShown(buttons.viewMode, !editing);
  SetShown(buttons.save, editing);
  SetShown(buttons.cancel, editing);
  engine::TextInputField* field = input.Get();
  if (field == nullptr) return;
  field->SetInteractable(editing);
  if (editing) {
    engine::EventSystem::current().SetSelectedGameObject(field->gameObject());
  } else if (engine::EventSystem::current().currentSelectedGameObject() == field->gameObject()) {
    // A read-only field keeps no focus: typed letters go back to the screen's letter keys.
    engine::EventSystem::current().SetSelectedGameObject(nullptr);
  }
}

void ScrollToTop(const engine::Ref<engine::ScrollRect>& scroll) {
  if (engine::ScrollRect* s = scroll.Get()) {
    if (engine::Scrollbar* bar = s->verticalScrollbar.Get()) bar->SetValue(1.0f);
  }
}

std::string TextOf(const std::string& key) {
  const DataManager* data = DataManager::Instance();
  return data ? data->GetText(key) : key;
}

std::string WithName(std::string text, const std::string& name) {
  static constexpr std::string_view kPlaceholder = "{name}";
  for (std::size_t at = text.find(kPlaceholder); at != std::string::npos;
       at = text.find(kPlaceholder, at + name.size())) {
    text.replace(at, kPlaceholder.size(), name);
  }
  return text;
}

void MakeInteractableWhile(engine::Selectable* control, std::function<bool()> condition) {
  if (!control) return;
  auto* keeper = control->gameObject()->AddComponent<InteractableWhile>();
  keeper->target = control;
  keeper->condition = std::move(condition);
  control->SetInteractable(keeper->condition());
}

}  // namespace wp::editor_common
