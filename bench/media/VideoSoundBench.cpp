// The cost of a video's sound: the same clip played from its start to its loop point on the real
// clock, polled like a 60 fps frame loop, with its sound and silent. CPU time is the whole
// process's (the decoder's worker and the audio device's thread included), per playthrough.
//
//   BM_PlayVideo/sound:1   sound decoded, resampled and mixed into the audio device
//   BM_PlayVideo/sound:0   the same file with the player's audio set to None
//
// The audio device is SDL's dummy driver unless SDL_AUDIODRIVER names another one. The clip is the
// test fixture clip_tone.mp4 (2 s) unless WP_BENCH_VIDEO names a file.
//
//   wp_engine_media_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "engine/media/AudioOutput.h"
#include "engine/media/VideoPlayback.h"

namespace {

using namespace engine;
using SteadyClock = std::chrono::steady_clock;

std::string Clip() {
  if (const char* path = std::getenv("WP_BENCH_VIDEO")) return path;
  return std::string(WP_FIXTURES_DIR) + "/media/clip_tone.mp4";
}

// Plays the clip once; false when it failed or never reached its end.
bool PlayThrough(VideoPlayback& playback) {
  playback.Play();
  const auto start = SteadyClock::now();
  const auto deadline = start + std::chrono::minutes(2);
  while (SteadyClock::now() < deadline) {
    const double now = std::chrono::duration<double>(SteadyClock::now() - start).count();
    for (const VideoEvent& event : playback.Poll(now)) {
      if (event.type == VideoEventType::LoopPointReached) return true;
      if (event.type == VideoEventType::ErrorReceived) return false;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(16667));
  }
  return false;
}

void BM_PlayVideo(benchmark::State& state) {
  const bool sound = state.range(0) != 0;
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (sound && AudioOutput::Get() == nullptr) {
    state.SkipWithError("no audio device");
    return;
  }
  VideoPlayback playback;
  playback.url = Clip();
  playback.audioOutputMode = sound ? VideoAudioOutputMode::Direct : VideoAudioOutputMode::None;
  playback.targetTexture = std::make_shared<RenderTexture>(64, 48, 0);
  playback.Prepare();
  for (auto _ : state) {
    if (!PlayThrough(playback)) {
      state.SkipWithError("the video did not play to its end");
      return;
    }
  }
  if (sound && playback.audioVoice() == nullptr) state.SkipWithError("the clip has no sound");
}

BENCHMARK(BM_PlayVideo)
    ->ArgName("sound")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
