// The video player's sound, on SDL's dummy audio driver: a real device thread that takes samples at
// the device's rate and plays them nowhere.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/io/Log.h"
#include "engine/media/AudioOutput.h"
#include "engine/media/VideoPlayback.h"
#include "engine/media/VideoPlayer.h"
#include "tests/support/engine/core/Harness.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

std::string Fixture(const std::string& name) { return std::string(WP_FIXTURES_DIR) + "/media/" + name; }

// clip_tone.mp4 (see make_fixtures.sh): 2 s at 25 fps with a sine of amplitude 1/8.
constexpr double kToneSeconds = 2.0;
constexpr double kToneAmplitude = 0.125;
constexpr double kToneFrameSeconds = 1.0 / 25.0;

double Since(SteadyClock::time_point start) {
  return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

bool Has(const std::vector<VideoEvent>& events, VideoEventType type) {
  for (const VideoEvent& e : events) {
    if (e.type == type) return true;
  }
  return false;
}

// Polls on the real clock (seconds since `start`) every couple of milliseconds until `done`.
bool PollRealTime(VideoPlayback& playback, SteadyClock::time_point start,
                  const std::function<bool(const std::vector<VideoEvent>&)>& done,
                  std::chrono::milliseconds limit = 10s) {
  const auto deadline = SteadyClock::now() + limit;
  while (SteadyClock::now() < deadline) {
    std::vector<VideoEvent> current;
    for (VideoEvent& e : playback.Poll(Since(start))) {
      if (playback.IsCurrent(e)) current.push_back(std::move(e));
    }
    if (done(current)) return true;
    std::this_thread::sleep_for(2ms);
  }
  return false;
}

// Waits until the device has made `count` more buffers.
void WaitForBuffers(const AudioOutput& output, std::uint64_t count) {
  const std::uint64_t target = output.callbacks() + count;
  const auto deadline = SteadyClock::now() + 5s;
  while (output.callbacks() < target && SteadyClock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_GE(output.callbacks(), target) << "the audio device stopped calling back";
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* driver = std::getenv("SDL_AUDIODRIVER")) previousDriver_ = driver;
    UseDriver("dummy");
    ASSERT_NE(AudioOutput::Get(), nullptr) << "SDL's dummy audio driver did not open";
  }
  void TearDown() override {
    AudioOutput::SetVolume(1.0f);
    AudioOutput::SetMuted(false);
    AudioOutput::Shutdown();
    if (previousDriver_) {
      setenv("SDL_AUDIODRIVER", previousDriver_->c_str(), 1);
    } else {
      unsetenv("SDL_AUDIODRIVER");
    }
  }
  static void UseDriver(const char* driver) {
    AudioOutput::Shutdown();
    setenv("SDL_AUDIODRIVER", driver, 1);
  }
  // Opened by SetUp; reopened after a test switched drivers back to the dummy one.
  static AudioOutput& Output() { return *AudioOutput::Get(); }
  std::optional<std::string> previousDriver_;
  // Starts the tone clip on the real clock and waits until it is heard.
  void StartTone(VideoPlayback& playback, SteadyClock::time_point start) {
    playback.url = Fixture("clip_tone.mp4");
    playback.targetTexture = std::make_shared<RenderTexture>(32, 24, 0);
    playback.Play();
    ASSERT_TRUE(PollRealTime(playback, start, [&](const auto&) {
      return playback.isPlaying() && Output().peak() > kToneAmplitude / 2;
    })) << "the tone was never heard";
  }
};

// The whole clip: its sound is taken at the device's rate, every shown frame is the one of the
// sound's clock, and the loop point comes when the two seconds are played.
TEST_F(SoundTest, ToneClipPlaysItsSoundAndItsPictureFollowsTheSoundClock) {
  AudioOutput& output = Output();
  VideoPlayback playback;
  playback.url = Fixture("clip_tone.mp4");
  playback.targetTexture = std::make_shared<RenderTexture>(32, 24, 0);
  playback.Play();

  const auto start = SteadyClock::now();
  SteadyClock::time_point startedAt;
  std::uint64_t consumed = 0;
  double consumedAt = 0.0;
  double worstLag = 0.0;
  double worstClockGap = 0.0;
  double lastFrame = 0.0;
  int polls = 0;
  const bool looped = PollRealTime(playback, start, [&](const std::vector<VideoEvent>& events) {
    if (Has(events, VideoEventType::Started)) startedAt = SteadyClock::now();
    if (Has(events, VideoEventType::LoopPointReached)) return true;
    const AudioVoice* voice = playback.audioVoice();
    if (!playback.isPlaying() || voice == nullptr) return false;
    consumed = voice->framesConsumed();
    consumedAt = Since(startedAt);
    // Until the picture's end; the sound's encoder padding may outlast it by a few milliseconds.
    // The position the poll took is the sound's clock, read a moment later here.
    const double clock = playback.time();
    worstClockGap = std::max(worstClockGap, voice->Clock() - clock);
    if (playback.targetTexture->IsCreated() && clock < kToneSeconds) {
      worstLag = std::max(worstLag, std::fabs(clock - playback.frameTime()));
      lastFrame = playback.frameTime();
      ++polls;
    }
    return false;
  });
  ASSERT_TRUE(looped);
  const double played = Since(startedAt);
  EXPECT_NEAR(played, kToneSeconds, 0.25) << "the loop point comes after the clip's length";
  EXPECT_GT(polls, 100);
  EXPECT_LT(worstClockGap, 0.01) << "the picture follows another clock";
  EXPECT_LE(worstLag, kToneFrameSeconds + 1e-6) << "the picture strayed from the sound";
  EXPECT_GE(lastFrame, kToneSeconds - 2 * kToneFrameSeconds) << "the last frames were shown";
  // What the device took, measured in its own frames, against the real time it had.
  const double rate = static_cast<double>(output.rate());
  EXPECT_NEAR(static_cast<double>(consumed) / rate, consumedAt, 0.1);
  EXPECT_NEAR(static_cast<double>(consumed) / rate, kToneSeconds, 0.15) << "the whole sound played";
  EXPECT_NEAR(output.peak(), kToneAmplitude, 0.03);
  EXPECT_FALSE(playback.isPlaying());
}

// Whatever ends the old sound, it fades out within the device's next buffer and is silent after it.
TEST_F(SoundTest, StopAndANewFileEndTheOldSoundWithinTheNextBuffer) {
  struct Case {
    const char* label;
    std::function<void(VideoPlayback&)> end;
  };
  const Case cases[] = {
      {"stop", [](VideoPlayback& p) { p.Stop(); }},
      {"pause", [](VideoPlayback& p) { p.Pause(); }},
      {"new file without sound",
       [](VideoPlayback& p) {
         p.url = Fixture("clip_mpeg4.mp4");
         p.Prepare();
       }},
      {"new file, muted",
       [](VideoPlayback& p) {
         p.audioOutputMode = VideoAudioOutputMode::None;
         p.Prepare();
       }},
  };
  for (const Case& c : cases) {
    AudioOutput& output = Output();
    auto playback = std::make_unique<VideoPlayback>();
    const auto start = SteadyClock::now();
    StartTone(*playback, start);
    c.end(*playback);
    WaitForBuffers(output, 2);  // the buffer being mixed, then the fade-out
    output.ResetPeak();
    WaitForBuffers(output, 3);
    PollRealTime(
        *playback, start, [](const auto&) { return false; }, 100ms);
    EXPECT_EQ(output.peak(), 0.0f) << c.label;
  }
}

TEST_F(SoundTest, ClipWithoutSoundPlaysOnTheOwnersClock) {
  AudioOutput& output = Output();
  VideoPlayback playback;
  playback.url = Fixture("clip_mpeg4.mp4");  // five frames at 10 fps, no audio stream
  playback.targetTexture = std::make_shared<RenderTexture>(64, 48, 0);
  playback.Play();
  const auto start = SteadyClock::now();
  ASSERT_TRUE(PollRealTime(playback, start, [&](const auto&) { return playback.isPlaying(); }));
  EXPECT_EQ(playback.audioVoice(), nullptr);
  const auto& texture = playback.targetTexture->texture();
  // The hand-held clock alone decides: nothing moves while it stands still.
  for (int i = 0; i < 20; ++i) {
    (void)playback.Poll(0.0);
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(texture->version(), 1u);
  (void)playback.Poll(0.201);
  std::this_thread::sleep_for(20ms);
  (void)playback.Poll(0.201);
  EXPECT_EQ(texture->version(), 2u) << "frame 2 at 0.2 s";
  EXPECT_EQ(output.peak(), 0.0f);
}

// No device, and a player set to silence: the tone clip plays its pictures on the owner's clock,
// makes no sound and reports nothing wrong. A missing device is said once in the log.
TEST_F(SoundTest, WithoutSoundTheToneClipPlaysSilentOnTheOwnersClock) {
  struct Case {
    const char* label;
    const char* driver;
    VideoAudioOutputMode mode;
  };
  const Case cases[] = {
      {"no audio device", "no-such-driver", VideoAudioOutputMode::Direct},
      {"muted by the scene", "dummy", VideoAudioOutputMode::None},
  };
  for (const Case& c : cases) {
    UseDriver(c.driver);
    LogCapture log;
    for (int round = 0; round < 2; ++round) {
      VideoPlayback playback;
      playback.audioOutputMode = c.mode;
      playback.url = Fixture("clip_tone.mp4");
      playback.targetTexture = std::make_shared<RenderTexture>(32, 24, 0);
      playback.Play();
      const auto deadline = SteadyClock::now() + 10s;
      while (!playback.isPlaying() && SteadyClock::now() < deadline) {
        (void)playback.Poll(0.0);
        std::this_thread::sleep_for(1ms);
      }
      ASSERT_TRUE(playback.isPlaying()) << c.label;
      EXPECT_EQ(playback.audioVoice(), nullptr) << c.label;
      // Driven by hand: each frame exactly at its time, the loop point at the clip's end.
      bool looped = false;
      for (int k = 1; k <= 50 && !looped; ++k) {
        const double now = k * kToneFrameSeconds + 0.001;
        const auto deadline = SteadyClock::now() + 5s;
        while (SteadyClock::now() < deadline) {
          looped = looped || Has(playback.Poll(now), VideoEventType::LoopPointReached);
          if (looped || playback.frameTime() >= now - kToneFrameSeconds) break;
          std::this_thread::sleep_for(1ms);
        }
        if (k < 50) {
          EXPECT_FALSE(looped) << c.label << " frame " << k;
          EXPECT_NEAR(playback.frameTime(), k * kToneFrameSeconds, 1e-3) << c.label;
        }
      }
      EXPECT_TRUE(looped) << c.label;
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << c.label << "\n" << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::Warning), 0) << c.label << "\n" << log.Dump();
    if (c.mode == VideoAudioOutputMode::Direct) {
      EXPECT_EQ(log.Count(LogLevel::Info, "no sound output"), 1) << log.Dump();
      EXPECT_EQ(AudioOutput::Get(), nullptr);
    }
  }
}

// The application's volume scales what is heard; muted, nothing is heard but the sound's clock
// runs on, so the picture keeps moving.
TEST_F(SoundTest, ApplicationVolumeAndMuteApplyToThePlayingSound) {
  struct Case {
    float volume;
    bool muted;
    double heard;  // share of the tone's amplitude
  };
  const Case cases[] = {
      {1.0f, false, 1.0}, {0.5f, false, 0.5}, {1.0f, true, 0.0}, {0.0f, false, 0.0}, {7.0f, false, 1.0}};
  for (const Case& c : cases) {
    AudioOutput& output = Output();
    VideoPlayback playback;
    const auto start = SteadyClock::now();
    StartTone(playback, start);
    AudioOutput::SetVolume(c.volume);
    AudioOutput::SetMuted(c.muted);
    // The buffer being mixed when the volume changed may still ramp from the previous case's level;
    // the next one is wholly at the new level.
    WaitForBuffers(output, 2);
    output.ResetPeak();
    const double clock = playback.audioVoice()->Clock();
    PollRealTime(
        playback, start, [](const auto&) { return false; }, 300ms);
    EXPECT_NEAR(output.peak(), kToneAmplitude * c.heard, 0.02) << c.volume << " " << c.muted;
    EXPECT_GT(playback.audioVoice()->Clock(), clock + 0.2) << "the sound's clock runs";
    EXPECT_GT(playback.frameTime(), clock + 0.15) << "the picture follows it";
    AudioOutput::SetVolume(1.0f);
    AudioOutput::SetMuted(false);
  }
}

// Two sounds at once: the newest playing one is heard, the other runs on silently and is heard
// again once the newer one pauses.
TEST_F(SoundTest, NewestPlayingVoiceIsHeardAndTheOthersRunOnSilently) {
  AudioOutput& output = Output();
  const auto fill = [&](AudioVoice& voice, float level) {
    std::vector<float> samples(static_cast<std::size_t>(output.rate() * output.channels() * 2), level);
    voice.Push(samples.data(), samples.size() / static_cast<std::size_t>(output.channels()), 0.0);
  };
  std::shared_ptr<AudioVoice> older = output.AddVoice();
  std::shared_ptr<AudioVoice> newer = output.AddVoice();
  fill(*older, 0.25f);
  fill(*newer, 0.5f);
  const auto heard = [&] {
    WaitForBuffers(output, 2);  // the buffer being mixed at the change, then one at the new level
    output.ResetPeak();
    WaitForBuffers(output, 2);
    return output.peak();
  };
  older->SetPaused(false);
  EXPECT_FLOAT_EQ(heard(), 0.25f);
  newer->SetPaused(false);
  EXPECT_FLOAT_EQ(heard(), 0.5f) << "only the newest, not the sum";
  const std::uint64_t olderTaken = older->framesConsumed();
  EXPECT_FLOAT_EQ(heard(), 0.5f);
  EXPECT_GT(older->framesConsumed(), olderTaken) << "the silent one's clock runs on";
  newer->SetPaused(true);
  EXPECT_FLOAT_EQ(heard(), 0.25f) << "the older one is heard again";
  AudioOutput::RemoveVoice(older);
  EXPECT_FLOAT_EQ(heard(), 0.0f) << "the paused one is not heard";
  AudioOutput::RemoveVoice(newer);
}

// The device goes away mid-video: its sound's clock stops, and after a second the picture goes on
// alone, silent, with one warning.
TEST_F(SoundTest, VideoGoesOnSilentWhenTheDeviceGoesAway) {
  VideoPlayback playback;
  const auto start = SteadyClock::now();
  StartTone(playback, start);
  LogCapture log;
  AudioOutput::Shutdown();
  const double stoppedAt = playback.frameTime();
  EXPECT_TRUE(PollRealTime(playback, start, [&](const auto&) { return playback.frameTime() > stoppedAt + 0.2; }))
      << "the picture froze";
  EXPECT_EQ(playback.audioVoice(), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Warning, "goes on silent"), 1) << log.Dump();
  EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Dump();
}

// A scene load destroys the player, which silences its sound.
TEST_F(SoundTest, SceneLoadSilencesAPlayingVideo) {
  AudioOutput& output = Output();
  testkit::Harness h;
  VideoPlayer* player = nullptr;
  SceneManager::Register("SoundTestVideo", [&player] {
    player = GameObject::Create("video")->AddComponent<VideoPlayer>();
    player->url = Fixture("clip_tone.mp4");
    player->isLooping = true;
    player->Play();
  });
  SceneManager::Register("SoundTestEmpty", [] { GameObject::Create("nothing"); });
  h.LoadScene("SoundTestVideo");
  ASSERT_TRUE(h.StepUntil([&] { return output.peak() > kToneAmplitude / 2; }));
  h.LoadScene("SoundTestEmpty");
  WaitForBuffers(output, 2);  // the buffer being mixed, then the fade-out
  output.ResetPeak();
  WaitForBuffers(output, 3);
  EXPECT_EQ(output.peak(), 0.0f);
}

// The first channel of what the device was given lately.
std::vector<float> RecentFirstChannel(AudioOutput& output) {
  const std::vector<float> interleaved = output.RecentOutput();
  const std::size_t channels = static_cast<std::size_t>(output.channels());
  std::vector<float> out;
  for (std::size_t i = 0; i < interleaved.size(); i += channels) out.push_back(interleaved[i]);
  return out;
}

// A steady level, then whatever stops it: the device's output ramps down to silence over 5 to 10 ms
// (never a step), and stays silent.
TEST_F(SoundTest, StoppingASoundRampsItToSilenceOverAFewMilliseconds) {
  struct Case {
    const char* label;
    std::function<void(const std::shared_ptr<AudioVoice>&)> stop;
  };
  const Case cases[] = {
      {"removed (stop, a word change, a closed pop-up)", [](const auto& v) { AudioOutput::RemoveVoice(v); }},
      {"paused", [](const auto& v) { v->SetPaused(true); }},
      {"muted", [](const auto&) { AudioOutput::SetMuted(true); }},
  };
  constexpr float kLevel = 0.5f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    AudioOutput& output = Output();
    std::shared_ptr<AudioVoice> voice = output.AddVoice();
    std::vector<float> samples(static_cast<std::size_t>(output.rate() * output.channels() * 2), kLevel);
    voice->Push(samples.data(), samples.size() / static_cast<std::size_t>(output.channels()), 0.0);
    voice->SetPaused(false);
    WaitForBuffers(output, 4);
    c.stop(voice);
    WaitForBuffers(output, 3);
    const std::vector<float> heard = RecentFirstChannel(output);
    AudioOutput::RemoveVoice(voice);
    AudioOutput::SetMuted(false);

    const auto last = std::find_if(heard.rbegin(), heard.rend(), [](float x) { return x >= kLevel; });
    ASSERT_NE(last, heard.rend()) << "the level was heard";
    const std::size_t lastFull = static_cast<std::size_t>(heard.rend() - last) - 1;
    const auto silent = std::find(heard.begin() + static_cast<std::ptrdiff_t>(lastFull), heard.end(), 0.0f);
    ASSERT_NE(silent, heard.end()) << "silence followed";
    EXPECT_TRUE(std::all_of(silent, heard.end(), [](float x) { return x == 0.0f; })) << "and stayed";
    const double rampSeconds = static_cast<double>(silent - heard.begin() - static_cast<std::ptrdiff_t>(lastFull) - 1) /
                               static_cast<double>(output.rate());
    EXPECT_GE(rampSeconds, 0.005);
    EXPECT_LE(rampSeconds, 0.010);
    for (auto it = heard.begin() + static_cast<std::ptrdiff_t>(lastFull); it + 1 != silent; ++it) {
      ASSERT_GE(*it, *(it + 1)) << "the ramp only falls";
    }
  }
}

// The real clip through the player: the sound before a stop fades instead of being cut.
TEST_F(SoundTest, StoppingAVideoFadesItsSoundOut) {
  AudioOutput& output = Output();
  VideoPlayback playback;
  const auto start = SteadyClock::now();
  StartTone(playback, start);
  WaitForBuffers(output, 2);
  playback.Stop();
  WaitForBuffers(output, 3);
  const std::vector<float> heard = RecentFirstChannel(output);
  const auto lastSound = std::find_if(heard.rbegin(), heard.rend(), [](float x) { return x != 0.0f; });
  const auto lastLoud =
      std::find_if(heard.rbegin(), heard.rend(), [](float x) { return std::fabs(x) >= kToneAmplitude / 2; });
  ASSERT_NE(lastLoud, heard.rend());
  // Cut off, a 440 Hz tone would end within a quarter of its period of its last loud sample.
  const double tailSeconds = static_cast<double>(lastLoud - lastSound) / static_cast<double>(output.rate());
  EXPECT_GE(tailSeconds, 0.002) << "the tone was cut, not faded";
  EXPECT_LE(tailSeconds, 0.010);
}

// The sample heard is the one the device took a buffer ago: the clock trails what was taken by
// the device's latency (plus the part of the latest buffer not yet played).
TEST_F(SoundTest, TheSoundClockTrailsWhatTheDeviceTookByItsLatency) {
  AudioOutput& output = Output();
  const double latency = output.latencySeconds();
  ASSERT_GT(latency, 0.0);
  std::shared_ptr<AudioVoice> voice = output.AddVoice();
  std::vector<float> samples(static_cast<std::size_t>(output.rate() * output.channels() * 2), 0.1f);
  voice->Push(samples.data(), samples.size() / static_cast<std::size_t>(output.channels()), 0.0);
  voice->SetPaused(false);
  WaitForBuffers(output, 3);
  double gap = 0.0;
  int readings = 0;
  for (; readings < 300; ++readings) {
    const double taken = static_cast<double>(voice->framesConsumed()) / output.rate();
    const double clock = voice->Clock();
    EXPECT_LE(clock, taken + 1e-9) << "nothing is heard before it is taken";
    gap += taken - clock;
    std::this_thread::sleep_for(1ms);
  }
  AudioOutput::RemoveVoice(voice);
  // Without the latency the gap would average half a buffer; with it, a buffer more.
  EXPECT_GT(gap / readings, 0.75 * latency);
}

// A file whose sound starts 0.95 s after its first picture: the picture starts at the start and
// moves on with real time, rather than leaping to the sound's first time and standing there.
TEST_F(SoundTest, ASoundThatStartsLateKeepsThePictureOnTheFilesClock) {
  VideoPlayback playback;
  playback.url = Fixture("late_sound.mp4");  // 2 s of pictures at 25 fps, sound from 0.95 s on
  playback.targetTexture = std::make_shared<RenderTexture>(32, 24, 0);
  playback.Play();
  const auto start = SteadyClock::now();
  SteadyClock::time_point startedAt;
  double earlyFrame = -1.0;
  double worstAhead = 0.0;
  const bool looped = PollRealTime(playback, start, [&](const std::vector<VideoEvent>& events) {
    if (Has(events, VideoEventType::Started)) startedAt = SteadyClock::now();
    if (Has(events, VideoEventType::LoopPointReached)) return true;
    if (!playback.isPlaying() || startedAt == SteadyClock::time_point{}) return false;
    const double played = Since(startedAt);
    worstAhead = std::max(worstAhead, playback.frameTime() - played);
    if (played < 0.3) earlyFrame = playback.frameTime();
    return false;
  });
  ASSERT_TRUE(looped);
  EXPECT_LT(earlyFrame, 0.4) << "the first frames were skipped";
  EXPECT_LT(worstAhead, 0.1) << "the picture ran ahead of real time";
  EXPECT_NEAR(Since(startedAt), 2.0, 0.3) << "the whole file played at its pace";
}

// Sound and no picture: prepared with no size, its sound is heard and it ends when played out.
TEST_F(SoundTest, AFileOfSoundAlonePlaysItsSound) {
  AudioOutput& output = Output();
  VideoPlayback playback;
  playback.url = Fixture("audio_only.mp4");  // 0.6 s of a 440 Hz sine at 1/8
  playback.Play();
  const auto start = SteadyClock::now();
  SteadyClock::time_point startedAt;
  ASSERT_TRUE(PollRealTime(playback, start, [&](const std::vector<VideoEvent>& events) {
    if (Has(events, VideoEventType::Started)) startedAt = SteadyClock::now();
    return Has(events, VideoEventType::LoopPointReached);
  }));
  EXPECT_FALSE(playback.hasPicture());
  EXPECT_TRUE(playback.hasAudio());
  EXPECT_EQ(playback.width(), 0);
  EXPECT_NEAR(output.peak(), kToneAmplitude, 0.03);
  EXPECT_NEAR(Since(startedAt), 0.6, 0.25);
}

}  // namespace
}  // namespace engine
