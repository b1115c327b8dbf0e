#include "engine/media/AudioOutput.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "engine/io/Log.h"

namespace engine {

namespace {

constexpr int kWantedRate = 48000;
constexpr int kWantedChannels = 2;
// About 21 ms at 48 kHz: short enough that a stopped sound ends within one drawn frame.
constexpr int kWantedBufferFrames = 1024;

std::atomic<float> gVolume{1.0f};
std::atomic<bool> gMuted{false};
std::atomic<std::uint64_t> gPlaySerial{0};

std::unique_ptr<AudioOutput> gOutput;
bool gOpenTried = false;

}  // namespace

// ---- AudioVoice ----

void AudioVoice::Push(const float* samples, std::size_t frames, double time) {
  std::lock_guard lock(mutex_);
  if (!started_) {
    started_ = true;
    startTime_ = std::max(0.0, time);
  }
  // Drop what was read before appending, once it is the larger part.
  if (head_ > 0 && head_ * 2 >= samples_.size()) {
    samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
  }
  samples_.insert(samples_.end(), samples, samples + frames * static_cast<std::size_t>(channels_));
}

void AudioVoice::MarkEnded() {
  std::lock_guard lock(mutex_);
  ended_ = true;
}

void AudioVoice::Clear() {
  std::lock_guard lock(mutex_);
  samples_.clear();
  head_ = 0;
  started_ = false;
  startTime_ = 0.0;
  ended_ = false;
  consumed_ = 0;
  lastChunk_ = 0;
}

double AudioVoice::BufferedSeconds() const {
  std::lock_guard lock(mutex_);
  return static_cast<double>(samples_.size() - head_) / channels_ / rate_;
}

void AudioVoice::SetPaused(bool paused) {
  std::lock_guard lock(mutex_);
  if (paused == paused_) return;
  paused_ = paused;
  // The latest chunk counts whole: the clock stands still where the device will stop.
  consumed_ += lastChunk_;
  lastChunk_ = 0;
  if (!paused) playSerial_ = ++gPlaySerial;
}

bool AudioVoice::paused() const {
  std::lock_guard lock(mutex_);
  return paused_;
}

double AudioVoice::Clock() const {
  std::lock_guard lock(mutex_);
  double played = static_cast<double>(consumed_);
  if (lastChunk_ > 0) {
    const double elapsed = std::chrono::duration<double>(SteadyClock::now() - lastChunkAt_).count() * rate_;
    played += std::clamp(elapsed, 0.0, static_cast<double>(lastChunk_));
  }
  return startTime_ + played / rate_;
}

bool AudioVoice::Drained() const {
  std::lock_guard lock(mutex_);
  return ended_ && head_ == samples_.size();
}

std::uint64_t AudioVoice::framesConsumed() const {
  std::lock_guard lock(mutex_);
  return consumed_ + lastChunk_;
}

std::size_t AudioVoice::Drain(float* out, std::size_t frames, float gain, bool audible, SteadyClock::time_point now) {
  std::lock_guard lock(mutex_);
  if (paused_) return 0;
  const std::size_t channels = static_cast<std::size_t>(channels_);
  const std::size_t taken = std::min(frames, (samples_.size() - head_) / channels);
  if (audible) {
    const float* from = samples_.data() + head_;
    for (std::size_t i = 0; i < taken * channels; ++i) out[i] += from[i] * gain;
  }
  head_ += taken * channels;
  consumed_ += lastChunk_;
  lastChunk_ = taken;
  lastChunkAt_ = now;
  return taken;
}

// ---- AudioOutput ----

AudioOutput* AudioOutput::Get() {
  if (gOutput || gOpenTried) return gOutput.get();
  gOpenTried = true;
  std::unique_ptr<AudioOutput> output(new AudioOutput());
  if (std::string reason; !output->Open(reason)) {
    Debug::Log("audio: no sound output, videos play silent: " + reason);
    return nullptr;
  }
  Debug::Log("audio: sound output at " + std::to_string(output->rate_) + " Hz, " + std::to_string(output->channels_) +
             " channels (" + SDL_GetCurrentAudioDriver() + ")");
  gOutput = std::move(output);
  SDL_PauseAudioDevice(gOutput->device_, 0);
  return gOutput.get();
}

bool AudioOutput::Open(std::string& reason) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    reason = SDL_GetError();
    return false;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = kWantedRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = kWantedChannels;
  wanted.samples = kWantedBufferFrames;
  wanted.callback = &AudioOutput::Callback;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  // Opened paused: the callback runs once Get() has published the output.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (device_ == 0 || obtained.channels == 0 || obtained.freq <= 0) {
    reason = SDL_GetError();
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  rate_ = obtained.freq;
  channels_ = obtained.channels;
  return true;
}

void AudioOutput::Shutdown() {
  if (gOutput) {
    // Closed before the global changes, so the callback never sees a half-gone output.
    SDL_CloseAudioDevice(std::exchange(gOutput->device_, 0));
    gOutput.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  gOpenTried = false;
}

void AudioOutput::SetVolume(float volume) {
  gVolume.store(std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f);
}
float AudioOutput::volume() { return gVolume.load(); }
void AudioOutput::SetMuted(bool muted) { gMuted.store(muted); }
bool AudioOutput::muted() { return gMuted.load(); }

AudioOutput::~AudioOutput() {
  // Waits for a running callback; none comes afterwards.
  if (device_ != 0) SDL_CloseAudioDevice(device_);
}

std::shared_ptr<AudioVoice> AudioOutput::AddVoice() {
  auto voice = std::make_shared<AudioVoice>(rate_, channels_);
  std::lock_guard lock(voicesMutex_);
  voices_.push_back(voice);
  return voice;
}

void AudioOutput::RemoveVoice(const std::shared_ptr<AudioVoice>& voice) {
  if (!gOutput || !voice) return;
  std::lock_guard lock(gOutput->voicesMutex_);
  std::erase(gOutput->voices_, voice);
}

void AudioOutput::Callback(void* userdata, std::uint8_t* stream, int length) {
  std::memset(stream, 0, static_cast<std::size_t>(length));
  auto* self = static_cast<AudioOutput*>(userdata);
  const std::size_t frames =
      static_cast<std::size_t>(length) / sizeof(float) / static_cast<std::size_t>(self->channels_);
  self->Mix(reinterpret_cast<float*>(stream), frames);
}

void AudioOutput::Mix(float* out, std::size_t frames) {
  const float gain = gMuted.load() ? 0.0f : gVolume.load();
  const auto now = AudioVoice::SteadyClock::now();
  // All under the lock, the monitor too: once RemoveVoice returns, no buffer made afterwards holds
  // any of that voice.
  std::lock_guard lock(voicesMutex_);
  // The newest playing voice is heard; the others are drained silently so their clocks run on.
  AudioVoice* heard = nullptr;
  std::uint64_t newest = 0;
  for (const auto& voice : voices_) {
    std::lock_guard voiceLock(voice->mutex_);
    if (!voice->paused_ && voice->playSerial_ >= newest) {
      newest = voice->playSerial_;
      heard = voice.get();
    }
  }
  for (const auto& voice : voices_) voice->Drain(out, frames, gain, voice.get() == heard, now);
  float loudest = peak_.load();
  for (std::size_t i = 0; i < frames * static_cast<std::size_t>(channels_); ++i) {
    out[i] = std::clamp(out[i], -1.0f, 1.0f);
    loudest = std::max(loudest, std::fabs(out[i]));
  }
  peak_.store(loudest);
  callbacks_.fetch_add(1);
}

}  // namespace engine
