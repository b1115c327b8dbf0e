#include "screens/learning/MediaItemPager.h"

#include <algorithm>
#include <string_view>

#include "content/data/PackPaths.h"
#include "engine/io/Log.h"

namespace wp {

namespace {
constexpr std::string_view kEmptyListWarning = "Media-item pager: there are no media items to show";

void SetShown(const engine::Ref<engine::Button>& button, bool shown) {
  if (engine::Button* b = button.Get()) b->gameObject()->SetActive(shown);
}
}  // namespace

void MediaItemPager::Show(std::shared_ptr<MediaItemList> list) {
  if (!list || list->empty()) {
    engine::Debug::LogWarning(kEmptyListWarning);
    return;
  }
  items = std::move(list);
  index = 0;
  if (engine::GameObject* root = pagerRoot.Get()) root->SetActive(true);
  UpdateButtons();
  ShowCurrent();
}

void MediaItemPager::Next() {
  if (index + 1 >= count()) return;
  ++index;
  UpdateButtons();
  ShowCurrent();
}

void MediaItemPager::Previous() {
  if (index <= 0 || count() == 0) return;
  // A list that shrank meanwhile: step back onto its last item rather than beyond it.
  index = std::min(index - 1, count() - 1);
  UpdateButtons();
  ShowCurrent();
}

void MediaItemPager::UpdateButtons() {
  SetShown(previousButton, index > 0 && count() > 0);
  SetShown(nextButton, index + 1 < count());
}

void MediaItemPager::ShowCurrent() {
  if (index < 0 || index >= count() || !(*items)[static_cast<size_t>(index)]) {
    if (engine::TextLabel* label = nameLabel.Get()) label->text.clear();
    if (VideoPanel* panel = videoPanel.Get()) panel->Stop();
    return;
  }
  const MediaItemPtr& item = (*items)[static_cast<size_t>(index)];
  if (engine::TextLabel* label = nameLabel.Get()) label->text = item->name.value_or("");
  VideoPanel* panel = videoPanel.Get();
  if (!panel) return;
  if (!item->videoFile || item->videoFile->empty()) {
    panel->Stop();
    return;
  }
  std::optional<std::string> path;
  if (PackPaths* paths = PackPaths::Instance()) {
    path =
        item->isCustom != 0 ? paths->GetUserMediaItemPath(item->videoFile) : paths->GetMediaItemPath(item->videoFile);
  }
  panel->PlayFile(path);
}

}  // namespace wp
