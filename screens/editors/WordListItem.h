#pragma once
// WordListItem: the word row of the editors' lists and the chosen-word chip of the new-item
// pop-ups, bound to one WordEntry. Each Setup adds one toggle listener, so owners set a row up
// once. Main thread only.

#include "content/records/ContentRecords.h"
#include "screens/editors/SelectableRow.h"

namespace wp {

class WordListItem : public SelectableRow<WordEntry> {
 public:
  // Binds the word, joins the group, listens to the toggle and writes WordEntry::text.
  void Setup(const WordPtr& word, engine::ToggleGroup* group);
};

}  // namespace wp
