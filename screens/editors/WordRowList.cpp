#include "screens/editors/WordRowList.h"

#include <memory>
#include <string>
#include <utility>

namespace wp {

void WordRowList::Attach(engine::VirtualList* list, engine::Template<WordListItem> rowTemplate, Chooser chooser) {
  Detach();
  list_ = list;
  rowTemplate_ = std::move(rowTemplate);
  chooser_ = std::move(chooser);
  if (list == nullptr) return;
  self_ = std::make_shared<WordRowList*>(this);
  std::weak_ptr<WordRowList*> weak = self_;
  list->makeRow = [weak](engine::GameObject* parent) -> engine::GameObject* {
    const auto self = weak.lock();
    WordListItem* row = self ? engine::Instantiate((*self)->rowTemplate_, parent) : nullptr;
    if (row == nullptr) return nullptr;
    row->Setup(nullptr, nullptr);  // the list puts the toggle in its own group
    return row->gameObject();
  };
  list->bindRow = [weak](engine::GameObject* row, std::size_t record) {
    const auto self = weak.lock();
    auto* item = row->GetComponent<WordListItem>();
    if (!self || item == nullptr || record >= (*self)->words_.size()) return;
    const WordPtr& word = (*self)->words_[record];
    item->item = word;
    item->SetLabel(word && word->text ? *word->text : std::string());
  };
  selectedListener_ = list->onSelected.AddListener([weak](std::size_t record) {
    if (const auto self = weak.lock()) (*self)->OnSelected(record);
  });
}

void WordRowList::Detach() {
  self_.reset();
  if (engine::VirtualList* list = list_.Get()) {
    list->makeRow = nullptr;
    list->bindRow = nullptr;
    list->onSelected.RemoveListener(selectedListener_);
  }
  selectedListener_ = 0;
  list_ = nullptr;
}

void WordRowList::Show(const WordList& words) {
  words_ = words;
  engine::VirtualList* list = list_.Get();
  if (list == nullptr) return;
  if (engine::ScrollRect* scroll = list->scrollRect.Get()) {
    if (engine::Scrollbar* bar = scroll->verticalScrollbar.Get()) bar->SetValue(1.0f);
    scroll->SetVerticalNormalizedPosition(1.0f);
  }
  list->SetSelected(std::nullopt);
  list->SetCount(words_.size());
}

std::optional<std::size_t> WordRowList::IndexOf(const WordPtr& word) const {
  if (!word) return std::nullopt;
  for (std::size_t i = 0; i < words_.size(); ++i) {
    if (words_[i] && words_[i]->id == word->id) return i;
  }
  return std::nullopt;
}

bool WordRowList::Choose(const WordPtr& word) {
  const std::optional<std::size_t> index = IndexOf(word);
  engine::VirtualList* list = list_.Get();
  if (!index || list == nullptr) return false;
  list->ScrollTo(*index);
  list->SetSelected(*index);
  OnSelected(*index);
  return true;
}

void WordRowList::ClearChoice() {
  if (engine::VirtualList* list = list_.Get()) list->SetSelected(std::nullopt);
}

void WordRowList::Refresh() {
  if (engine::VirtualList* list = list_.Get()) list->Refresh();
}

WordListItem* WordRowList::RowOf(const WordPtr& word) const {
  const std::optional<std::size_t> index = IndexOf(word);
  engine::VirtualList* list = list_.Get();
  engine::GameObject* row = index && list ? list->RowOf(*index) : nullptr;
  return row ? row->GetComponent<WordListItem>() : nullptr;
}

void WordRowList::OnSelected(std::size_t record) {
  if (record >= words_.size() || !chooser_) return;
  const WordPtr word = words_[record];  // the chooser may list other words
  chooser_(word);
}

}  // namespace wp
