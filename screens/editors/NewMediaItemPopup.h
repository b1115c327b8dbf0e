#pragma once
// NewMediaItemPopup: the pop-up in which the user creates a media item of the active pack: a
// name, a video and at least one chosen word. The twin of NewCategoryPopup (the same word chooser,
// per-frame rules and result event) with a video in place of the picture.
//
// Picking a video only remembers it and plays it in the preview; a cancelled dialog is logged and
// keeps an earlier pick. Save copies the video into the user-data folder of media-item videos
// under a new time-stamped name (MediaImport), adds the item as a user-made one and links every
// chosen word to it, all in one transaction (DataManager::SaveNewMediaItem), and closes. The item's name is the
// name exactly as typed. Closing reports (saved, the added item or null) through resultReady,
// deletes the pop-up's working file in the temporary-cache folder when it exists, and destroys
// the pop-up. A failed copy or save keeps the pop-up open with the save-failed message (logged):
// nothing of the item is kept and a copied video is removed again. Main thread only.

#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "screens/editors/NewCategoryPopupChooser.h"
#include "screens/kit/VideoPanel.h"

namespace wp {

class NewMediaItemPopup : public PopupWordChooser {
 public:
  using ResultEvent = engine::Event<bool, MediaItemPtr>;

  // Followed by the item's name.
  static constexpr std::string_view kAddFailedPrefix = "The new media item could not be added: ";

  engine::Ref<VideoPanel> videoPreview;
  ResultEvent resultReady;

  NewMediaItemPopup();

  template <class O>
  void AddResultListener(O* owner, void (O::*handler)(bool, MediaItemPtr)) {
    resultReady.AddListener(owner, handler);
  }
  template <class O>
  void RemoveResultListener(O* owner, void (O::*handler)(bool, MediaItemPtr)) {
    resultReady.RemoveListener(owner, handler);
  }

  void ChooseVideo();
  void OnVideoChosen(const std::vector<std::string>& paths);
  void Save();
  void Cancel();
  void Close(bool saved, MediaItemPtr item);

  // The working file of the temporary-cache folder that closing removes (setting
  // "NewMediaItemPopup.workingFile"); a plain file name only.
  static std::string WorkingFileName();

 private:
  void DeleteWorkingFile() const;
};

}  // namespace wp
