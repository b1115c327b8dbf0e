#include "screens/learning/HomeScreen.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "content/data/DataManager.h"
#include "content/data/PackPaths.h"
#include "content/input/KeyboardLetterInput.h"
#include "content/media/MediaFiles.h"
#include "content/packs/PackInfo.h"
#include "content/root/SceneNames.h"
#include "engine/core/SceneManager.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "screens/learning/WordLookupScreen.h"

namespace wp {

namespace {
constexpr std::string_view kFirstPictureWarning = "Home screen: the first pack picture did not load";
constexpr std::string_view kSecondPictureWarning = "Home screen: the second pack picture did not load";

// The full path of a file at the pack root when one exists there.
std::optional<std::string> ExistingPackFile(std::string_view fileName) {
  PackPaths* paths = PackPaths::Instance();
  if (!paths) return std::nullopt;
  std::optional<std::string> path = paths->GetPackFilePath(std::string(fileName));
  if (!path || !engine::File::Exists(*path)) return std::nullopt;
  return path;
}
}  // namespace

void HomeScreen::Start() {
  if (KeyboardLetterInput* keyboard = KeyboardLetterInput::Instance()) {
    keyboard->AddLetterListener(this, &HomeScreen::OnLetterTyped);
  }

  if (const std::optional<std::string> first = ExistingPackFile(kHomePictureFileName)) {
    if (std::shared_ptr<engine::Sprite> sprite = MediaFiles::LoadSprite(first)) {
      if (engine::Image* image = firstPicture.Get()) image->sprite = std::move(sprite);
    } else {
      engine::Debug::LogWarning(kFirstPictureWarning);
    }
  } else if (engine::Component* frame = firstPictureFrame.Get()) {
    frame->gameObject()->SetActive(false);
  }

  engine::GameObject* secondRoot = secondPictureRoot.Get();
  if (const std::optional<std::string> second = ExistingPackFile(kHomeSecondPictureFileName)) {
    if (std::shared_ptr<engine::Sprite> sprite = MediaFiles::LoadSprite(second)) {
      if (engine::Image* image = secondPicture.Get()) image->sprite = std::move(sprite);
      if (secondRoot) secondRoot->SetActive(true);
    } else {
      engine::Debug::LogWarning(kSecondPictureWarning);
      if (secondRoot) secondRoot->SetActive(false);
    }
  } else if (secondRoot) {
    secondRoot->SetActive(false);
  }
}

void HomeScreen::OnDestroy() {
  if (KeyboardLetterInput* keyboard = KeyboardLetterInput::Instance()) {
    keyboard->RemoveLetterListener(this, &HomeScreen::OnLetterTyped);
  }
}

void HomeScreen::OnLetterTyped(char32_t letter) {
  if (!gameObject()->activeInHierarchy()) return;
  if (engine::GameObject* hint = typedKeyHint.Get()) hint->SetActive(false);
  if (engine::Toggle* tab = lookupTab.Get()) tab->SetIsOn(true);
  if (WordLookupScreen* lookup = lookupScreen.Get()) lookup->TakeLetter(letter);
}

void HomeScreen::SetSecondPanel(bool on) {
  if (engine::GameObject* first = firstPanel.Get()) first->SetActive(!on);
  if (engine::GameObject* second = secondPanel.Get()) second->SetActive(on);
}

void HomeScreen::ResetPanelSwitch() {
  if (engine::Toggle* toggle = panelSwitch.Get()) toggle->SetIsOn(false);
}

void HomeScreen::CloseAndLeave() {
  if (DataManager* data = DataManager::Instance()) data->CloseDatabase();
  engine::SceneManager::LoadScene(kStartSceneName);
}

}  // namespace wp
