#pragma once
// VideoPanel: the one widget through which screens play a video file.
//
// A screen hands it a full path; the panel checks it, lets the video player prepare the file,
// renders it into a render texture of the video's own size shown by a raw image, fits the aspect
// ratio and starts playback. The raw image's colour is the visibility switch: white while a video
// (or the fallback picture) shows, transparent otherwise. No timers, no coroutines.
//
// Where a file cannot be played (missing, refused, damaged, no picture at all) the raw image shows
// the fallback picture, when the screen gave one, in the picture's own aspect ratio; a file with
// sound and no picture plays its sound over the fallback picture. Without a fallback picture such
// a panel stays hidden.
//
// Ordering: playback starts in OnPrepared (the player's prepare-completed event) and the picture
// turns visible in Show (its started event). The player delivers only the latest preparation, so a
// Stop or another PlayFile while a file is still preparing never lets the older file start.
// Disabling the panel stops its player, so a hidden video is never heard. Main thread only.
//
// A replay button binds to stateChanged and canReplay(), and calls Replay().

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/media/RenderTexture.h"
#include "engine/media/Texture2D.h"
#include "engine/media/VideoPlayer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

namespace wp {

enum class VideoPanelState {
  Hidden,            // nothing shown: no file yet, stopped, or disabled
  Preparing,         // a file is being prepared; what showed before stays until it starts
  Video,             // a video shows (playing, or held at its end)
  SoundOverPicture,  // a file with sound and no picture plays over the fallback picture
  Picture,           // the file cannot be played: the fallback picture shows (hidden without one)
};

class VideoPanel : public engine::Behaviour {
 public:
  engine::Ref<engine::RawImage> rawImage;
  engine::Ref<engine::VideoPlayer> videoPlayer;
  engine::Ref<engine::AspectRatioFitter> aspectFitter;
  // Owned by the panel: made for each prepared video, released and destroyed before the next one
  // and when the panel is disabled. Empty until the first video is prepared.
  std::shared_ptr<engine::RenderTexture> renderTexture;
  // Shown where the video cannot play (the word's picture, typically). Set it before PlayFile;
  // null: such a panel stays hidden.
  std::shared_ptr<engine::Texture2D> fallbackPicture;

  // Raised after every change of state(), on the main thread.
  engine::Event<VideoPanel*> stateChanged;

  // Refuses (warning, player stopped) a null or empty path and a missing file, which then show the
  // fallback picture (or nothing); otherwise stops a playing video and prepares the file.
  void PlayFile(const std::optional<std::string>& path);
  // Stops the player and hides everything.
  void Stop();
  // Stops the player and shows the fallback picture (hidden without one).
  void ShowPicture();
  // Restarts the player's current file from its start; nothing without one.
  void Replay();
  void Hide();

  // Player events.
  void OnPrepared(engine::VideoPlayer* player);
  void Show(engine::VideoPlayer* player);
  void OnLoopPointReached(engine::VideoPlayer* player);
  void OnError(engine::VideoPlayer* player, const std::string& reason);

  void OnEnable() override;
  void OnDisable() override;

  // Whether a video or the fallback picture is visible now.
  bool isShown() const;
  VideoPanelState state() const { return state_; }
  // Whether Replay() would restart something that played: a video or a sound.
  bool canReplay() const;

 private:
  void SetVisible(bool visible);
  void SetState(VideoPanelState state);
  // The fallback picture in the raw image, visible; hidden without one.
  void PresentPicture(VideoPanelState state = VideoPanelState::Picture);
  void DropRenderTexture();

  VideoPanelState state_ = VideoPanelState::Hidden;
  bool soundOnly_ = false;  // the prepared file has sound and no picture
};

}  // namespace wp
