/*
 * Plays real clip files through a VideoPanel and checks what the panel, its image, its aspect
 * fitter and its player show afterwards. PlayFile only starts the preparation, which completes in
 * later harness steps, so the tests step until a state, a flag or a counter changes and then
 * compare the parts with each other. Stopping, replacing or disabling must also destroy the old
 * render texture and leave nothing that starts later. The last tests cover the fallback picture,
 * sound without a picture, and replay; the sound test changes a process-wide environment variable
 * and restores it at its end.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/io/Files.h"
#include "engine/media/AudioOutput.h"
#include "engine/media/Texture2D.h"
#include "screens/kit/VideoPanel.h"
#include "tests/support/engine/core/Harness.h"

namespace wp {
namespace {

using engine::LogLevel;
using namespace std::chrono_literals;

std::string Fixture(const std::string& name) { return std::string(WP_FIXTURES_DIR) + "/media/" + name; }

// All four components sit on one object. Deactivating the object therefore affects all of them,
// while disabling the panel component alone leaves the image and the player enabled.
class VideoPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scope lives until SetUp returns, so it covers both the creation of the components and
    // the setting of the panel's three references.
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
    // Counts finished preparations, not calls to PlayFile, so a file that was replaced or stopped
    // while preparing must leave no trace in it.
    player->prepareCompleted.AddListener([this](engine::VideoPlayer*) { ++prepared; });
  }
  // The panel may still be shown from the previous video when this is called, so a caller that
  // replaces a playing video must also wait for the new texture. The assertion leaves only this
  // helper, not the test that called it.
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
  // Both sizes give the same ratio, 64/48 = 32/24 = 4/3, and the literal rounds to the same float
  // as that quotient, so an exact comparison works. The sizes differ, so a texture left from the
  // first clip would fail the second case.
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
    // The player draws into the very texture the image displays; with two different textures the
    // video would play unseen.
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
    // Looping keeps the short clip from ending by itself, so a player that is no longer playing
    // below was stopped by the PlayFile call.
    player->isLooping = true;
    PlayToShown("clip_mpeg4.mp4");
    // Emptied just before the call, so that the count and the first entry below belong to this
    // path alone.
    h.log.Clear();
    panel->PlayFile(c.path);
    // No step lies between the call and these checks: stopping, hiding and warning have to happen
    // inside PlayFile itself.
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(panel->isShown());
    EXPECT_EQ(image->color, engine::Color::clear());
    ASSERT_EQ(h.log.Count(LogLevel::Warning), 1) << h.log.Dump();
    const std::string line = h.log.entries().front().message;
    EXPECT_TRUE(line.ends_with(c.warning)) << line;
  }
}

TEST_F(VideoPanelTest, OnlyTheLatestFileStartsAndAStopWhilePreparingStartsNothing) {
  panel->PlayFile(Fixture("clip_mpeg4.mp4"));
  // Called without a step in between, so the first file is replaced before the harness has
  // advanced its preparation.
  panel->PlayFile(Fixture("clip_h264.mp4"));
  h.StepUntil([&] { return panel->isShown(); });
  // The extra steps give a preparation that should have been dropped time to finish, which would
  // raise the counter to 2.
  h.Step(5);
  EXPECT_EQ(prepared, 1);
  ASSERT_NE(panel->renderTexture, nullptr);
  EXPECT_EQ(panel->renderTexture->width(), 32) << "the second file was the one prepared";

  // Two videos in a row once the first plays: only one render texture stays alive.
  player->isLooping = true;
  PlayToShown("clip_mpeg4.mp4");
  const auto first = panel->renderTexture;
  PlayToShown("clip_h264.mp4");
  // The looping first clip can keep isShown true while the second is still being prepared, so the
  // change of texture is what marks the switch.
  h.StepUntil([&] { return panel->renderTexture != first; });
  // The old handle was kept, so IsAlive can tell a texture that was destroyed from one that was
  // merely replaced.
  EXPECT_FALSE(first->IsAlive());
  EXPECT_TRUE(panel->renderTexture->IsAlive());

  panel->Stop();
  prepared = 0;
  panel->PlayFile(Fixture("clip_mpeg4.mp4"));
  panel->Stop();
  // The condition is never true, so this steps for the full 300 ms. That something does not happen
  // can only be shown by giving it time to happen.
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
  // The first preparation came from PlayToShown, so the replay has to bring the counter to exactly
  // 2. Replay thus prepares the file anew instead of rewinding it, which is why a new texture
  // follows.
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
  // The image must drop its reference as well, or it would still point at the destroyed texture
  // when the object is active again.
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
  // The object and the player stay active here, so the player stops only if the panel tells it to.
  panel->SetEnabled(false);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_FALSE(player->isPrepared());
  EXPECT_FALSE(panel->isShown());
  h.Step(3);
  EXPECT_FALSE(player->isPlaying()) << "nothing of the stopped video starts again";
}

// The picture shown where a video cannot play: rgba_3x2.png, read from its file.
std::shared_ptr<engine::Texture2D> FallbackPicture() {
  auto texture = engine::Texture2D::Create(1, 1);
  const auto bytes = engine::File::ReadAllBytes(Fixture("rgba_3x2.png"));
  // EXPECT is used because ASSERT needs a function that returns void. If the file can't be read,
  // the condition ends before the bytes are dereferenced.
  EXPECT_TRUE(bytes && texture->LoadImage(*bytes));
  return texture;
}

// A failed video, whatever made it fail, shows the word's picture in its own shape instead of an
// empty panel; without a picture the panel stays hidden.
TEST_F(VideoPanelTest, AVideoThatCannotPlayShowsTheFallbackPicture) {
  const std::optional<std::string> cases[] = {
      Fixture("damaged.mp4"),          // truncated, without its index
      Fixture("huge_canvas_gif.mp4"),  // a GIF named as a video, refused
      Fixture("no_such_clip.mp4"),     // missing
      std::nullopt,                    // none given
  };
  const auto picture = FallbackPicture();
  for (const auto& path : cases) {
    SCOPED_TRACE(path.value_or("no path"));
    panel->fallbackPicture = picture;
    player->isLooping = true;
    // A normal video plays first in every case, so the checks below also prove that its frame and
    // its replay state are gone.
    PlayToShown("clip_mpeg4.mp4");
    panel->PlayFile(path);
    h.StepUntil([&] { return panel->state() == VideoPanelState::Picture; });
    EXPECT_EQ(panel->state(), VideoPanelState::Picture);
    EXPECT_TRUE(panel->isShown());
    EXPECT_EQ(image->texture, picture);
    EXPECT_EQ(image->renderTexture, nullptr) << "the old video's frame is gone";
    EXPECT_EQ(fitter->aspectRatio, static_cast<float>(picture->width()) / static_cast<float>(picture->height()));
    EXPECT_FALSE(panel->canReplay());

    // The second pass repeats the same failure without a picture. The state still becomes Picture,
    // so only isShown tells whether there is something to see.
    panel->fallbackPicture = nullptr;
    panel->PlayFile(path);
    h.StepUntil([&] { return panel->state() == VideoPanelState::Picture; });
    EXPECT_FALSE(panel->isShown()) << "nothing to show";
  }
}

// A file of sound alone plays its sound over the picture (and counts as replayable); without a
// sound device it cannot play at all and the picture shows alone.
TEST_F(VideoPanelTest, SoundAloneIsHeardOverTheFallbackPicture) {
  struct Case {
    const char* driver;
    VideoPanelState state;
    bool heard;
  };
  // Copied into a string, because the pointer from getenv may no longer be valid once setenv
  // changes the variable.
  const std::optional<std::string> previous =
      std::getenv("SDL_AUDIODRIVER") ? std::optional<std::string>(std::getenv("SDL_AUDIODRIVER")) : std::nullopt;
  const auto picture = FallbackPicture();
  for (const Case& c : {Case{"dummy", VideoPanelState::SoundOverPicture, true},
                        Case{"no-such-driver", VideoPanelState::Picture, false}}) {
    SCOPED_TRACE(c.driver);
    // Shut down before the variable changes, so that the next use opens the output again with the
    // driver named there and not with the one already open.
    engine::AudioOutput::Shutdown();
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    panel->fallbackPicture = picture;
    panel->PlayFile(Fixture("audio_only.mp4"));
    h.StepUntil([&] { return panel->state() == c.state; });
    EXPECT_EQ(panel->state(), c.state);
    EXPECT_EQ(image->texture, picture);
    EXPECT_TRUE(panel->isShown());
    EXPECT_EQ(player->isPlaying(), c.heard);
    if (c.heard) {
      EXPECT_TRUE(panel->canReplay());
      engine::AudioOutput* output = engine::AudioOutput::Get();
      ASSERT_NE(output, nullptr);
      EXPECT_TRUE(h.StepUntil([&] { return output->peak() > 0.05f; })) << "the sound is heard";
    }
    panel->Stop();
  }
  // The output is closed before the variable is restored, so that later tests in this process
  // don't inherit the driver of the last case.
  engine::AudioOutput::Shutdown();
  if (previous) {
    setenv("SDL_AUDIODRIVER", previous->c_str(), 1);
  } else {
    unsetenv("SDL_AUDIODRIVER");
  }
}

// Replay starts the video again from its first frame, and says so through its state.
TEST_F(VideoPanelTest, ReplayRestartsThePlayingVideoFromItsStart) {
  int changes = 0;
  panel->stateChanged.AddListener([&](VideoPanel*) { ++changes; });
  EXPECT_FALSE(panel->canReplay()) << "nothing played yet";
  player->isLooping = true;
  PlayToShown("clip_mpeg4.mp4");  // five frames at 10 fps
  EXPECT_EQ(panel->state(), VideoPanelState::Video);
  EXPECT_TRUE(panel->canReplay());
  // The clip lasts half a second, so at 0.3 s playback is well past its start, and the time below
  // 0.1 s after the replay shows a real return to the beginning.
  ASSERT_TRUE(h.StepUntil([&] { return player->time() >= 0.3; }));
  int starts = 0;
  // Added only after the first start, so the counter sees just the start that the replay causes.
  player->started.AddListener([&](engine::VideoPlayer*) { ++starts; });
  changes = 0;
  panel->Replay();
  EXPECT_EQ(panel->state(), VideoPanelState::Preparing);
  ASSERT_TRUE(h.StepUntil([&] { return starts == 1; }));
  EXPECT_LT(player->time(), 0.1) << "from the start";
  EXPECT_EQ(panel->state(), VideoPanelState::Video);
  EXPECT_TRUE(panel->isShown());
  EXPECT_EQ(changes, 2) << "preparing, then the video";
}

}  // namespace
}  // namespace wp
