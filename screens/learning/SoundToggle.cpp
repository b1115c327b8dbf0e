#include "screens/learning/SoundToggle.h"

#include <string>

#include "content/data/DataManager.h"
#include "engine/io/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/Settings.h"
#include "engine/media/AudioOutput.h"

namespace wp {

void SoundToggle::ApplySavedSound() {
  engine::AudioOutput::SetVolume(engine::Settings::GetFloat(std::string(kVolumeSetting), 1.0f));
  engine::AudioOutput::SetMuted(engine::PlayerPrefs::GetInt(std::string(kMutedPreference), 0) != 0);
}

void SoundToggle::OnEnable() {
  if (engine::Toggle* t = toggle.Get()) {
    t->SetIsOnWithoutNotify(!engine::AudioOutput::muted());
    t->onValueChanged.AddListener(this, &SoundToggle::OnToggled);
  }
  if (DataManager* data = DataManager::Instance()) {
    readyListener_ = data->AddReadyListener(this, [this] { ShowLabel(); });
    if (data->IsReady()) ShowLabel();
  }
}

void SoundToggle::OnDisable() {
  if (engine::Toggle* t = toggle.Get()) t->onValueChanged.RemoveListener(this, &SoundToggle::OnToggled);
  if (DataManager* data = DataManager::Instance(); data && readyListener_ != 0) {
    data->RemoveReadyListener(readyListener_);
  }
  readyListener_ = 0;
}

void SoundToggle::OnToggled(bool on) {
  engine::AudioOutput::SetMuted(!on);
  engine::PlayerPrefs::SetInt(std::string(kMutedPreference), on ? 0 : 1);
  if (!engine::PlayerPrefs::Save()) engine::Debug::LogWarning("Sound toggle: the choice could not be saved");
}

void SoundToggle::ShowLabel() {
  DataManager* data = DataManager::Instance();
  engine::TextLabel* text = label.Get();
  if (data && text) text->text = data->GetText(kTextKey);
}

}  // namespace wp
