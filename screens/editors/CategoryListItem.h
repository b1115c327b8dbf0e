#pragma once
// CategoryListItem: the category row of the category editor, bound to one Category.
//
// Setup binds, joins the group and writes the name but adds no toggle listener, so it may be run
// again on a live row to rebind it to a changed record (the editor does so after a rename). The
// listener is added once, at Start: a toggle switched on before the row's first frame raises
// nothing. Main thread only.

#include "content/records/ContentRecords.h"
#include "screens/editors/SelectableRow.h"

namespace wp {

class CategoryListItem : public SelectableRow<Category> {
 public:
  void Setup(const CategoryPtr& category, engine::ToggleGroup* group);
  void Start() override;
};

}  // namespace wp
