#include "screens/learning/WordBrowserRow.h"

#include <string_view>

#include "engine/io/Log.h"

namespace wp::learning {

namespace {
constexpr std::string_view kMissingLabelError = "Word row: the row has no label";
}  // namespace

void WordListItem::Setup(const WordPtr& word, engine::ToggleGroup* group) {
  item = word;
  if (engine::Toggle* t = toggle.Get()) {
    t->SetGroup(group);
    t->onValueChanged.AddListener(this, &WordListItem::OnToggleChanged);
  }
  Show(word);
}

void WordListItem::Show(const WordPtr& word) {
  item = word;
  SetLabel(word && word->text ? *word->text : std::string());
}

void WordListItem::SetLabel(const std::string& text) {
  engine::TextLabel* l = label.Get();
  if (!l) {
    engine::Debug::LogError(kMissingLabelError);
    return;
  }
  l->text = text;
}

void WordListItem::RaiseSelected() { Selected.Invoke(item); }

void WordListItem::OnToggleChanged(bool isOn) {
  if (isOn) RaiseSelected();
}

void WordListItem::OnDestroy() {
  if (engine::Toggle* t = toggle.Get()) t->onValueChanged.RemoveAllListeners();
}

}  // namespace wp::learning
