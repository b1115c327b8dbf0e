#pragma once
// Running the application: the window, offscreen screenshots and headless runs.
//
//   window      an SDL window; real input feeds engine::Input; the world steps with the real clock;
//               resizing the window re-scales the canvases; closing it requests quit
//   screenshot  no display needed: frames are drawn with SDL's software renderer into a surface,
//               the world steps a fixed 1/60 s per frame (deterministic), and after `frames` frames
//               (at least 1) the last frame is written as PNG
//   headless    nothing is drawn and no window opens; layout and interface events still run
//
// The scenes must be registered and the first one requested (SceneManager::LoadScene) before
// RunApplication; it builds in the first frame.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct RunOptions {
  int width = 1280;
  int height = 800;
  // The window cannot be made smaller than this (the smallest size the screens are laid out for).
  int minWidth = 800;
  int minHeight = 600;
  bool headless = false;
  // Non-empty: screenshot mode.
  std::string screenshotPath;
  // Frames to run; 0 runs until quit (in screenshot mode 0 counts as 1).
  int frames = 0;
  std::string title = "wordpacks";
};

struct ParsedRunOptions {
  RunOptions options;
  // The arguments that are not run options, in their order.
  std::vector<std::string> rest;
  // Empty when every run option was well formed.
  std::string error;
};

// Takes --screenshot FILE, --frames N, --headless and --size WxH (also as --opt=value). A missing
// or malformed value is reported in error and leaves that option at its default.
ParsedRunOptions ParseRunOptions(const std::vector<std::string>& args);
ParsedRunOptions ParseRunOptions(int argc, const char* const* argv);

// Runs frames until quit (or the frame count), then World::Quit. Returns 0, or 1 when the window
// or the screenshot could not be made (logged).
int RunApplication(const RunOptions& options);

// Tells the person in a small message box of its own (before any window exists), when the run
// would open a window (neither headless nor screenshot) and a display can be reached. Blocks until
// the box is closed. False when nothing was shown (a box that could not open is logged as a warning).
bool ShowErrorMessage(const RunOptions& options, const std::string& title, const std::string& message);

class Offscreen {
 public:
  // Lays out and draws the current world once at that size (without stepping it) and returns
  // width * height RGBA8 pixels, rows from the top; empty when drawing is not possible (logged).
  static std::vector<std::uint8_t> RenderFrame(int width, int height);
  // RenderFrame written as PNG. False (logged) when drawing or writing failed.
  [[nodiscard]] static bool RenderScreenshot(int width, int height, const std::string& path);
};

}  // namespace engine
