#pragma once
// The video player's logic, apart from the component that drives it each frame.
//
// Main thread only. Decoding runs on the decoder's worker thread; everything it produces becomes
// visible here only inside Poll(now), which the owner calls once per frame with its clock (seconds,
// any origin, never going back). Poll returns the events of that frame in order; the owner raises
// them between frames. A handler may call any method, including Stop() or Prepare() for another
// URL: the events of the same batch that belong to the earlier session then answer false to
// IsCurrent() and must be skipped.
//
// Sound: with audioOutputMode Direct and a sound output present, the file's audio stream plays
// through the shared AudioOutput and the picture follows the sound's clock (what the device has
// played), so the two stay together; once the sound has ended, any picture left plays on the
// owner's clock. Without sound (None, a file without audio, no device) the picture follows the
// owner's clock from the start, as before. Stop, a new Prepare and destruction silence the sound
// with a fade of a few milliseconds. The picture's clock counts from the file's start, also when
// its sound starts later. A sound that stops moving for a second while playing (the device went
// away) is given up with a warning and the video goes on silent.
//
// A file with sound and no picture (played with sound only) prepares with a size of 0 x 0, plays
// its sound and reaches its loop point when the sound has played out; it never touches the target.
//
// Sessions: every Prepare() and Stop() starts a new session and cancels the running decoder, so a
// cancelled or superseded preparation never delivers anything.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/media/RenderTexture.h"
#include "engine/media/VideoDecoder.h"

namespace engine {

enum class VideoAudioOutputMode { None, Direct };

enum class VideoEventType { PrepareCompleted, Started, LoopPointReached, ErrorReceived };

struct VideoEvent {
  VideoEventType type;
  std::string message;  // the reason, for ErrorReceived
  std::uint64_t session = 0;
};

class VideoPlayback {
 public:
  // The file to play. Read by Prepare() (and by Play() when it has to prepare first).
  std::string url;
  // At the end: with looping on, playback restarts from the first frame; off, it stops there and a
  // later Play() starts from the beginning. The loop point is reported either way.
  bool isLooping = false;
  // Receives every shown frame. Created on first use when it was not; a released, destroyed or
  // absent target just receives nothing. A target of another size gets the frame scaled to it.
  std::shared_ptr<RenderTexture> targetTexture;
  // Direct plays the file's sound; None keeps it silent (its sound is not even decoded). Read by
  // Prepare().
  VideoAudioOutputMode audioOutputMode = VideoAudioOutputMode::Direct;

  VideoPlayback() = default;
  ~VideoPlayback();
  VideoPlayback(const VideoPlayback&) = delete;
  VideoPlayback& operator=(const VideoPlayback&) = delete;

  // Starts preparing url, cancelling anything under way. PrepareCompleted follows, or
  // ErrorReceived (also for an empty url); both are logged errors when they fail.
  void Prepare();
  // Plays from the current position. Not yet prepared: prepares first and plays once that is done.
  // Started is reported at the poll that begins playback.
  void Play();
  // Keeps the position; Play() resumes from it.
  void Pause();
  // Cancels a pending preparation, ends playback and frees the decoder; the target keeps its last
  // frame. Nothing of the stopped session is reported afterwards.
  void Stop();

  std::vector<VideoEvent> Poll(double now);
  bool IsCurrent(const VideoEvent& event) const { return event.session == session_; }

  bool isPrepared() const { return state_ != State::Idle && state_ != State::Preparing; }
  bool isPlaying() const { return state_ == State::Playing; }
  bool isPaused() const { return state_ == State::Paused; }
  // The prepared video's size and rate; 0 while not prepared.
  int width() const { return info_.width; }
  int height() const { return info_.height; }
  double frameRate() const { return info_.frameRate; }
  // What the prepared file holds: a picture (a size above 0), sound that is played.
  bool hasPicture() const { return info_.width > 0 && info_.height > 0; }
  bool hasAudio() const { return info_.hasAudio; }
  // Seconds; 0 when unknown or not prepared.
  double length() const { return info_.duration; }
  // Seconds from the start of the video to the position shown by the last poll.
  double time() const { return position_; }
  // Video time of the frame on screen; 0 before the first one.
  double frameTime() const { return frameTime_; }
  // The sound being played for this video, for tests and measurements; null when it plays silent.
  const AudioVoice* audioVoice() const { return voice_.get(); }

 private:
  enum class State { Idle, Preparing, Prepared, Playing, Paused };

  void Reset();
  // Takes the sound out of the mix (silent from the device's next buffer on) and forgets it.
  void DropVoice();
  void Fail(std::vector<VideoEvent>& events, const std::string& reason);
  void Present(VideoDecoder::Frame& frame);
  void AdvancePlayback(double now, std::vector<VideoEvent>& events);

  State state_ = State::Idle;
  std::unique_ptr<VideoDecoder> decoder_;
  std::shared_ptr<AudioVoice> voice_;
  bool soundEnded_ = false;                               // the voice played out; the rest follows the owner's clock
  double soundClock_ = -1.0;                              // the voice's clock at the last poll
  std::chrono::steady_clock::time_point soundMovedAt_{};  // real time it last moved
  std::uint64_t session_ = 0;
  std::vector<VideoEvent> pending_;  // raised at the next poll
  VideoDecoder::Info info_;
  bool playRequested_ = false;  // Play() while preparing
  bool anchorPending_ = false;  // playback (re)starts at the next poll
  double anchor_ = 0.0;         // clock value at which the video's time 0 is shown
  double position_ = 0.0;
  double shownUntil_ = 0.0;  // video time at which the last taken frame's display ends
  double frameTime_ = 0.0;
};

}  // namespace engine
