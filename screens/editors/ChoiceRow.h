#pragma once
// ChoiceRow: a row bound to one named record (an item group), with the word row's behaviour:
// each Setup adds one toggle listener. Nothing in the application builds one yet. Main thread only.

#include "content/records/ContentRecords.h"
#include "screens/editors/SelectableRow.h"

namespace wp {

class ChoiceRow : public SelectableRow<ItemGroup> {
 public:
  void Setup(const ItemGroupPtr& record, engine::ToggleGroup* group);
};

}  // namespace wp
