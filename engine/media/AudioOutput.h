#pragma once
// The application's sound output: one SDL audio device shared by every sound that plays, and the
// application-wide volume and mute.
//
// A sound is an AudioVoice: a queue of samples already in the device's format (32-bit float,
// interleaved, the device's rate and channel count), filled by a producer thread (a video decoder)
// and drained by the device's callback at the device's rate. The voice counts what the device took,
// less what the device still holds unplayed (its latency), which is the sound's clock.
//
// Nothing is cut off: a voice that is paused or removed fades out over kFadeSeconds, and a change
// of the volume or of mute ramps over the same time, so no sound ends in a step (a click).
//
// Several voices can play at once; the newest one that plays is heard and the others go on silently
// (their clocks keep running), so a video opened over another one is the one heard, and the one
// underneath is heard again once the newer one pauses or ends.
//
// Without an audio device (no sound card, a build machine, SDL_AUDIODRIVER naming nothing usable)
// Get() answers null after one information line in the log, and sounds are simply not made.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

// How long a stopped sound takes to fade to silence, and a change of loudness to take effect.
inline constexpr double kFadeSeconds = 0.008;

class AudioVoice {
 public:
  // latencyFrames: what the device holds between taking a sample and playing it.
  AudioVoice(int rate, int channels, int latencyFrames = 0);

  int rate() const { return rate_; }
  int channels() const { return channels_; }

  // Producer side. Adds `frames` frames of interleaved samples; `time` is the stream time of the
  // first of them, used only when the voice is empty and fresh: a sound that starts after the
  // stream's start is preceded by silence until then, so the clock always counts from the start.
  void Push(const float* samples, std::size_t frames, double time);
  // No more samples will come until the next Clear.
  void MarkEnded();
  // Forgets every queued sample and the clock (back to 0, not ended): a restart from the start.
  void Clear();
  // Seconds of sound queued and not yet taken by the device.
  double BufferedSeconds() const;

  // Consumer side (main thread). A voice being paused fades out over kFadeSeconds (its clock moves
  // on by that much), then is not drained and its clock stands still; a voice that starts playing
  // becomes the newest one, the one heard.
  void SetPaused(bool paused);
  bool paused() const;
  // Stream time of the sample being heard now: what the device took (silence before a late first
  // sound included), less what it still holds unplayed, counted on as the device plays it out.
  double Clock() const;
  // Ended, every sample taken and played out.
  bool Drained() const;
  // Frames the device took since the last Clear.
  std::uint64_t framesConsumed() const;

 private:
  friend class AudioOutput;
  using SteadyClock = std::chrono::steady_clock;

  // Called by the device's callback with the voice list locked: moves up to `frames` frames into
  // `out` (added when `audible`, each frame scaled by gains[i], else dropped) and returns how many
  // it took.
  std::size_t Drain(float* out, std::size_t frames, const float* gains, bool audible, SteadyClock::time_point now);
  // With mutex_ held.
  double HeardFrames(SteadyClock::time_point now) const;
  bool Sounding() const { return !paused_ || fadeLeft_ > 0; }
  // Starts the fade-out (with mutex_ held); nothing when it is already fading.
  void StartFade();

  const int rate_;
  const int channels_;
  const int latencyFrames_;
  const std::uint32_t fadeFrames_;
  mutable std::mutex mutex_;
  std::vector<float> samples_;
  std::size_t head_ = 0;      // first unread sample in samples_
  bool started_ = false;      // a sample was pushed since the last Clear: the lead-in is set
  std::uint64_t leadIn_ = 0;  // frames of silence still to play before samples_
  bool ended_ = false;
  bool paused_ = true;
  std::uint32_t fadeLeft_ = 0;   // frames of the fade-out still to play; 0: not fading
  bool removed_ = false;         // taken out of the mix once its fade-out has played
  std::uint64_t consumed_ = 0;   // frames taken before the latest chunk
  std::uint64_t lastChunk_ = 0;  // frames taken by the device's latest callback
  SteadyClock::time_point lastChunkAt_{};
  std::uint64_t playSerial_ = 0;  // when it last started playing: the newest playing voice is heard
};

class AudioOutput {
 public:
  // The shared output, opened on first use; null without a usable audio device (logged once).
  // Main thread.
  static AudioOutput* Get();
  // Closes the device; the next Get() opens it again (and logs again when it cannot). For tests
  // that switch SDL_AUDIODRIVER.
  static void Shutdown();

  // Application-wide loudness of every voice, 0 (silent) to 1 (as recorded); clamped. Any thread.
  static void SetVolume(float volume);
  static float volume();
  static void SetMuted(bool muted);
  static bool muted();

  int rate() const { return rate_; }
  int channels() const { return channels_; }
  // What the device holds between taking a sample and playing it: one buffer of the size it
  // opened with.
  double latencySeconds() const { return static_cast<double>(bufferFrames_) / rate_; }

  // A new voice in the device's format, paused and empty, mixed from now on.
  std::shared_ptr<AudioVoice> AddVoice();
  // Takes it out of the mix of the open output, if any: a voice that sounds fades out over
  // kFadeSeconds of the device's next buffers, and nothing of it is taken after that. Main thread.
  static void RemoveVoice(const std::shared_ptr<AudioVoice>& voice);
  // What the device was given, for tests: callbacks so far, the loudest sample since the last
  // ResetPeak, and the latest kRecentFrames frames it was given (interleaved, oldest first).
  static constexpr std::size_t kRecentFrames = 65536;
  std::uint64_t callbacks() const { return callbacks_.load(); }
  float peak() const { return peak_.load(); }
  void ResetPeak() {
    std::lock_guard lock(voicesMutex_);
    peak_.store(0.0f);
  }
  std::vector<float> RecentOutput();

  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;
  ~AudioOutput();

 private:
  AudioOutput() = default;
  bool Open(std::string& reason);
  static void Callback(void* self, std::uint8_t* stream, int length);
  void Mix(float* out, std::size_t frames);

  std::uint32_t device_ = 0;
  int rate_ = 0;
  int channels_ = 0;
  int bufferFrames_ = 0;
  std::mutex voicesMutex_;
  std::vector<std::shared_ptr<AudioVoice>> voices_;
  // The callback's own, under voicesMutex_.
  float gain_ = -1.0f;  // the loudness reached; below 0 before the first buffer
  std::vector<float> gains_;
  std::vector<float> recent_;  // a ring of kRecentFrames frames
  std::size_t recentHead_ = 0;
  std::atomic<std::uint64_t> callbacks_{0};
  std::atomic<float> peak_{0.0f};
};

}  // namespace engine
