/*
 * Drives a VideoPlayer component through the frame-stepping harness with small fixture clips and
 * checks which events it raises, in what order and how often. Each test collects event names in a
 * local vector through the listeners MakePlayer attaches, steps frames until a condition holds,
 * then compares the whole vector, so a missing, extra or misplaced event fails.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/media/VideoPlayer.h"
#include "tests/support/engine/core/Harness.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

std::string Fixture(const std::string& name) { return std::string(WP_FIXTURES_DIR) + "/media/" + name; }

class VideoPlayerTest : public ::testing::Test {
 protected:
  // The listeners keep a reference to the caller's vector, so it has to outlive any event the
  // player raises.
  VideoPlayer* MakePlayer(std::vector<std::string>& calls) {
    auto* player = GameObject::Create("video")->AddComponent<VideoPlayer>();
    player->prepareCompleted.AddListener([&calls](VideoPlayer*) { calls.push_back("prepared"); });
    player->started.AddListener([&calls](VideoPlayer*) { calls.push_back("started"); });
    player->loopPointReached.AddListener([&calls](VideoPlayer*) { calls.push_back("loop"); });
    player->errorReceived.AddListener([&calls](VideoPlayer*, const std::string&) { calls.push_back("error"); });
    return player;
  }

  // Built before each test body runs, so it is in place when MakePlayer creates its object.
  testkit::Harness h;
};

// The way a panel drives it: prepare, make a target of the prepared size, play from the handler.
TEST_F(VideoPlayerTest, RaisesItsEventsFromUpdateInOrder) {
  std::vector<std::string> calls;
  VideoPlayer* player = MakePlayer(calls);
  player->prepareCompleted.AddListener([](VideoPlayer* source) {
    source->targetTexture = std::make_shared<RenderTexture>(source->width(), source->height(), 0);
    source->targetTexture->Create();
    source->Play();
  });
  player->url = Fixture("clip_h264.mp4");
  player->Prepare();
  EXPECT_TRUE(calls.empty()) << "nothing is raised outside the player's update";

  // Uses >= because one step can raise several events; the exact comparison below still catches a
  // fourth.
  h.StepUntil([&] { return calls.size() >= 3; });
  EXPECT_EQ(calls, (std::vector<std::string>{"prepared", "started", "loop"}));
  ASSERT_NE(player->targetTexture, nullptr);
  EXPECT_EQ(player->targetTexture->width(), 32);
  EXPECT_EQ(player->targetTexture->height(), 24);
  // The version goes up by one per picture shown, so 2 stands for the clip's two frames.
  EXPECT_EQ(player->targetTexture->texture()->version(), 2u) << "both frames were shown";
  EXPECT_FALSE(player->isPlaying());
}

TEST_F(VideoPlayerTest, ErrorIsRaisedAndLogged) {
  std::vector<std::string> calls;
  VideoPlayer* player = MakePlayer(calls);
  std::string reason;
  player->errorReceived.AddListener([&reason](VideoPlayer*, const std::string& message) { reason = message; });
  player->url = Fixture("damaged.mp4");
  player->Play();
  h.StepUntil([&] { return !calls.empty(); });
  // Further steps give a repeated error, or a started after it, the chance to show up.
  h.Step(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"error"}));
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(h.log.Count(LogLevel::Error, "damaged.mp4"), 1);
}

TEST_F(VideoPlayerTest, StopFromAHandlerDropsTheRestOfTheBatch) {
  std::vector<std::string> calls;
  VideoPlayer* player = MakePlayer(calls);
  player->prepareCompleted.AddListener([](VideoPlayer* source) { source->Stop(); });
  player->url = Fixture("clip_h264.mp4");
  player->Play();  // prepare-completed and started come in the same frame
  h.StepUntil([&] { return !calls.empty(); });
  // The condition is never true, so this steps for the full 200 ms, in which a dropped started
  // event would surface.
  h.StepUntil([] { return false; }, 200ms);
  EXPECT_EQ(calls, (std::vector<std::string>{"prepared"}));
  EXPECT_FALSE(player->isPrepared());
}

TEST_F(VideoPlayerTest, DeactivatingStopsThePlayer) {
  std::vector<std::string> calls;
  VideoPlayer* player = MakePlayer(calls);
  player->url = Fixture("clip_mpeg4.mp4");
  // A looping clip does not end by itself, so only the deactivation can explain isPlaying turning
  // false.
  player->isLooping = true;
  player->Play();
  h.StepUntil([&] { return player->isPlaying(); });
  // Stops here if playback never began, since the checks below would then pass without proving
  // anything.
  ASSERT_TRUE(player->isPlaying());

  player->gameObject()->SetActive(false);
  // Checked with no step in between: the stop happens within SetActive.
  EXPECT_FALSE(player->isPlaying());
  EXPECT_FALSE(player->isPrepared());
  player->gameObject()->SetActive(true);
  h.StepUntil([] { return false; }, 200ms);
  // Reactivating does not resume playback; a restart would have added a second prepared.
  EXPECT_EQ(calls, (std::vector<std::string>{"prepared", "started"}));
}

}  // namespace
}  // namespace engine
