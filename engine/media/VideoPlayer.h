#pragma once
// The video player component: plays a file given by URL into a render texture.
//
// Its events are raised from its Update, on the main thread between the frame's other work, in the
// order they happened: prepareCompleted, started, loopPointReached, errorReceived (with the reason,
// which is also logged as an error). A handler may stop the player or prepare another URL; events of
// the abandoned session are then not raised. Playback follows the unscaled clock, so a time scale
// of 0 does not pause it, and a video with sound follows its sound. Disabling the component stops the
// player and silences it.

#include <string>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/media/VideoPlayback.h"

namespace engine {

enum class VideoSource { Url };

class VideoPlayer : public Behaviour, private VideoPlayback {
 public:
  // Only files named by URL (a path) are played.
  VideoSource source = VideoSource::Url;

  using VideoPlayback::audioOutputMode;
  using VideoPlayback::isLooping;
  using VideoPlayback::targetTexture;
  using VideoPlayback::url;

  using VideoPlayback::Pause;
  using VideoPlayback::Play;
  using VideoPlayback::Prepare;
  using VideoPlayback::Stop;

  using VideoPlayback::frameRate;
  using VideoPlayback::hasAudio;
  using VideoPlayback::hasPicture;
  using VideoPlayback::height;
  using VideoPlayback::isPaused;
  using VideoPlayback::isPlaying;
  using VideoPlayback::isPrepared;
  using VideoPlayback::length;
  using VideoPlayback::time;
  using VideoPlayback::width;

  Event<VideoPlayer*> prepareCompleted;
  Event<VideoPlayer*> started;
  Event<VideoPlayer*> loopPointReached;
  Event<VideoPlayer*, const std::string&> errorReceived;

  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;
};

}  // namespace engine
