/*
 * Adds the video side to the shared word chooser: picking and previewing a video, building the
 * media-item record and reporting the result. ChooseVideo leads through the dialog's callback to
 * OnVideoChosen, which fills pickedPath, one of the fields the inherited SaveNewEntry requires.
 * Save passes that sequence a callback that builds the record, and both Save and Cancel end in
 * Close.
 */
#include "screens/editors/NewMediaItemPopup.h"

#include "engine/io/Application.h"
#include "engine/io/DateTime.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/io/Settings.h"
#include "screens/editors/MediaImport.h"
#include "screens/editors/NewCategoryPopup.h"

namespace wp {

NewMediaItemPopup::NewMediaItemPopup() {
  // The base class leaves these two keys empty, so each kind of pop-up has to set its own.
  dialogTitleKey = MediaImport::kVideoDialogTitleKey;
  loadButtonKey = MediaImport::kLoadButtonKey;
}

void NewMediaItemPopup::ChooseVideo() {
  MediaImport::OpenLoadDialog(
      this, MediaImport::VideoFilter(), [this](const std::vector<std::string>& paths) { OnVideoChosen(paths); },
      [] { MediaImport::LogCancelled(); }, dialogTitleKey);
}

void NewMediaItemPopup::OnVideoChosen(const std::vector<std::string>& paths) {
  const std::optional<std::string> picked = MediaImport::FirstExistingPath(paths);
  // Returning before pickedPath is touched keeps an earlier pick and its preview when the result
  // names no existing file.
  if (!picked) return;
  pickedPath = *picked;
  engine::Debug::Log(std::string(MediaImport::kVideoPickedPrefix) + *picked);
  if (VideoPanel* preview = videoPreview.Get()) preview->PlayFile(*picked);
}

void NewMediaItemPopup::Save() {
  // Declared outside the callback, which runs inside SaveNewEntry and fills it by reference, so
  // the saved item is still at hand for Close.
  MediaItemPtr added;
  const bool saved =
      SaveNewEntry({ImportDestination::MediaItemVideo, MediaImport::MediaItemTag(),
                    [&](DataManager& data, const std::string& typed, const std::string& fileName) {
                      auto item = std::make_shared<MediaItem>();
                      item->name = typed;
                      item->videoFile = fileName;
                      item->firstMergeFlag = 0;
                      item->createdAt = engine::DateTime::Now();
                      item->updatedAt = engine::DateTime::Now();
                      item->extraText = std::nullopt;
                      item->isCustom = 1;
                      engine::Debug::Log("Adding the media item \"" + typed + "\": video " + fileName +
                                         ", merge flag " + std::to_string(item->firstMergeFlag) + ", custom " +
                                         std::to_string(item->isCustom) + ", created " + item->createdAt.ToString());
                      added = data.SaveNewMediaItem(item, chosenWords);
                      if (!added) engine::Debug::LogError(std::string(kAddFailedPrefix) + typed);
                      // False makes SaveNewEntry remove the copied video and show the message, and
                      // Close is then not reached.
                      return added != nullptr;
                    }});
  if (saved) Close(true, added);
}

void NewMediaItemPopup::Cancel() { Close(false, nullptr); }

void NewMediaItemPopup::Close(bool saved, MediaItemPtr item) {
  // Handlers go first, so no typed letter reaches the pop-up while listeners handle the result;
  // the object is destroyed last, after they have been told.
  DetachFromServices();
  resultReady.Invoke(saved, std::move(item));
  DeleteWorkingFile();
  engine::Destroy(gameObject());
}

std::string NewMediaItemPopup::WorkingFileName() {
  return engine::Settings::GetString("NewMediaItemPopup.workingFile", "newMediaItemVideo.tmp");
}

void NewMediaItemPopup::DeleteWorkingFile() const { MediaImport::DeleteWorkingFile(WorkingFileName()); }

}  // namespace wp
