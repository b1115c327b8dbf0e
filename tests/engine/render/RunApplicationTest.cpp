/*
 * Calls RunApplication in its screenshot, headless and window modes and checks the exit status,
 * the frames stepped and what the run leaves behind: a PNG, log entries or the state of SDL. A
 * test creates its Harness first, then registers and requests a scene and hooks EndOfFrame,
 * because the run takes its scene and hooks from those shared engine objects. RunApplication
 * blocks until the run is over, so anything that exists only during the run has to be captured by
 * a hook. The window tests also set environment variables before the run and clear them before the
 * first check.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "TestScene.h"
#include "engine/core/Input.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Run.h"
#include "tests/support/engine/core/Harness.h"

using namespace engine;

namespace {

// Lives at namespace scope so that hooks without captures can reach it. It outlasts a single test,
// so each setup has to reset it before the run.
int g_frames = 0;

// Registers the test scene, requests it, and counts the frames the run steps.
void PrepareRun() {
  g_frames = 0;
  SceneManager::Register("Test", [] { rendertest::BuildTestScene(); });
  SceneManager::LoadScene("Test");
  World::Get().AddHook(FramePhase::EndOfFrame, [] { ++g_frames; });
}

// Deletes any file left by an earlier run, so a file found afterwards was written by the run under
// test. A file that does not exist is no error for remove.
std::string TempFile(const char* name) {
  const std::string path = (std::filesystem::path(::testing::TempDir()) / name).string();
  std::filesystem::remove(path);
  return path;
}

TEST(RunApplicationTest, ScreenshotModeStepsTheFramesThenWritesTheLastOne) {
  testkit::Harness h;
  PrepareRun();
  RunOptions options;
  options.width = 320;
  options.height = 200;
  options.frames = 3;
  options.screenshotPath = TempFile("wordpacks-run-screenshot.png");
  ASSERT_EQ(RunApplication(options), 0);
  EXPECT_EQ(g_frames, 3);
  // Objects cannot be inspected after the run, so the checks below rely on the written file alone.
  EXPECT_TRUE(World::Get().roots().empty()) << "the run ends with World::Quit";

  std::ifstream in(options.screenshotPath, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Starts at 0 x 0 so that the size checked below can only come from the decoded image.
  Texture2D png(0, 0);
  ASSERT_TRUE(png.LoadImage(bytes));
  ASSERT_EQ(png.width(), 320);
  ASSERT_EQ(png.height(), 200);
  // The 640 x 400 canvas at half scale: the picture's centre moves to (40, 110).
  EXPECT_EQ(png.GetPixel(40, 110), 0xff00ffffu);
}

TEST(RunApplicationTest, ScreenshotModeRunsAtLeastOneFrame) {
  testkit::Harness h;
  PrepareRun();
  RunOptions options;
  options.width = 64;
  options.height = 40;
  options.screenshotPath = TempFile("wordpacks-run-one.png");
  ASSERT_EQ(RunApplication(options), 0);
  // The options set no frame count here, yet a picture needs one drawn frame.
  EXPECT_EQ(g_frames, 1);
  EXPECT_TRUE(std::filesystem::exists(options.screenshotPath));
}

// Turns the test scene's picture green in Start, as screens fill themselves when they start.
class GreenOnStart : public Behaviour {
 public:
  // Must be set before Start runs, which uses it without a null check.
  RawImage* picture = nullptr;
  void Start() override { picture->texture = rendertest::SolidTexture(8, 8, 0, 255, 0); }
};

// A boot scene that leads to another, whose content is made in Start: the one frame of
// `--frames 1` already shows it, complete.
TEST(RunApplicationTest, TheFirstFrameShowsTheStartedSceneABootSceneLeadsTo) {
  testkit::Harness h;
  g_frames = 0;
  SceneManager::Register("Boot", [] { SceneManager::LoadScene("Test"); });
  SceneManager::Register("Test", [] {
    const rendertest::TestScene scene = rendertest::BuildTestScene();
    // The picture is assigned only after AddComponent returns, so this relies on Start being
    // called later and not from within AddComponent.
    scene.picture->gameObject()->AddComponent<GreenOnStart>()->picture = scene.picture;
  });
  SceneManager::LoadScene("Boot");
  World::Get().AddHook(FramePhase::EndOfFrame, [] { ++g_frames; });
  RunOptions options;
  options.width = 320;
  options.height = 200;
  options.frames = 1;
  options.screenshotPath = TempFile("wordpacks-run-first.png");
  ASSERT_EQ(RunApplication(options), 0);
  // Passing through the boot scene must not use up a counted frame.
  EXPECT_EQ(g_frames, 1);
  std::ifstream in(options.screenshotPath, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  Texture2D png(0, 0);
  ASSERT_TRUE(png.LoadImage(bytes));
  // Opaque green. The magenta of BuildTestScene, 0xff00ffff, would mean that the frame was drawn
  // before Start ran.
  EXPECT_EQ(png.GetPixel(40, 110), 0x00ff00ffu);
}

TEST(RunApplicationTest, UnwritableScreenshotFailsWithOne) {
  testkit::Harness h;
  PrepareRun();
  RunOptions options;
  options.width = 64;
  options.height = 40;
  options.frames = 2;
  options.screenshotPath = "/nonexistent-folder/shot.png";
  EXPECT_EQ(RunApplication(options), 1);
  // Matches only the file name, so the wording of the message may change as long as it names the
  // path.
  EXPECT_GE(h.log.Count(LogLevel::Error, "shot.png"), 1);
}

TEST(RunApplicationTest, HeadlessRunsTheFramesWithoutAWindow) {
  testkit::Harness h;
  PrepareRun();
  GameObject* built = nullptr;
  World::Get().AddHook(FramePhase::EndOfFrame, [&built] {
    // Looks the button up while the run is going, since the world is emptied at its end.
    // Afterwards the pointer is only compared with null and must not be dereferenced.
    if (!built) built = World::Get().Find("Button");
  });
  RunOptions options;
  options.headless = true;
  options.frames = 5;
  EXPECT_EQ(RunApplication(options), 0);
  EXPECT_EQ(g_frames, 5);
  EXPECT_NE(built, nullptr) << "the requested scene was built";
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST(RunApplicationTest, HeadlessStopsEarlyWhenQuitIsRequested) {
  testkit::Harness h;
  PrepareRun();
  World::Get().AddHook(FramePhase::EndOfFrame, [] {
    // Relies on the counting hook from PrepareRun running before this one in a frame. In the other
    // order this hook would first see 2 during the third frame, and the run would end with 3.
    if (g_frames == 2) World::Get().RequestQuit();
  });
  RunOptions options;
  options.headless = true;  // no frame count: runs until quit
  EXPECT_EQ(RunApplication(options), 0);
  EXPECT_EQ(g_frames, 2);
}

TEST(RunApplicationTest, WindowModeRunsOnSdlsDummyDisplay) {
  // The dummy video driver gives a real SDL window without a display.
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  testkit::Harness h;
  PrepareRun();
  int width = 0;
  World::Get().AddHook(FramePhase::EndOfFrame, [&width] { width = Screen::width(); });
  RunOptions options;
  options.width = 400;
  options.height = 300;
  options.frames = 3;
  // Keeps the result instead of asserting at once: a failed ASSERT returns from the test and would
  // leave the variable set for later tests.
  const int result = RunApplication(options);
  ::unsetenv("SDL_VIDEODRIVER");
  ASSERT_EQ(result, 0) << "see the log for the SDL error";
  EXPECT_EQ(g_frames, 3);
  EXPECT_EQ(width, 800) << "the screen follows the window, which keeps its minimum size of 800 x 600";
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the video system is shut down after the run";
}

// Events that arrive while the loop pauses between frames reach the next frame in the order they
// came: the click that ends a pause is not lost, nor handled after events queued behind it.
TEST(RunApplicationTest, EventsOfThePauseReachTheNextFrameInOrder) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  testkit::Harness h;
  PrepareRun();
  bool pressed = false;
  Vector2 pointer;
  World::Get().AddHook(FramePhase::EndOfFrame, [&] {
    if (g_frames == 3) {  // a frame that draws nothing new: the pause after it takes these
      SDL_Event motion{};
      motion.type = SDL_MOUSEMOTION;
      motion.motion.x = 300;
      motion.motion.y = 200;
      SDL_PushEvent(&motion);
      SDL_Event press{};
      press.type = SDL_MOUSEBUTTONDOWN;
      press.button.button = SDL_BUTTON_LEFT;
      press.button.x = 120;
      press.button.y = 80;
      SDL_PushEvent(&press);
      // SDL_PushEvent copies the event into the queue, so the same struct can be changed and
      // pushed again.
      motion.motion.x = 400;
      motion.motion.y = 300;
      SDL_PushEvent(&motion);
    } else if (g_frames == 4) {
      // Read in this very frame, because GetMouseButtonDown reports the press only in the frame
      // that receives it.
      pressed = Input::GetMouseButtonDown(0);
      pointer = Input::mousePosition();
    }
  });
  RunOptions options;
  options.frames = 5;
  const int result = RunApplication(options);
  ::unsetenv("SDL_VIDEODRIVER");
  ASSERT_EQ(result, 0) << "see the log for the SDL error";
  EXPECT_TRUE(pressed) << "the click reaches the frame after the pause";
  EXPECT_FLOAT_EQ(pointer.x, 400.0f) << "the motion queued after the click is handled after it";
  EXPECT_FLOAT_EQ(pointer.y, 300.0f);
}

}  // namespace

TEST(RunApplicationTest, TheFrameLogHasOneLinePerWindowFrame) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  // The process id keeps test processes running at the same time from sharing a log.
  const std::filesystem::path log =
      std::filesystem::temp_directory_path() / ("wp-frame-log-" + std::to_string(::getpid()) + ".txt");
  ::setenv("WORDPACKS_FRAME_LOG", log.c_str(), 1);
  testkit::Harness h;
  PrepareRun();
  RunOptions options;
  options.frames = 4;
  const int result = RunApplication(options);
  ::unsetenv("WORDPACKS_FRAME_LOG");
  ::unsetenv("SDL_VIDEODRIVER");
  ASSERT_EQ(result, 0) << "see the log for the SDL error";

  std::ifstream in(log);
  std::vector<std::vector<double>> lines;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::vector<double>& values = lines.emplace_back();
    // Reading stops at the first field that is not a number, so a malformed line comes out short
    // and fails the size check below.
    for (double value = 0; fields >> value;) values.push_back(value);
  }
  in.close();
  std::filesystem::remove(log);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(g_frames));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ASSERT_EQ(lines[i].size(), 4u) << "frame " << i;
    EXPECT_GE(lines[i][1], 0.0) << "frame " << i;
    // Printed to the microsecond: a start may read up to 2 us before the last frame's end.
    if (i > 0) {
      // The first column is in seconds and the second in milliseconds. A frame starting at
      // 1.000000 and lasting 16.5 allows the next to start from 1.016498.
      EXPECT_GE(lines[i][0], lines[i - 1][0] + lines[i - 1][1] / 1000.0 - 2e-6) << "frame " << i;
    }
  }
  EXPECT_EQ(lines[0][2], 1.0) << "the first frame is drawn";
}
