#include "screens/editors/NewCategoryPopup.h"

#include "engine/io/DateTime.h"
#include "engine/io/Log.h"
#include "engine/text/Casing.h"
#include "screens/editors/MediaImport.h"

namespace wp {

NewCategoryPopup::NewCategoryPopup() {
  dialogTitleKey = MediaImport::kPictureDialogTitleKey;
  loadButtonKey = MediaImport::kLoadButtonKey;
}

void NewCategoryPopup::ChoosePicture() {
  MediaImport::OpenLoadDialog(
      this, MediaImport::PictureFilter(), [this](const std::vector<std::string>& paths) { OnPictureChosen(paths); },
      nullptr, dialogTitleKey);
}

void NewCategoryPopup::OnPictureChosen(const std::vector<std::string>& paths) {
  const std::optional<std::string> picked = MediaImport::FirstExistingPath(paths);
  if (!picked) return;
  pickedPath = *picked;
  engine::Debug::Log(std::string(MediaImport::kPicturePickedPrefix) + *picked);
  if (engine::Image* preview = picturePreview.Get()) preview->sprite = MediaImport::PreviewPicture(*picked);
}

void NewCategoryPopup::Save() {
  CategoryPtr added;
  // The category picture carries no kind tag: the separator stands in its place.
  const bool saved = SaveNewEntry({ImportDestination::CategoryPicture, MediaImport::NameSeparator(),
                                   [&](DataManager& data, const std::string& typed, const std::string& fileName) {
                                     typedName = engine::intl::CapitalizeFirst(typed);
                                     auto category = std::make_shared<Category>();
                                     category->name = typedName;
                                     category->pictureFile = fileName;
                                     category->firstMergeFlag = 0;
                                     category->baseLetter = std::nullopt;
                                     category->createdAt = engine::DateTime::Now();
                                     category->updatedAt = engine::DateTime::Now();
                                     category->isCustom = 1;
                                     added = data.SaveNewCategory(category, chosenWords);
                                     if (!added) engine::Debug::LogError(kAddFailedError);
                                     return added != nullptr;
                                   }});
  if (saved) Close(true, added);
}

void NewCategoryPopup::Cancel() { Close(false, nullptr); }

void NewCategoryPopup::Close(bool saved, CategoryPtr category) {
  DetachFromServices();
  resultReady.Invoke(saved, std::move(category));
  engine::Destroy(gameObject());
}

}  // namespace wp
