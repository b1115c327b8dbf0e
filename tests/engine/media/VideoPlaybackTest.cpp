#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/Log.h"
#include "engine/io/Settings.h"
#include "engine/media/VideoDecoder.h"
#include "engine/media/VideoPlayback.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

std::string Fixture(const std::string& name) { return std::string(WP_FIXTURES_DIR) + "/media/" + name; }

// Polls at the hand-held clock value `now`, giving the worker real time, until `done` holds for
// the events seen so far or a generous deadline passes. Only current events are kept, as the
// component does when it raises them.
std::vector<VideoEvent> PollUntil(VideoPlayback& playback, double now,
                                  const std::function<bool(const std::vector<VideoEvent>&)>& done,
                                  std::chrono::milliseconds limit = 10s) {
  std::vector<VideoEvent> seen;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    for (VideoEvent& e : playback.Poll(now)) {
      if (playback.IsCurrent(e)) seen.push_back(std::move(e));
    }
    if (done(seen) || std::chrono::steady_clock::now() >= deadline) return seen;
    std::this_thread::sleep_for(1ms);
  }
}

std::function<bool(const std::vector<VideoEvent>&)> Has(VideoEventType type) {
  return [type](const std::vector<VideoEvent>& events) {
    return std::any_of(events.begin(), events.end(), [type](const VideoEvent& e) { return e.type == type; });
  };
}

int CountOf(const std::vector<VideoEvent>& events, VideoEventType type) {
  return static_cast<int>(
      std::count_if(events.begin(), events.end(), [type](const VideoEvent& e) { return e.type == type; }));
}

bool AllZero(const std::vector<std::uint8_t>& pixels) {
  return std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t b) { return b == 0; });
}

struct Clip {
  const char* file;
  int width;
  int height;
  int frames;  // all at 10 frames per second
};

const Clip kClips[] = {
    {"clip_mpeg4.mp4", 64, 48, 5},
    {"clip_h264.mp4", 32, 24, 2},
    {"clip_vp8.webm", 64, 48, 3},
};

class VideoClipTest : public ::testing::TestWithParam<Clip> {};

TEST_P(VideoClipTest, PreparesWithItsRealSize) {
  const Clip clip = GetParam();
  VideoPlayback playback;
  playback.url = Fixture(clip.file);
  playback.Prepare();
  EXPECT_FALSE(playback.isPrepared());

  const auto events = PollUntil(playback, 0.0, Has(VideoEventType::PrepareCompleted));
  ASSERT_EQ(CountOf(events, VideoEventType::PrepareCompleted), 1);
  EXPECT_TRUE(playback.isPrepared());
  EXPECT_FALSE(playback.isPlaying());
  EXPECT_EQ(playback.width(), clip.width);
  EXPECT_EQ(playback.height(), clip.height);
  EXPECT_DOUBLE_EQ(playback.frameRate(), 10.0);
  EXPECT_NEAR(playback.length(), clip.frames * 0.1, 0.051);
}

// Frame k is due at k / 10 s. Each poll at a frame's time shows exactly that frame; the loop point
// comes when the last frame's display time is over, and without looping playback stops there.
TEST_P(VideoClipTest, PlaysEveryFrameOnTimeThenReachesTheLoopPoint) {
  const Clip clip = GetParam();
  VideoPlayback playback;
  playback.url = Fixture(clip.file);
  playback.targetTexture = std::make_shared<RenderTexture>(clip.width, clip.height, 0);
  playback.Play();  // prepares first

  auto events = PollUntil(playback, 0.0, Has(VideoEventType::Started));
  ASSERT_EQ(CountOf(events, VideoEventType::PrepareCompleted), 1);
  ASSERT_EQ(CountOf(events, VideoEventType::Started), 1);
  EXPECT_EQ(events.front().type, VideoEventType::PrepareCompleted);
  EXPECT_TRUE(playback.isPlaying());

  const auto& texture = playback.targetTexture->texture();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->version(), 1u) << "the first frame is shown at time 0";
  EXPECT_FALSE(AllZero(texture->pixels()));
  EXPECT_EQ(texture->GetPixel(clip.width / 2, clip.height / 2) & 0xFF, 0xFFu);

  std::vector<std::uint8_t> previous = texture->pixels();
  for (int k = 1; k < clip.frames; ++k) {
    const double due = k * 0.1 + 0.001;
    PollUntil(playback, due - 0.05, [](const auto&) { return true; });
    EXPECT_EQ(texture->version(), static_cast<std::uint64_t>(k)) << "frame " << k << " came early";
    events =
        PollUntil(playback, due, [&](const auto&) { return texture->version() == static_cast<std::uint64_t>(k + 1); });
    EXPECT_EQ(texture->version(), static_cast<std::uint64_t>(k + 1)) << "frame " << k;
    EXPECT_EQ(CountOf(events, VideoEventType::LoopPointReached), 0) << "frame " << k;
    EXPECT_NE(texture->pixels(), previous) << "frame " << k << " shows new content";
    previous = texture->pixels();
  }

  events = PollUntil(playback, clip.frames * 0.1 + 0.001, Has(VideoEventType::LoopPointReached));
  EXPECT_EQ(CountOf(events, VideoEventType::LoopPointReached), 1);
  EXPECT_FALSE(playback.isPlaying());
  EXPECT_TRUE(playback.isPrepared());
  EXPECT_EQ(texture->version(), static_cast<std::uint64_t>(clip.frames));
  EXPECT_EQ(texture->pixels(), previous) << "the last frame stays";
}

INSTANTIATE_TEST_SUITE_P(Clips, VideoClipTest, ::testing::ValuesIn(kClips), [](const auto& info) {
  std::string name = info.param.file;
  std::replace(name.begin(), name.end(), '.', '_');
  return name;
});

TEST(VideoPlaybackTest, LoopingStartsOverAndKeepsPlaying) {
  VideoPlayback playback;
  playback.url = Fixture("clip_h264.mp4");
  playback.isLooping = true;
  playback.targetTexture = std::make_shared<RenderTexture>(32, 24, 0);
  playback.Play();
  PollUntil(playback, 0.0, Has(VideoEventType::Started));
  const std::vector<std::uint8_t> first = playback.targetTexture->texture()->pixels();

  auto events = PollUntil(playback, 0.2001, Has(VideoEventType::LoopPointReached));
  ASSERT_EQ(CountOf(events, VideoEventType::LoopPointReached), 1);
  EXPECT_TRUE(playback.isPlaying());

  // The first frame again, at the loop's own time 0, and the next loop point one length later.
  const auto& texture = playback.targetTexture->texture();
  const std::uint64_t version = texture->version();
  PollUntil(playback, 0.21, [&](const auto&) { return texture->version() > version; });
  EXPECT_EQ(texture->pixels(), first);
  events = PollUntil(playback, 0.4101, Has(VideoEventType::LoopPointReached));
  EXPECT_EQ(CountOf(events, VideoEventType::LoopPointReached), 1);
  EXPECT_TRUE(playback.isPlaying());
}

TEST(VideoPlaybackTest, PauseHoldsThePositionAndPlayResumesFromIt) {
  VideoPlayback playback;
  playback.url = Fixture("clip_mpeg4.mp4");
  playback.targetTexture = std::make_shared<RenderTexture>(64, 48, 0);
  playback.Play();
  PollUntil(playback, 0.0, Has(VideoEventType::Started));
  const auto& texture = playback.targetTexture->texture();
  PollUntil(playback, 0.15, [&](const auto&) { return texture->version() == 2; });
  ASSERT_EQ(texture->version(), 2u);

  playback.Pause();
  EXPECT_FALSE(playback.isPlaying());
  EXPECT_TRUE(playback.isPaused());
  auto events = PollUntil(
      playback, 30.0, [](const auto&) { return false; }, 100ms);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(texture->version(), 2u);

  playback.Play();
  events = PollUntil(playback, 30.0, Has(VideoEventType::Started));
  EXPECT_EQ(CountOf(events, VideoEventType::Started), 1);
  // Resumed at 0.15: frame 2 is due 0.05 s later.
  PollUntil(playback, 30.06, [&](const auto&) { return texture->version() == 3; });
  EXPECT_EQ(texture->version(), 3u);
  EXPECT_FALSE(Has(VideoEventType::LoopPointReached)(events));
}

TEST(VideoPlaybackTest, TargetOfAnotherSizeGetsTheFrameScaled) {
  VideoPlayback playback;
  playback.url = Fixture("clip_mpeg4.mp4");
  playback.targetTexture = std::make_shared<RenderTexture>(8, 6, 0);
  playback.Play();
  PollUntil(playback, 0.0, Has(VideoEventType::Started));
  const auto& texture = playback.targetTexture->texture();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->width(), 8);
  EXPECT_EQ(texture->height(), 6);
  EXPECT_EQ(texture->version(), 1u);
  EXPECT_FALSE(AllZero(texture->pixels()));
}

TEST(VideoPlaybackTest, StopDuringPrepareDeliversNothing) {
  for (bool viaPlay : {false, true}) {
    VideoPlayback playback;
    playback.url = Fixture("clip_mpeg4.mp4");
    playback.targetTexture = std::make_shared<RenderTexture>(64, 48, 0);
    if (viaPlay) {
      playback.Play();
    } else {
      playback.Prepare();
    }
    playback.Stop();
    const auto events = PollUntil(
        playback, 1.0, [](const auto&) { return false; }, 300ms);
    EXPECT_TRUE(events.empty()) << "via play " << viaPlay;
    EXPECT_FALSE(playback.isPrepared());
    EXPECT_FALSE(playback.isPlaying());
    EXPECT_FALSE(playback.targetTexture->IsCreated()) << "no frame was drawn";
  }
}

TEST(VideoPlaybackTest, SecondUrlBeforeTheFirstIsPreparedWins) {
  VideoPlayback playback;
  playback.url = Fixture("clip_mpeg4.mp4");
  playback.Prepare();
  playback.url = Fixture("clip_h264.mp4");
  playback.Prepare();

  auto events = PollUntil(playback, 0.0, Has(VideoEventType::PrepareCompleted));
  EXPECT_EQ(events.size(), 1u);
  events = PollUntil(
      playback, 0.0, [](const auto&) { return false; }, 300ms);
  EXPECT_EQ(playback.width(), 32);
  EXPECT_EQ(playback.height(), 24);
  EXPECT_TRUE(events.empty()) << "the first URL's completion never arrives";
}

TEST(VideoPlaybackTest, EventsOfASessionStoppedByAHandlerAreNotCurrent) {
  VideoPlayback playback;
  playback.url = Fixture("clip_h264.mp4");
  playback.Play();
  std::vector<VideoEvent> batch;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (batch.empty() && std::chrono::steady_clock::now() < deadline) {
    batch = playback.Poll(0.0);
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(batch.size(), 2u);
  EXPECT_EQ(batch[0].type, VideoEventType::PrepareCompleted);
  EXPECT_EQ(batch[1].type, VideoEventType::Started);
  // A prepare-completed handler that stops the player: the started event of the batch is stale.
  ASSERT_TRUE(playback.IsCurrent(batch[0]));
  playback.Stop();
  EXPECT_FALSE(playback.IsCurrent(batch[1]));
}

TEST(VideoPlaybackTest, UnplayableSourcesReportOneLoggedError) {
  struct Case {
    const char* label;
    std::string url;
  };
  const Case cases[] = {
      {"missing file", Fixture("no-such-clip.mp4")},
      {"truncated video", Fixture("damaged.mp4")},
      {"damaged picture", Fixture("damaged.png")},
      {"folder", Fixture("")},
      {"no url", ""},
  };
  for (const Case& c : cases) {
    LogCapture log;
    VideoPlayback playback;
    playback.url = c.url;
    playback.targetTexture = std::make_shared<RenderTexture>(64, 48, 0);
    playback.Play();
    auto events = PollUntil(playback, 0.0, Has(VideoEventType::ErrorReceived));
    events = PollUntil(
        playback, 1.0, [](const auto&) { return false; }, 100ms);
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << c.label << "\n" << log.Dump();
    if (!c.url.empty()) {
      EXPECT_TRUE(log.Contains(c.url)) << c.label;
    }
    EXPECT_TRUE(events.empty()) << c.label;
    EXPECT_FALSE(playback.isPrepared()) << c.label;
    EXPECT_FALSE(playback.isPlaying()) << c.label;
    EXPECT_EQ(playback.width(), 0) << c.label;
  }
}

TEST(VideoPlaybackTest, ErrorEventCarriesTheReason) {
  LogCapture log;
  VideoPlayback playback;
  playback.url = Fixture("no-such-clip.mp4");
  playback.Prepare();
  const auto events = PollUntil(playback, 0.0, Has(VideoEventType::ErrorReceived));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_FALSE(events[0].message.empty());
}

TEST(VideoDecoderTest, DestroyingAtAnyMomentJoinsCleanly) {
  // Cancels during opening, during the first decode and while decoding ahead.
  for (int wait = 0; wait < 8; ++wait) {
    VideoDecoder decoder(Fixture("clip_vp8.webm"));
    std::this_thread::sleep_for(std::chrono::microseconds(wait * 500));
  }
  VideoDecoder decoder(Fixture("clip_mpeg4.mp4"));
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (decoder.status() == VideoDecoder::Status::Opening && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(decoder.status(), VideoDecoder::Status::Ready);
  EXPECT_TRUE(decoder.TakeFrameFor(0.0).has_value());
}

VideoDecoder::Status WaitWhileOpening(const VideoDecoder& decoder) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (decoder.status() == VideoDecoder::Status::Opening && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  return decoder.status();
}

// Only what the application plays is opened, whatever a file is named, and no picture over the
// limits: such a file fails as a missing one does, before any frame is decoded.
TEST(VideoDecoderTest, RefusesFormatsThatAreNotPlayedAndPicturesOverTheLimits) {
  struct Case {
    const char* file;
    ImageLimits limits;
  };
  const ImageLimits roomy{4096, 9'000'000};
  const Case cases[] = {
      {"huge_canvas_gif.mp4", roomy},       // a GIF whose canvas is 16000 x 16000
      {"gif_named.mp4", roomy},             // a small GIF
      {"ts_named.mp4", roomy},              // H.264 in MPEG-TS
      {"clip_mjpeg.mkv", roomy},            // Matroska, but Motion JPEG
      {"clip_mpeg4.mp4", {63, 9'000'000}},  // 64 x 48: one side too long
      {"clip_mpeg4.mp4", {4096, 3071}},     // 64 x 48 = 3072 pixels: one too many
      {"clip_vp8.webm", {48, 9'000'000}},   // 64 x 48
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    VideoDecoder decoder(Fixture(c.file), nullptr, c.limits);
    EXPECT_EQ(WaitWhileOpening(decoder), VideoDecoder::Status::Failed);
    EXPECT_FALSE(decoder.info().has_value());
    EXPECT_FALSE(decoder.TakeFrameFor(1e9).has_value());
    EXPECT_FALSE(decoder.error().empty());
  }
  // Within the same limits, the same containers play.
  for (const char* file : {"clip_mpeg4.mp4", "clip_vp8.webm", "clip_h264.mp4"}) {
    VideoDecoder decoder(Fixture(file), nullptr, ImageLimits{64, 3072});
    EXPECT_EQ(WaitWhileOpening(decoder), VideoDecoder::Status::Ready) << file << ": " << decoder.error();
  }
}

TEST(VideoDecoderTest, LimitsComeFromTheSettings) {
  struct Case {
    const char* side;
    const char* megapixels;
    VideoDecoder::Status status;
  };
  const Case cases[] = {
      {"64", "1", VideoDecoder::Status::Ready},  // clip_mpeg4.mp4 is 64 x 48
      {"32", "1", VideoDecoder::Status::Failed},
      {"0", "1", VideoDecoder::Status::Failed},  // below 1 counts as 1
  };
  for (const Case& c : cases) {
    Settings::SetForTests(VideoLimits::kMaxSideSetting, c.side);
    Settings::SetForTests(VideoLimits::kMaxMegapixelsSetting, c.megapixels);
    VideoDecoder decoder(Fixture("clip_mpeg4.mp4"));
    EXPECT_EQ(WaitWhileOpening(decoder), c.status) << c.side << ": " << decoder.error();
  }
  Settings::ClearOverrides();
}

// The peak resident memory of this process, in bytes, since the last ResetPeakMemory().
std::size_t PeakMemory() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  }
  return 0;
}
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The 154-byte GIF with a canvas of 16000 x 16000 pixels, named .mp4, under the application's own
// limits: refused without taking the gigabytes a frame of it would.
TEST(VideoDecoderTest, AHugeCanvasNamedAsAVideoIsRefusedWithoutTakingItsMemory) {
  ResetPeakMemory();
  const std::size_t before = PeakMemory();
  ASSERT_GT(before, 0u);
  {
    VideoDecoder decoder(Fixture("huge_canvas_gif.mp4"));
    EXPECT_EQ(WaitWhileOpening(decoder), VideoDecoder::Status::Failed);
  }
  EXPECT_LT(PeakMemory() - before, std::size_t{64} << 20);
}

}  // namespace
}  // namespace engine
