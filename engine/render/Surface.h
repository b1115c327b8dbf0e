#pragma once
// Where frames are drawn: an SDL window's renderer, or SDL's software renderer over a surface in
// memory (offscreen frames, no display needed).
//
// All targets share one Dear ImGui context, made on first use with the interface fonts (which also
// become the layout's text measurer). ImGui's SDL-renderer backend serves one renderer at a time;
// drawing on another target moves it there (re-uploading the font atlas). Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/TextureCache.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;

namespace engine::render {

// Makes the shared context and its fonts, and installs the font measurer. Idempotent; false
// (logged) when the fonts cannot be loaded.
[[nodiscard]] bool EnsureContext();

class Target {
 public:
  // The window's renderer: accelerated with vsync when available, else the software one. Null
  // (logged) when none can be made.
  static std::unique_ptr<Target> ForWindow(SDL_Window* window);
  // A width x height RGBA surface with the software renderer. Null (logged) on failure.
  static std::unique_ptr<Target> Offscreen(int width, int height);
  ~Target();
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;

  // The size drawn at, in pixels: the surface's, or the window's drawable size (read again on
  // every call).
  int width() const;
  int height() const;

  // Clears and draws every canvas as the tree stands now (run layout first). deltaSeconds feeds
  // ImGui's own clock only. False (logged) when no context could be made.
  bool Draw(double deltaSeconds = 1.0 / 60.0);
  // As Draw, but leaves the target untouched when the frame would come out as the last one drawn
  // here: the same geometry, the same textures and no texture uploaded with new pixels. Composing
  // the frame costs a small fraction of drawing it. force draws anyway (the window was exposed or
  // resized). True when it drew (then Present).
  bool DrawIfChanged(double deltaSeconds, bool force);
  // Shows the drawn frame (window targets).
  void Present();
  // The drawn frame as width * height RGBA8 pixels, rows from the top; empty on failure (logged).
  std::vector<std::uint8_t> ReadPixels();

  TextureCache& textures() { return *textures_; }

 private:
  Target() = default;
  void Bind();
  // NewFrame, the canvases painted into ImGui's draw lists, Render; false without a context.
  bool Compose(double deltaSeconds);
  void Rasterize();

  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<TextureCache> textures_;
  std::uint64_t drawnSignature_ = 0;  // of the last frame rasterised; 0: none yet
};

}  // namespace engine::render
