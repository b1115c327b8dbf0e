#pragma once
// MediaItemPager: pages through a list of media items one at a time, showing the current item's
// name and playing its video in a video panel, with a previous and a next control.
//
// The pager keeps the very list object it is given (shared with the word lookup screen, which
// empties and refills it for every word it shows), so it follows the current word's items without
// being told. It never reads past the end of that list: next is offered and honoured only while a
// further item exists, and showing an index the list no longer holds stops the video and clears the
// name. Nothing here hides pagerRoot; closing the pager is the scene's business. Main thread only.

#include <memory>

#include "content/records/ContentRecords.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "screens/kit/VideoPanel.h"

namespace wp {

class MediaItemPager : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> pagerRoot;
  engine::Ref<VideoPanel> videoPanel;
  engine::Ref<engine::TextLabel> nameLabel;
  engine::Ref<engine::Button> nextButton;
  engine::Ref<engine::Button> previousButton;
  std::shared_ptr<MediaItemList> items = std::make_shared<MediaItemList>();
  int index = 0;

  // Takes the list (a null or empty one is refused with a warning), starts at its first item and
  // activates pagerRoot.
  void Show(std::shared_ptr<MediaItemList> list);
  void Next();
  void Previous();
  // Previous shown while an item lies before the index, next while one lies after it.
  void UpdateButtons();
  void ShowCurrent();

 private:
  int count() const { return items ? static_cast<int>(items->size()) : 0; }
};

}  // namespace wp
