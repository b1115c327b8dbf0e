#pragma once
// DropdownScrollSync: scrolls a drop-down's open list so that the selected option sits in the
// middle of the visible rows where the list allows it. ScheduleScroll scrolls one frame later (the
// open list has its rows and sizes by then). Keeps no state. Main thread only.

#include "engine/core/GameObject.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace wp {

class DropdownScrollSync : public engine::Behaviour {
 public:
  engine::Ref<engine::TextDropdown> dropdown;
  engine::Ref<engine::RectTransform> viewport;
  // 1 shows the top of the list, 0 its bottom.
  engine::Ref<engine::Scrollbar> scrollbar;
  // One row of the list; its height is the row height.
  engine::Ref<engine::RectTransform> itemRect;

  void ScheduleScroll();
  engine::Coroutine ScrollNextFrame();
  // Nothing when a part is missing or the row height is not positive.
  void ScrollToSelected();
};

}  // namespace wp
