#include "engine/media/VideoPlayback.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "engine/io/Log.h"

namespace engine {

namespace {

// Frame duration used when the file does not state its rate.
constexpr double kFallbackFrameSeconds = 0.04;
// A sound whose clock stands still this long while playing (the device went away, or the file's
// sound lags its picture too far to be read in time) is given up: the video goes on silent.
constexpr std::chrono::milliseconds kSoundStallLimit{1000};

std::vector<std::uint8_t> ScaleNearest(const std::vector<std::uint8_t>& source, int sourceWidth, int sourceHeight,
                                       int width, int height) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u);
  for (int y = 0; y < height; ++y) {
    const int sy = static_cast<int>(static_cast<long long>(y) * sourceHeight / height);
    for (int x = 0; x < width; ++x) {
      const int sx = static_cast<int>(static_cast<long long>(x) * sourceWidth / width);
      const std::size_t from =
          (static_cast<std::size_t>(sy) * static_cast<std::size_t>(sourceWidth) + static_cast<std::size_t>(sx)) * 4u;
      const std::size_t to =
          (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4u;
      std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(from), 4, out.begin() + static_cast<std::ptrdiff_t>(to));
    }
  }
  return out;
}

}  // namespace

VideoPlayback::~VideoPlayback() { DropVoice(); }

void VideoPlayback::DropVoice() {
  AudioOutput::RemoveVoice(voice_);
  voice_.reset();
  soundEnded_ = false;
  soundClock_ = -1.0;
}

void VideoPlayback::Reset() {
  DropVoice();
  decoder_.reset();  // joins the worker: nothing of the old session can arrive later
  ++session_;
  pending_.clear();
  info_ = {};
  state_ = State::Idle;
  playRequested_ = false;
  anchorPending_ = false;
  position_ = 0.0;
  shownUntil_ = 0.0;
  frameTime_ = 0.0;
}

void VideoPlayback::Prepare() {
  Reset();
  if (url.empty()) {
    Debug::LogError("VideoPlayer: no URL to prepare");
    pending_.push_back({VideoEventType::ErrorReceived, "no URL to prepare", session_});
    return;
  }
  if (audioOutputMode == VideoAudioOutputMode::Direct) {
    if (AudioOutput* output = AudioOutput::Get()) voice_ = output->AddVoice();
  }
  decoder_ = std::make_unique<VideoDecoder>(url, voice_);
  state_ = State::Preparing;
}

void VideoPlayback::Play() {
  switch (state_) {
    case State::Idle:
      Prepare();
      if (state_ == State::Preparing) playRequested_ = true;
      break;
    case State::Preparing:
      playRequested_ = true;
      break;
    case State::Prepared:
    case State::Paused:
      state_ = State::Playing;
      anchorPending_ = true;
      break;
    case State::Playing:
      break;
  }
}

void VideoPlayback::Pause() {
  if (state_ == State::Preparing) {
    playRequested_ = false;
  } else if (state_ == State::Playing) {
    state_ = State::Paused;
    anchorPending_ = false;
    if (voice_) voice_->SetPaused(true);
  }
}

void VideoPlayback::Stop() { Reset(); }

void VideoPlayback::Fail(std::vector<VideoEvent>& events, const std::string& reason) {
  const std::string path = decoder_ ? decoder_->path() : url;
  Debug::LogError("VideoPlayer: cannot play " + path + ": " + reason);
  events.push_back({VideoEventType::ErrorReceived, reason, session_});
  DropVoice();
  decoder_.reset();
  info_ = {};
  state_ = State::Idle;
  playRequested_ = false;
  anchorPending_ = false;
}

std::vector<VideoEvent> VideoPlayback::Poll(double now) {
  std::vector<VideoEvent> events = std::exchange(pending_, {});
  if (!decoder_) return events;

  const VideoDecoder::Status status = decoder_->status();
  if (status == VideoDecoder::Status::Failed) {
    Fail(events, decoder_->error());
    return events;
  }
  if (state_ == State::Preparing) {
    if (status != VideoDecoder::Status::Ready) return events;
    info_ = decoder_->info().value_or(VideoDecoder::Info{});
    if (!info_.hasAudio) DropVoice();
    state_ = State::Prepared;
    position_ = 0.0;
    shownUntil_ = 0.0;
    events.push_back({VideoEventType::PrepareCompleted, {}, session_});
    if (std::exchange(playRequested_, false)) {
      state_ = State::Playing;
      anchorPending_ = true;
    }
  }
  if (state_ == State::Playing) AdvancePlayback(now, events);
  return events;
}

void VideoPlayback::AdvancePlayback(double now, std::vector<VideoEvent>& events) {
  const auto realNow = std::chrono::steady_clock::now();
  if (anchorPending_) {
    anchorPending_ = false;
    anchor_ = now - position_;
    if (voice_) voice_->SetPaused(false);
    soundMovedAt_ = realNow;
    events.push_back({VideoEventType::Started, {}, session_});
  }
  if (voice_ && !soundEnded_) {
    const double clock = voice_->Clock();
    if (clock != soundClock_) {
      soundClock_ = clock;
      soundMovedAt_ = realNow;
    }
    if (voice_->Drained()) {
      // A picture that outlasts its sound goes on from here on the owner's clock.
      soundEnded_ = true;
      anchor_ = now - position_;
    } else if (realNow - soundMovedAt_ > kSoundStallLimit) {
      Debug::LogWarning("VideoPlayer: the sound of " + url + " stopped; the video goes on silent");
      DropVoice();
      anchor_ = now - position_;
    } else {
      position_ = clock;
    }
  }
  if (!voice_ || soundEnded_) position_ = std::max(0.0, now - anchor_);

  if (std::optional<VideoDecoder::Frame> frame = decoder_->TakeFrameFor(position_)) {
    const double frameSeconds = info_.frameRate > 0.0 ? 1.0 / info_.frameRate : kFallbackFrameSeconds;
    shownUntil_ = frame->time + frameSeconds;
    frameTime_ = frame->time;
    Present(*frame);
  }

  // The last frame stays on screen for its whole duration before the loop point, and a sound that
  // outlasts the picture is heard to its end.
  if (decoder_->Finished() && position_ >= shownUntil_ && (!voice_ || soundEnded_)) {
    events.push_back({VideoEventType::LoopPointReached, {}, session_});
    decoder_->Rewind();  // also empties the voice and sets its clock back to 0
    soundEnded_ = false;
    soundMovedAt_ = realNow;
    position_ = 0.0;
    shownUntil_ = 0.0;
    if (isLooping) {
      anchor_ = now;
    } else {
      state_ = State::Prepared;
      if (voice_) voice_->SetPaused(true);
    }
  }
}

void VideoPlayback::Present(VideoDecoder::Frame& frame) {
  if (!targetTexture || !targetTexture->IsAlive()) return;
  if (!targetTexture->IsCreated() && !targetTexture->Create()) return;
  Texture2D& texture = *targetTexture->texture();
  if (texture.width() == info_.width && texture.height() == info_.height) {
    (void)texture.SetPixels(std::move(frame.rgba));
  } else if (texture.width() > 0 && texture.height() > 0) {
    (void)texture.SetPixels(ScaleNearest(frame.rgba, info_.width, info_.height, texture.width(), texture.height()));
  }
}

}  // namespace engine
