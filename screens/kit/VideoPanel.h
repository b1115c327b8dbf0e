#pragma once
// VideoPanel: the one widget through which screens play a video file.
//
// A screen hands it a full path; the panel checks it, lets the video player prepare the file,
// renders it into a render texture of the video's own size shown by a raw image, fits the aspect
// ratio and starts playback. The raw image's colour is the visibility switch: white while a video
// plays, transparent otherwise. No timers, no coroutines.
//
// Ordering: playback starts in OnPrepared (the player's prepare-completed event) and the picture
// turns visible in Show (its started event). The player delivers only the latest preparation, so a
// Stop or another PlayFile while a file is still preparing never lets the older file start.
// Disabling the panel stops its player, so a hidden video is never heard. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/media/RenderTexture.h"
#include "engine/media/VideoPlayer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

namespace wp {

class VideoPanel : public engine::Behaviour {
 public:
  engine::Ref<engine::RawImage> rawImage;
  engine::Ref<engine::VideoPlayer> videoPlayer;
  engine::Ref<engine::AspectRatioFitter> aspectFitter;
  // Owned by the panel: made for each prepared video, released and destroyed before the next one
  // and when the panel is disabled. Empty until the first video is prepared.
  std::shared_ptr<engine::RenderTexture> renderTexture;

  // Refuses (warning, player stopped, picture hidden) a null or empty path and a missing file;
  // otherwise stops a playing video and prepares the file.
  void PlayFile(const std::optional<std::string>& path);
  void Stop();
  // Prepares the player's current file again; nothing without one.
  void Replay();
  void Hide();

  // Player events.
  void OnPrepared(engine::VideoPlayer* player);
  void Show(engine::VideoPlayer* player);
  void OnLoopPointReached(engine::VideoPlayer* player);

  void OnEnable() override;
  void OnDisable() override;

  // Whether a video is visible now.
  bool isShown() const;

 private:
  void SetVisible(bool visible);
  void DropRenderTexture();
};

}  // namespace wp
