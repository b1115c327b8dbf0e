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

namespace {
// A first sound later than this after the stream's start is taken as starting here.
constexpr double kMaxLeadInSeconds = 3600.0;
}  // namespace

AudioVoice::AudioVoice(int rate, int channels, int latencyFrames)
    : rate_(rate),
      channels_(channels),
      latencyFrames_(std::max(0, latencyFrames)),
      fadeFrames_(static_cast<std::uint32_t>(std::max(1.0, std::round(kFadeSeconds * rate)))) {}

void AudioVoice::Push(const float* samples, std::size_t frames, double time) {
  std::lock_guard lock(mutex_);
  if (!started_) {
    started_ = true;
    const double lead = std::isfinite(time) ? std::clamp(time, 0.0, kMaxLeadInSeconds) : 0.0;
    leadIn_ = static_cast<std::uint64_t>(std::llround(lead * rate_));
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
  leadIn_ = 0;
  ended_ = false;
  consumed_ = 0;
  lastChunk_ = 0;
  fadeLeft_ = 0;
}

double AudioVoice::BufferedSeconds() const {
  std::lock_guard lock(mutex_);
  const double frames = static_cast<double>(samples_.size() - head_) / channels_ + static_cast<double>(leadIn_);
  return frames / rate_;
}

void AudioVoice::StartFade() {
  if (fadeLeft_ == 0 && !paused_) fadeLeft_ = fadeFrames_;
}

void AudioVoice::SetPaused(bool paused) {
  std::lock_guard lock(mutex_);
  if (paused == paused_) return;
  if (paused) {
    StartFade();
  } else {
    fadeLeft_ = 0;
    playSerial_ = ++gPlaySerial;
  }
  paused_ = paused;
}

bool AudioVoice::paused() const {
  std::lock_guard lock(mutex_);
  return paused_;
}

double AudioVoice::HeardFrames(SteadyClock::time_point now) const {
  const double handed = static_cast<double>(consumed_ + lastChunk_);
  double heard = static_cast<double>(consumed_) - latencyFrames_;
  if (lastChunk_ > 0 || consumed_ > 0) {
    heard += std::max(0.0, std::chrono::duration<double>(now - lastChunkAt_).count() * rate_);
  }
  return std::clamp(heard, 0.0, handed);
}

double AudioVoice::Clock() const {
  std::lock_guard lock(mutex_);
  return HeardFrames(SteadyClock::now()) / rate_;
}

bool AudioVoice::Drained() const {
  std::lock_guard lock(mutex_);
  return ended_ && head_ == samples_.size() && leadIn_ == 0 &&
         HeardFrames(SteadyClock::now()) >= static_cast<double>(consumed_ + lastChunk_);
}

std::uint64_t AudioVoice::framesConsumed() const {
  std::lock_guard lock(mutex_);
  return consumed_ + lastChunk_;
}

std::size_t AudioVoice::Drain(float* out, std::size_t frames, const float* gains, bool audible,
                              SteadyClock::time_point now) {
  std::lock_guard lock(mutex_);
  if (!Sounding()) return 0;
  const std::size_t channels = static_cast<std::size_t>(channels_);
  const bool fading = fadeLeft_ > 0;
  std::size_t wanted = fading ? std::min<std::size_t>(frames, fadeLeft_) : frames;
  // The silence before a late first sound plays first, then the samples.
  const std::size_t silent = static_cast<std::size_t>(std::min<std::uint64_t>(leadIn_, wanted));
  leadIn_ -= silent;
  const std::size_t sounding = std::min(wanted - silent, (samples_.size() - head_) / channels);
  if (audible && sounding > 0) {
    const float* from = samples_.data() + head_;
    for (std::size_t f = 0; f < sounding; ++f) {
      const std::size_t frame = silent + f;
      float gain = gains[frame];
      // A linear ramp from the level reached to silence at the fade's last frame.
      if (fading) gain *= static_cast<float>(fadeLeft_ - frame) / static_cast<float>(fadeFrames_ + 1);
      for (std::size_t c = 0; c < channels; ++c) out[frame * channels + c] += from[f * channels + c] * gain;
    }
  }
  head_ += sounding * channels;
  const std::size_t taken = silent + sounding;
  if (fading) {
    // An empty queue ends the fade at once: there is nothing left to fade.
    fadeLeft_ = sounding < wanted - silent ? 0 : fadeLeft_ - static_cast<std::uint32_t>(taken);
  }
  // A buffer that took nothing leaves the clock to play out what was taken before.
  if (taken == 0) return 0;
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
  bufferFrames_ = obtained.samples > 0 ? obtained.samples : kWantedBufferFrames;
  recent_.assign(kRecentFrames * static_cast<std::size_t>(channels_), 0.0f);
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
  auto voice = std::make_shared<AudioVoice>(rate_, channels_, bufferFrames_);
  std::lock_guard lock(voicesMutex_);
  voices_.push_back(voice);
  return voice;
}

void AudioOutput::RemoveVoice(const std::shared_ptr<AudioVoice>& voice) {
  if (!gOutput || !voice) return;
  std::lock_guard lock(gOutput->voicesMutex_);
  {
    std::lock_guard voiceLock(voice->mutex_);
    voice->StartFade();
    voice->paused_ = true;
    voice->removed_ = true;
    // Still fading: the callback takes it out once the fade has played.
    if (voice->fadeLeft_ > 0) return;
  }
  std::erase(gOutput->voices_, voice);
}

std::vector<float> AudioOutput::RecentOutput() {
  std::lock_guard lock(voicesMutex_);
  std::vector<float> out;
  out.reserve(recent_.size());
  const auto head = recent_.begin() + static_cast<std::ptrdiff_t>(recentHead_);
  out.insert(out.end(), head, recent_.end());
  out.insert(out.end(), recent_.begin(), head);
  return out;
}

void AudioOutput::Callback(void* userdata, std::uint8_t* stream, int length) {
  std::memset(stream, 0, static_cast<std::size_t>(length));
  auto* self = static_cast<AudioOutput*>(userdata);
  const std::size_t frames =
      static_cast<std::size_t>(length) / sizeof(float) / static_cast<std::size_t>(self->channels_);
  self->Mix(reinterpret_cast<float*>(stream), frames);
}

void AudioOutput::Mix(float* out, std::size_t frames) {
  const float target = gMuted.load() ? 0.0f : gVolume.load();
  const auto now = AudioVoice::SteadyClock::now();
  // All under the lock, the monitor too: once a voice is out of the list, no buffer made
  // afterwards holds any of it.
  std::lock_guard lock(voicesMutex_);
  // The loudness moves to its target by at most a full swing per fade time: mute and volume
  // changes ramp instead of stepping.
  if (gain_ < 0.0f) gain_ = target;
  const float step = static_cast<float>(1.0 / std::max(1.0, kFadeSeconds * rate_));
  gains_.resize(frames);
  for (float& g : gains_) {
    gain_ = gain_ < target ? std::min(target, gain_ + step) : std::max(target, gain_ - step);
    g = gain_;
  }
  // The newest sounding voice is heard; the others are drained silently so their clocks run on.
  AudioVoice* heard = nullptr;
  std::uint64_t newest = 0;
  for (const auto& voice : voices_) {
    std::lock_guard voiceLock(voice->mutex_);
    if (voice->Sounding() && voice->playSerial_ >= newest) {
      newest = voice->playSerial_;
      heard = voice.get();
    }
  }
  for (const auto& voice : voices_) voice->Drain(out, frames, gains_.data(), voice.get() == heard, now);
  std::erase_if(voices_, [](const std::shared_ptr<AudioVoice>& voice) {
    std::lock_guard voiceLock(voice->mutex_);
    return voice->removed_ && voice->fadeLeft_ == 0;
  });
  float loudest = peak_.load();
  const std::size_t samples = frames * static_cast<std::size_t>(channels_);
  for (std::size_t i = 0; i < samples; ++i) {
    out[i] = std::clamp(out[i], -1.0f, 1.0f);
    loudest = std::max(loudest, std::fabs(out[i]));
  }
  peak_.store(loudest);
  for (std::size_t i = 0; i < samples && !recent_.empty(); ++i) {
    recent_[recentHead_] = out[i];
    recentHead_ = (recentHead_ + 1) % recent_.size();
  }
  callbacks_.fetch_add(1);
}

}  // namespace engine
