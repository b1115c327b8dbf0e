#pragma once
// SoundToggle: the pack scene's switch for the application's sound. On, videos are heard; off, the
// whole application is muted (videos go on playing). The choice is kept in the preferences and
// applied at start, with the volume setting, by ApplySavedSound. The toggle's label is the pack
// text kTextKey, set whenever the pack's data are (re)loaded. Main thread only.

#include <string_view>

#include "content/text/PackTextKeys.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace wp {

class SoundToggle : public engine::Behaviour {
 public:
  static constexpr std::string_view kTextKey = PackText("soundToggle");
  // Preference: 1 when the user muted the sound.
  static constexpr std::string_view kMutedPreference = "Audio.muted";
  // Setting: the loudness of the whole application, 0 to 1.
  static constexpr std::string_view kVolumeSetting = "Audio.volume";

  engine::Ref<engine::Toggle> toggle;
  engine::Ref<engine::TextLabel> label;

  // The volume setting and the saved mute, into the audio output; called once at start.
  static void ApplySavedSound();

  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnToggled(bool on);
  void ShowLabel();
  engine::ListenerId readyListener_ = 0;
};

}  // namespace wp
