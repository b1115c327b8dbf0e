// The frame loops of the three run modes, and offscreen frames (see Run.h).

#include "engine/render/Run.h"

#include <SDL.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/World.h"
#include "engine/io/Application.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/media/ImageWrite.h"
#include "engine/media/Texture2D.h"
#include "engine/render/Surface.h"
#include "engine/render/WindowInput.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"

namespace engine {
namespace {

constexpr double kFixedStep = 1.0 / 60.0;
constexpr int kMaxSide = 16384;
// A window whose frames stopped changing this long ago, with no coroutine waiting, steps only every
// kIdleStepMillis (or at the next event).
constexpr double kIdleAfterSeconds = 0.5;
constexpr Uint32 kIdleStepMillis = 100;

// The offscreen target is kept between frames of the same size (its texture uploads with it).
render::Target* OffscreenTarget(int width, int height) {
  static std::unique_ptr<render::Target> target;
  if (!target || target->width() != width || target->height() != height) {
    target.reset();
    target = render::Target::Offscreen(width, height);
  }
  return target.get();
}

// Waits out the rest of a frame's pause. Events that arrive meanwhile are taken, in order, into
// `held` for the next frame; one that is not pointer motion (a key, a button, the wheel, the
// window) ends the pause at once, so that a click is handled without waiting for the pause's end.
void PauseForInput(double seconds, std::vector<SDL_Event>& held) {
  const Uint64 frequency = SDL_GetPerformanceFrequency();
  const Uint64 end = SDL_GetPerformanceCounter() + static_cast<Uint64>(seconds * static_cast<double>(frequency));
  for (Uint64 now = SDL_GetPerformanceCounter(); now < end; now = SDL_GetPerformanceCounter()) {
    const int millis = std::max(1, static_cast<int>((end - now) * 1000 / frequency));
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, millis) == 0) return;
    held.push_back(event);
    if (event.type != SDL_MOUSEMOTION) return;
  }
}

// Milliseconds since the process started (the kernel's start time has a resolution of one clock
// tick, 10 ms); -1 when unknown.
long MillisSinceLaunch() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');  // the command name may hold spaces
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i) {
    if (i < 22) continue;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double started = std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
    return static_cast<long>((static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 - started) *
                             1000.0);
  }
  return -1;
}

bool DrawableSize(int width, int height) {
  if (width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide) return true;
  Debug::LogError("render: cannot draw a frame of " + std::to_string(width) + "x" + std::to_string(height));
  return false;
}

int RunHeadless(const RunOptions& options) {
  Screen::SetSize(options.width, options.height);
  World::Get().PerformPendingSceneLoads();
  // Fixed steps keep runs reproducible; without a frame count they are paced to the real clock
  // instead of spinning.
  using Clock = std::chrono::steady_clock;
  auto next = Clock::now();
  World& world = World::Get();
  for (int frame = 0; !world.quitRequested() && (options.frames == 0 || frame < options.frames); ++frame) {
    world.Step(kFixedStep);
    if (options.frames == 0) {
      next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFixedStep));
      std::this_thread::sleep_until(next);
    }
  }
  world.Quit();
  return 0;
}

int RunScreenshot(const RunOptions& options) {
  World& world = World::Get();
  const int frames = std::max(options.frames, 1);
  // The fonts come first, so the very first layout measures with them.
  bool ok = DrawableSize(options.width, options.height) && render::EnsureContext();
  render::Target* target = ok ? OffscreenTarget(options.width, options.height) : nullptr;
  ok = ok && target;
  if (ok) {
    Screen::SetSize(options.width, options.height);
    world.PerformPendingSceneLoads();
    for (int frame = 0; frame < frames && !world.quitRequested(); ++frame) {
      world.Step(kFixedStep);
      if (!target->Draw(kFixedStep)) {
        ok = false;
        break;
      }
    }
  }
  if (ok) {
    const std::vector<std::uint8_t> pixels = target->ReadPixels();
    ok = !pixels.empty() && WritePng(options.screenshotPath, options.width, options.height, pixels);
    if (!ok)
      Debug::LogError("render: cannot write the screenshot " + options.screenshotPath);
    else
      Debug::Log("render: screenshot written to " + options.screenshotPath);
  }
  world.Quit();
  return ok ? 0 : 1;
}

// The program's icon (the assets' icons/wordpacks-256.png) on the window; without it the window
// keeps the desktop's default and a warning is logged.
void SetWindowIcon(SDL_Window* window) {
  const std::string file = Path::Combine(Path::Combine(Application::assetsPath(), "icons"), "wordpacks-256.png");
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  Texture2D icon(0, 0);
  if (bytes.empty() || !icon.LoadImage(bytes)) {
    Debug::LogWarning("render: no window icon: cannot read " + file);
    return;
  }
  // SDL copies the pixels; the surface only borrows them for the call.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.pixels().data()), icon.width(), icon.height(),
                                         32, icon.width() * 4, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) {
    Debug::LogWarning(std::string("render: no window icon: ") + SDL_GetError());
    return;
  }
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

int RunWindow(const RunOptions& options) {
  World& world = World::Get();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Debug::LogError(std::string("render: cannot start the video system: ") + SDL_GetError());
    world.Quit();
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        options.width, options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  std::unique_ptr<render::Target> target;
  if (!window) {
    Debug::LogError(std::string("render: cannot open the window: ") + SDL_GetError());
  } else {
    target = render::Target::ForWindow(window);
  }
  if (!target || !render::EnsureContext()) {
    target.reset();
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    world.Quit();
    return 1;
  }
  SDL_SetWindowMinimumSize(window, options.minWidth, options.minHeight);
  SetWindowIcon(window);
  SDL_StartTextInput();
  render::SyncScreenSize(window);
  world.PerformPendingSceneLoads();

  const Uint64 frequency = SDL_GetPerformanceFrequency();
  auto seconds = [frequency](Uint64 from, Uint64 to) {
    return static_cast<double>(to - from) / static_cast<double>(frequency);
  };
  Uint64 last = SDL_GetPerformanceCounter();
  Uint64 lastActivity = last;
  bool idle = false;
  // WORDPACKS_FRAME_LOG=FILE (read once): one line per frame, "<start> <ms> <drew> <input>": the
  // frame's start on the steady clock in seconds, its work in milliseconds (events, step, drawing,
  // presenting; the loop's own waits left out), whether it drew and whether it handled input.
  // Each line is written when its frame ends (one small write), so a reader sees the frames as they
  // come. Without the variable nothing is measured or written.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> frameLog(nullptr, &std::fclose);
  if (const char* file = std::getenv("WORDPACKS_FRAME_LOG"); file != nullptr && *file != '\0') {
    frameLog.reset(std::fopen(file, "w"));
    if (!frameLog) Debug::LogWarning(std::string("render: cannot write the frame log ") + file);
    if (frameLog) std::setvbuf(frameLog.get(), nullptr, _IOLBF, 256);
  }
  std::vector<SDL_Event> held;  // taken during the last pause, handled first in the next frame
  for (int frame = 0; !world.quitRequested() && (options.frames == 0 || frame < options.frames); ++frame) {
    bool input = false;
    bool exposed = false;
    auto handle = [&](const SDL_Event& event) {
      input = true;
      if (event.type == SDL_WINDOWEVENT) exposed = true;
      render::HandleWindowEvent(event, window);
    };
    SDL_Event event;
    // Idle: nothing was drawn for a while and nothing waits on the clock; the loop sleeps until an
    // event comes or the next idle step is due (behaviours still update, a few times a second).
    if (idle && SDL_WaitEventTimeout(&event, kIdleStepMillis)) handle(event);
    const auto frameStart = frameLog ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    for (const SDL_Event& early : held) handle(early);
    held.clear();
    while (SDL_PollEvent(&event)) handle(event);
    const Uint64 now = SDL_GetPerformanceCounter();
    // A stall (a dragged window, a debugger) counts as a quarter second at most.
    const double delta = std::min(seconds(last, now), 0.25);
    last = now;
    world.Step(delta);
    if (world.quitRequested()) break;
    render::PlaceTextInputRect(window);
    // A frame that would look as the last one is not drawn again.
    const bool drew = target->DrawIfChanged(delta, exposed || frame == 0);
    if (drew) target->Present();
    if (frame == 0) Debug::Log("render: first frame shown " + std::to_string(MillisSinceLaunch()) + " ms after launch");
    if (frameLog) {
      const auto end = std::chrono::steady_clock::now();
      std::fprintf(frameLog.get(), "%.6f %.3f %d %d\n",
                   std::chrono::duration<double>(frameStart.time_since_epoch()).count(),
                   std::chrono::duration<double, std::milli>(end - frameStart).count(), drew ? 1 : 0, input ? 1 : 0);
    }
    if (drew || input) lastActivity = now;
    idle = RunningCoroutineCount() == 0 && seconds(lastActivity, SDL_GetPerformanceCounter()) > kIdleAfterSeconds;
    if (idle) continue;
    // Without vsync (software fallback, or nothing presented) the loop is held near 60 frames per
    // second; a press during the pause begins the next frame at once.
    const double spent = seconds(now, SDL_GetPerformanceCounter());
    if (!drew || spent < kFixedStep * 0.5) PauseForInput(std::max(0.0, kFixedStep - spent) * 0.9, held);
  }
  world.Quit();
  SDL_StopTextInput();
  target.reset();
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  return 0;
}

}  // namespace

int RunApplication(const RunOptions& options) {
  if (!options.screenshotPath.empty()) return RunScreenshot(options);
  if (options.headless) return RunHeadless(options);
  return RunWindow(options);
}

bool ShowErrorMessage(const RunOptions& options, const std::string& title, const std::string& message) {
  if (!options.screenshotPath.empty() || options.headless) return false;
  // Needs no video system: the box opens its own connection to the display, and fails at once
  // without one.
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr) == 0) return true;
  Debug::LogWarning(std::string("render: cannot show a message box: ") + SDL_GetError());
  return false;
}

std::vector<std::uint8_t> Offscreen::RenderFrame(int width, int height) {
  if (!DrawableSize(width, height) || !render::EnsureContext()) return {};
  render::Target* target = OffscreenTarget(width, height);
  if (!target) return {};
  Screen::SetSize(width, height);
  UISystem::UpdateLayout();
  if (!target->Draw()) return {};
  return target->ReadPixels();
}

bool Offscreen::RenderScreenshot(int width, int height, const std::string& path) {
  const std::vector<std::uint8_t> pixels = RenderFrame(width, height);
  if (pixels.empty()) return false;
  if (!WritePng(path, width, height, pixels)) {
    Debug::LogError("render: cannot write " + path);
    return false;
  }
  return true;
}

}  // namespace engine
