#include "screens/learning/DropdownScrollSync.h"

#include <algorithm>
#include <cmath>

namespace wp {

void DropdownScrollSync::ScheduleScroll() { StartCoroutine(ScrollNextFrame()); }

engine::Coroutine DropdownScrollSync::ScrollNextFrame() {
  co_await engine::NextFrame{};
  ScrollToSelected();
}

void DropdownScrollSync::ScrollToSelected() {
  engine::TextDropdown* list = dropdown.Get();
  engine::RectTransform* view = viewport.Get();
  engine::Scrollbar* bar = scrollbar.Get();
  engine::RectTransform* item = itemRect.Get();
  if (!list || !view || !bar || !item) return;
  const float viewHeight = view->rect().height;
  const float itemHeight = item->rect().height;
  if (!(itemHeight > 0.0f)) return;
  const int visible = static_cast<int>(std::floor(viewHeight / itemHeight));
  const int extra = std::max(list->optionCount() - visible, 0);
  if (extra == 0) {
    bar->SetValue(1.0f);
    return;
  }
  const float t = std::clamp(static_cast<float>(list->value()) - static_cast<float>(visible - 1) * 0.5f, 0.0f,
                             static_cast<float>(extra));
  bar->SetValue(1.0f - t / static_cast<float>(extra));
}

}  // namespace wp
