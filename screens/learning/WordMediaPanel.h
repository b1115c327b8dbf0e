#pragma once
// WordMediaPanel: shows one kind of media of the lookup screen's current word: its first video,
// its second video, a letter-by-letter display of its letter pictures, or its picture.
//
// ShowMedia runs for every word the lookup screen shows, on every mode change, and when the stage
// is shown again with a word current (hiding it stops the video and the spelling). The
// letter-by-letter display (SpellWordRoutine) shows each character's letter picture for
// secondsPerLetter of scaled time; white space and characters missing from the letter table show
// blankSprite; a picture that is the very sprite object already shown (the shared default picture,
// in practice) is preceded by 0.2 s of the blank. Only one display runs at a time. Every ShowMedia
// and StopMedia first stops the video and the spelling and hides the picture object, so the stage
// never keeps a picture of another mode or word.
//
// The stage is never left empty with a word current: before a video plays the video panel gets the
// word's picture as its fallback (shown where the video cannot play), and the spelling's end and
// Stop (ShowWordPicture) leave the word's picture on the stage. While the lookup screen is busy
// (the exercise holds it) ShowMedia plays the word's first video whatever the mode: it shows the
// thing and says the word, while the spelling and the second video would write the answer.
//
// replayButton, when set, is usable while the video panel can replay (its stateChanged) and
// restarts the video; after Stop in a video mode it plays the word's video again from its start.
// Main thread only.

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/media/Texture2D.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace wp {

class VideoPanel;
class WordLookupScreen;

enum class WordMediaMode { FirstVideo = 0, SecondVideo = 1, LetterPictures = 2, Picture = 3 };

class WordMediaPanel : public engine::Behaviour {
 public:
  static constexpr double kRepeatGapSeconds = 0.2;

  engine::Ref<WordLookupScreen> lookupScreen;
  engine::Ref<VideoPanel> videoPanel;
  engine::Ref<engine::Image> pictureImage;
  float secondsPerLetter = 1.0f;
  std::shared_ptr<engine::Sprite> blankSprite;
  engine::Ref<engine::Toggle> inputStateToggle;
  engine::Ref<engine::GameObject> inputDisabledObject;
  // A WordMediaMode value; any other value is reported when media are shown.
  int mode = 0;
  engine::CoroutineHandle spellRoutine;
  engine::Ref<engine::Button> replayButton;

  void Start() override;
  void OnEnable() override;

  void ShowMedia();
  // An equal mode does nothing; another one is stored and shown.
  void SetMode(int newMode);
  void StopMedia();
  // Stops the video and the spelling and shows the current word's picture on the stage (nothing
  // without a word).
  void ShowWordPicture();
  // Restarts the stage's video from its start (nothing when it cannot replay).
  void Replay();
  void OnInputEnabledChanged(bool enabled);
  engine::Coroutine StartSpelling();

 private:
  engine::Coroutine SpellWordRoutine();
  void ShowPicture(std::shared_ptr<engine::Sprite> sprite);
  void HidePicture();
  void PlayWordVideo(const std::optional<std::string>& file, const char* missingWarning);
  // Gives the video panel the current word's picture as its fallback.
  void SetFallbackToWordPicture();
  void OnVideoStateChanged(VideoPanel* panel);
  void ShowReplayState();
  bool replayAfterStop_ = false;  // Stop ended a video mode: replay plays the word's video again
};

}  // namespace wp
