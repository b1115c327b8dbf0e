#pragma once
// WordRowList: the editors' word lists of any length. It gives a scrolling list (VirtualList) the
// word-row contract: rows come from the editor's row template and exist only for the words in
// view plus the list's margin; each shows one word of the list given to Show, and switching a row
// on calls the chooser with that word. The chosen word is the list's selection, so it survives
// scrolling; Show starts with none chosen and the view at the top.
//
// The owner keeps this object for as long as it lives; Attach once, then Show as often as the
// words change. Detaching (or destroying this object) leaves the list with no row contract, so a
// list that outlives its editor binds nothing. Cost of Show: O(rows in view). Main thread only.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "content/records/ContentRecords.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/ui/VirtualList.h"
#include "screens/editors/WordListItem.h"

namespace wp {

class WordRowList {
 public:
  using Chooser = std::function<void(const WordPtr&)>;

  WordRowList() = default;
  WordRowList(const WordRowList&) = delete;
  WordRowList& operator=(const WordRowList&) = delete;
  ~WordRowList() { Detach(); }

  void Attach(engine::VirtualList* list, engine::Template<WordListItem> rowTemplate, Chooser chooser);
  void Detach();
  engine::VirtualList* list() const { return list_.Get(); }

  // Lists the words (none chosen, the view at the top).
  void Show(const WordList& words);
  const WordList& words() const { return words_; }
  // The position of the word with that identifier; absent when it is not listed.
  std::optional<std::size_t> IndexOf(const WordPtr& word) const;
  // Scrolls the word's row into view, switches it on and calls the chooser, as a click would;
  // false when the word is not listed.
  bool Choose(const WordPtr& word);
  // Drops the choice without calling the chooser.
  void ClearChoice();
  // The words changed in place (a new text): the rows in view show them again.
  void Refresh();
  // The row that shows the word now; null when it is out of view or not listed.
  WordListItem* RowOf(const WordPtr& word) const;

 private:
  void OnSelected(std::size_t record);

  engine::Ref<engine::VirtualList> list_;
  engine::Template<WordListItem> rowTemplate_;
  Chooser chooser_;
  WordList words_;
  // Bumped by Detach: a row contract handed to an earlier list stays inert.
  std::shared_ptr<WordRowList*> self_;
  engine::ListenerId selectedListener_ = 0;
};

}  // namespace wp
