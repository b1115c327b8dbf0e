#include "engine/media/VideoPlayer.h"

#include "engine/core/Time.h"

namespace engine {

void VideoPlayer::Update() {
  for (const VideoEvent& event : Poll(Time::unscaledTime())) {
    // A handler earlier in this batch may have stopped the player or prepared another URL.
    if (!IsCurrent(event)) continue;
    switch (event.type) {
      case VideoEventType::PrepareCompleted:
        prepareCompleted.Invoke(this);
        break;
      case VideoEventType::Started:
        started.Invoke(this);
        break;
      case VideoEventType::LoopPointReached:
        loopPointReached.Invoke(this);
        break;
      case VideoEventType::ErrorReceived:
        errorReceived.Invoke(this, event.message);
        break;
    }
  }
}

void VideoPlayer::OnDisable() { Stop(); }

void VideoPlayer::OnDestroy() { Stop(); }

}  // namespace engine
