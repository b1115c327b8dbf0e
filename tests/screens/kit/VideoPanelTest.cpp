#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/testing/Harness.h"
#include "screens/kit/VideoPanel.h"

namespace wp {
namespace {

using engine::LogLevel;
using namespace std::chrono_literals;

std::string Fixture(const std::string& name) { return std::string(WP_FIXTURES_DIR) + "/media/" + name; }

class VideoPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::BuildScope scope;
    engine::GameObject* object = engine::GameObject::Create("Video");
    image = object->AddComponent<engine::RawImage>();
    image->color = engine::Color::clear();  // hidden until a video starts, as the scenes set it
    fitter = object->AddComponent<engine::AspectRatioFitter>();
    player = object->AddComponent<engine::VideoPlayer>();
    panel = object->AddComponent<VideoPanel>();
    panel->rawImage = image;
    panel->videoPlayer = player;
    panel->aspectFitter = fitter;
    player->prepareCompleted.AddListener([this](engine::VideoPlayer*) { ++prepared; });
  }
  void PlayToShown(const std::string& file) {
    panel->PlayFile(Fixture(file));
    h.StepUntil([&] { return panel->isShown(); });
    ASSERT_TRUE(panel->isShown()) << h.log.Dump();
  }

  engine::testkit::Harness h;
  engine::RawImage* image = nullptr;
  engine::AspectRatioFitter* fitter = nullptr;
  engine::VideoPlayer* player = nullptr;
  VideoPanel* panel = nullptr;
  int prepared = 0;
};

TEST_F(VideoPanelTest, APreparedVideoGetsATextureOfItsSizeItsAspectRatioAndShows) {
  struct Case {
    const char* file;
    int width, height;
    float ratio;
  };
  for (const Case& c : {Case{"clip_mpeg4.mp4", 64, 48, 1.3333334f}, Case{"clip_h264.mp4", 32, 24, 1.3333334f}}) {
    SCOPED_TRACE(c.file);
    EXPECT_FALSE(panel->isShown()) << "hidden until the video starts";
    PlayToShown(c.file);
    ASSERT_NE(panel->renderTexture, nullptr);
    EXPECT_EQ(panel->renderTexture->width(), c.width);
    EXPECT_EQ(panel->renderTexture->height(), c.height);
    EXPECT_EQ(panel->renderTexture->depth(), 0);
    EXPECT_EQ(fitter->aspectRatio, c.ratio);
    EXPECT_EQ(image->renderTexture, panel->renderTexture);
    EXPECT_EQ(player->targetTexture, panel->renderTexture);
    panel->Stop();
  }
  EXPECT_EQ(h.log.Count(LogLevel::Warning), 0) << h.log.Dump();
}

TEST_F(VideoPanelTest, AnEmptyOrMissingPathStopsThePlayingVideoHidesItAndWarnsOnce) {
  struct Case {
    const char* name;
    std::optional<std::string> path;
    std::string warning;
  };
  const std::string missing = Fixture("no_such_clip.mp4");
  for (const Case& c :
       {Case{"null", std::nullopt, "no video file was given"}, Case{"empty", "", "no video file was given"},
        Case{"missing", missing, "does not exist: " + missing}}) {
    SCOPED_TRACE(c.name);
    player->isLooping = true;
    PlayToShown("clip_mpeg4.mp4");
    h.log.Clear();
    panel->PlayFile(c.path);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(panel->isShown());
    EXPECT_EQ(image->color, engine::Color::clear());
    ASSERT_EQ(h.log.Count(LogLevel::Warning), 1) << h.log.Dump();
    const std::string& line = h.log.entries().front().message;
    EXPECT_TRUE(line.ends_with(c.warning)) << line;
  }
}

TEST_F(VideoPanelTest, OnlyTheLatestFileStartsAndAStopWhilePreparingStartsNothing) {
  panel->PlayFile(Fixture("clip_mpeg4.mp4"));
  panel->PlayFile(Fixture("clip_h264.mp4"));
  h.StepUntil([&] { return panel->isShown(); });
  h.Step(5);
  EXPECT_EQ(prepared, 1);
  ASSERT_NE(panel->renderTexture, nullptr);
  EXPECT_EQ(panel->renderTexture->width(), 32) << "the second file was the one prepared";

  // Two videos in a row once the first plays: only one render texture stays alive.
  player->isLooping = true;
  PlayToShown("clip_mpeg4.mp4");
  const auto first = panel->renderTexture;
  PlayToShown("clip_h264.mp4");
  h.StepUntil([&] { return panel->renderTexture != first; });
  EXPECT_FALSE(first->IsAlive());
  EXPECT_TRUE(panel->renderTexture->IsAlive());

  panel->Stop();
  prepared = 0;
  panel->PlayFile(Fixture("clip_mpeg4.mp4"));
  panel->Stop();
  h.StepUntil([] { return false; }, 300ms);
  EXPECT_EQ(prepared, 0);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_FALSE(panel->isShown());
}

TEST_F(VideoPanelTest, ReplayPreparesTheSameFileAgainAndDoesNothingBeforeAnyFile) {
  panel->Replay();
  h.StepUntil([] { return false; }, 200ms);
  EXPECT_EQ(prepared, 0);
  EXPECT_EQ(panel->renderTexture, nullptr);

  PlayToShown("clip_h264.mp4");
  const auto first = panel->renderTexture;
  panel->Replay();
  h.StepUntil([&] { return prepared == 2; });
  EXPECT_EQ(player->url, Fixture("clip_h264.mp4"));
  EXPECT_NE(panel->renderTexture, first);
  EXPECT_FALSE(first->IsAlive());
}

TEST_F(VideoPanelTest, DisablingDestroysTheTextureAndEnablingAgainShowsNothingUntilTheNextVideo) {
  player->isLooping = true;
  PlayToShown("clip_mpeg4.mp4");
  const auto texture = panel->renderTexture;
  panel->gameObject()->SetActive(false);
  EXPECT_FALSE(texture->IsAlive());
  panel->gameObject()->SetActive(true);
  h.Step(3);
  EXPECT_FALSE(panel->isShown()) << "no empty white box";
  EXPECT_EQ(image->renderTexture, nullptr);

  PlayToShown("clip_h264.mp4");
  EXPECT_TRUE(panel->renderTexture->IsAlive());
  EXPECT_EQ(panel->renderTexture->width(), 32);
}

// A hidden panel is not heard: disabling the panel alone stops its player, sound included.
TEST_F(VideoPanelTest, DisablingThePanelAloneStopsItsPlayer) {
  player->isLooping = true;
  PlayToShown("clip_tone.mp4");
  ASSERT_TRUE(player->isPlaying());
  panel->SetEnabled(false);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_FALSE(player->isPrepared());
  EXPECT_FALSE(panel->isShown());
  h.Step(3);
  EXPECT_FALSE(player->isPlaying()) << "nothing of the stopped video starts again";
}

}  // namespace
}  // namespace wp
