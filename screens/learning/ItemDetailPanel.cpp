#include "screens/learning/ItemDetailPanel.h"

#include <memory>
#include <string_view>

#include "content/data/PackPaths.h"
#include "content/media/MediaFiles.h"
#include "engine/io/Application.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"

namespace wp {

namespace {
constexpr std::string_view kMissingPictureError = "Item detail: the member's picture did not load: ";

bool IsNullOrEmpty(const OptText& text) { return !text || text->empty(); }

void SetShown(engine::GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}
template <class T>
void SetShown(const engine::Ref<T>& component, bool shown) {
  if (T* c = component.Get()) c->gameObject()->SetActive(shown);
}

std::string ActivePackFolder() {
  PackPaths* paths = PackPaths::Instance();
  return paths ? paths->activePackFolder : std::string();
}

// A missing or broken file gives the loader's default picture (with its warning); null only when
// that is missing too.
std::shared_ptr<engine::Sprite> LoadMemberPicture(const std::string& fileName) {
  return MediaFiles::LoadSprite(ItemDetailPanel::MemberPicturePath(fileName));
}
}  // namespace

std::string ItemDetailPanel::MemberPicturePath(const std::string& fileName) {
  return engine::Path::Combine(ActivePackFolder(), PackPaths::MediaFolderName(), PackPaths::GroupMediaFolderName(),
                               fileName);
}

std::string ItemDetailPanel::MemberVideoPath(const std::string& fileName) {
  return engine::Path::Combine(engine::Application::persistentDataPath(), ActivePackFolder(),
                               PackPaths::MediaFolderName(), PackPaths::GroupMediaFolderName(), fileName);
}

void ItemDetailPanel::Show(const OptText& pictureFile, const OptText& videoFile, const OptText& name) {
  SetShown(panelRoot.Get(), true);
  SetShown(fullPicture, false);
  SetShown(mediaRoot.Get(), false);

  if (IsNullOrEmpty(videoFile) && IsNullOrEmpty(name) && !IsNullOrEmpty(pictureFile)) {
    SetShown(fullPicture, true);
    std::shared_ptr<engine::Sprite> sprite = LoadMemberPicture(*pictureFile);
    if (!sprite) {
      engine::Debug::LogError(std::string(kMissingPictureError) + *pictureFile);
      return;
    }
    if (engine::Image* image = fullPicture.Get()) image->sprite = std::move(sprite);
    return;
  }

  SetShown(mediaRoot.Get(), true);
  if (IsNullOrEmpty(videoFile)) {
    SetShown(videoPanel, false);
  } else {
    SetShown(videoPanel, true);
    if (VideoPanel* panel = videoPanel.Get()) panel->PlayFile(MemberVideoPath(*videoFile));
  }
  if (IsNullOrEmpty(pictureFile)) {
    SetShown(pictureRoot.Get(), false);
  } else {
    SetShown(pictureRoot.Get(), true);
    std::shared_ptr<engine::Sprite> sprite = LoadMemberPicture(*pictureFile);
    if (sprite) {
      if (engine::Image* image = picture.Get()) image->sprite = std::move(sprite);
    } else {
      engine::Debug::LogError(std::string(kMissingPictureError) + *pictureFile);
    }
  }
  if (engine::TextLabel* label = nameLabel.Get()) label->text = name.value_or("");
}

void ItemDetailPanel::Hide() {
  if (VideoPanel* panel = videoPanel.Get()) panel->Stop();
  SetShown(panelRoot.Get(), false);
  SetShown(fullPicture, false);
  SetShown(mediaRoot.Get(), false);
  if (engine::TextLabel* label = nameLabel.Get()) label->text.clear();
}

}  // namespace wp
