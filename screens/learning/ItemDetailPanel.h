#pragma once
// ItemDetailPanel: shows one member of an item group, either its picture alone (a member with a
// picture and neither a video nor a name) or a media view with its video, picture and name, each
// part hidden when the member lacks it.
//
// Files lie in the item-group media folder of the active pack's tree: the picture path is handed
// to the picture loader relative to the persistent data folder, the video path in full. The
// picture-only view neither stops nor starts the video. Main thread only.

#include <optional>
#include <string>

#include "content/records/ContentRecords.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "screens/kit/VideoPanel.h"

namespace wp {

class ItemDetailPanel : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> panelRoot;
  engine::Ref<engine::Image> fullPicture;
  engine::Ref<engine::GameObject> mediaRoot;
  engine::Ref<engine::GameObject> pictureRoot;
  engine::Ref<engine::Image> picture;
  engine::Ref<VideoPanel> videoPanel;
  engine::Ref<engine::TextLabel> nameLabel;

  void Show(const OptText& pictureFile, const OptText& videoFile, const OptText& name);
  // Stops the video, hides the panel and both views, empties the name.
  void Hide();

  // <active pack>/<media>/<groups>/<file>, and the same under the persistent data folder.
  static std::string MemberPicturePath(const std::string& fileName);
  static std::string MemberVideoPath(const std::string& fileName);
};

}  // namespace wp
