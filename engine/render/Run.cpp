// The frame loops of the three run modes, and offscreen frames (see Run.h).

#include "engine/render/Run.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/World.h"
#include "engine/io/Log.h"
#include "engine/media/ImageWrite.h"
#include "engine/render/Surface.h"
#include "engine/render/WindowInput.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"

namespace engine {
namespace {

constexpr double kFixedStep = 1.0 / 60.0;
constexpr int kMaxSide = 16384;

// The offscreen target is kept between frames of the same size (its texture uploads with it).
render::Target* OffscreenTarget(int width, int height) {
  static std::unique_ptr<render::Target> target;
  if (!target || target->width() != width || target->height() != height) {
    target.reset();
    target = render::Target::Offscreen(width, height);
  }
  return target.get();
}

bool DrawableSize(int width, int height) {
  if (width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide) return true;
  Debug::LogError("render: cannot draw a frame of " + std::to_string(width) + "x" + std::to_string(height));
  return false;
}

int RunHeadless(const RunOptions& options) {
  Screen::SetSize(options.width, options.height);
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
    if (!ok) Debug::LogError("render: cannot write the screenshot " + options.screenshotPath);
    else Debug::Log("render: screenshot written to " + options.screenshotPath);
  }
  world.Quit();
  return ok ? 0 : 1;
}

int RunWindow(const RunOptions& options) {
  World& world = World::Get();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Debug::LogError(std::string("render: cannot start the video system: ") + SDL_GetError());
    world.Quit();
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        options.width, options.height,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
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
  SDL_StartTextInput();
  render::SyncScreenSize(window);

  const Uint64 frequency = SDL_GetPerformanceFrequency();
  Uint64 last = SDL_GetPerformanceCounter();
  for (int frame = 0; !world.quitRequested() && (options.frames == 0 || frame < options.frames); ++frame) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) render::HandleWindowEvent(event, window);
    const Uint64 now = SDL_GetPerformanceCounter();
    // A stall (a dragged window, a debugger) counts as a quarter second at most.
    const double delta = std::min(static_cast<double>(now - last) / static_cast<double>(frequency), 0.25);
    last = now;
    world.Step(delta);
    if (world.quitRequested()) break;
    target->Draw(delta);
    target->Present();
    // Without vsync (software fallback) the loop is held near 60 frames per second.
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / static_cast<double>(frequency);
    if (spent < kFixedStep * 0.5) SDL_Delay(static_cast<Uint32>((kFixedStep - spent) * 1000.0 * 0.9));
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
