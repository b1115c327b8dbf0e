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
  if (!RequiredFieldsSet()) {
    engine::Debug::LogWarning(kMissingFieldsWarning);
    return;
  }
  DataManager* data = DataManager::Instance();
  if (!data) {
    engine::Debug::LogWarning(kNoDataManagerWarning);
    return;
  }
  HideMessage();
  const std::string typed = *typedName;
  // The category picture carries no kind tag: the separator stands in its place.
  const std::string fileName = MediaImport::FileName(MediaImport::ReplaceNameText(typed), engine::DateTime::Now(),
                                                     MediaImport::NameSeparator(), *pickedPath);
  const auto copied = MediaImport::CopyInto(ImportDestination::CategoryPicture, *pickedPath, fileName);
  if (!copied) return SaveFailed(std::nullopt);

  typedName = engine::intl::CapitalizeFirst(typed);
  auto category = std::make_shared<Category>();
  category->name = typedName;
  category->pictureFile = fileName;
  category->firstMergeFlag = 0;
  category->baseLetter = std::nullopt;
  category->createdAt = engine::DateTime::Now();
  category->updatedAt = engine::DateTime::Now();
  category->isCustom = 1;

  // The row and its links all or nothing; a failure keeps nothing (logged by the save).
  const CategoryPtr added = data->SaveNewCategory(category, chosenWords);
  if (!added) {
    engine::Debug::LogError(kAddFailedError);
    return SaveFailed(copied);
  }
  Close(true, added);
}

void NewCategoryPopup::Cancel() { Close(false, nullptr); }

void NewCategoryPopup::Close(bool saved, CategoryPtr category) {
  DetachFromServices();
  resultReady.Invoke(saved, std::move(category));
  engine::Destroy(gameObject());
}

}  // namespace wp
