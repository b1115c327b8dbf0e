#include "engine/render/Surface.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdlrenderer.h>

#include <cstring>
#include <exception>
#include <string>

#include "engine/io/Log.h"
#include "engine/render/Fonts.h"
#include "engine/render/Painter.h"

namespace engine::render {
namespace {

// The renderer ImGui's backend is initialised on (null: none).
SDL_Renderer*& BoundRenderer() {
  static SDL_Renderer* bound = nullptr;
  return bound;
}

}  // namespace

bool EnsureContext() {
  static bool tried = false;
  static bool ok = false;
  if (tried) return ok;
  tried = true;
  IMGUI_CHECKVERSION();
  if (!ImGui::GetCurrentContext()) ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini: nothing of ImGui's own state is kept between runs
  io.LogFilename = nullptr;
  io.DisplaySize = ImVec2(1280, 800);
  ok = Fonts::Build();
  if (ok) Fonts::InstallMeasurer();
  return ok;
}

std::unique_ptr<Target> Target::ForWindow(SDL_Window* window) {
  std::unique_ptr<Target> target(new Target());
  target->window_ = window;
  target->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!target->renderer_) {
    Debug::LogWarning(std::string("render: no accelerated renderer (") + SDL_GetError() + "); using software");
    target->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!target->renderer_) {
    Debug::LogError(std::string("render: cannot create a renderer: ") + SDL_GetError());
    return nullptr;
  }
  target->textures_ = std::make_unique<TextureCache>(target->renderer_);
  return target;
}

std::unique_ptr<Target> Target::Offscreen(int width, int height) {
  if (width <= 0 || height <= 0) {
    Debug::LogError("render: offscreen size " + std::to_string(width) + "x" + std::to_string(height) +
                    " is not drawable");
    return nullptr;
  }
  std::unique_ptr<Target> target(new Target());
  target->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!target->surface_) {
    Debug::LogError(std::string("render: cannot create an offscreen surface: ") + SDL_GetError());
    return nullptr;
  }
  target->renderer_ = SDL_CreateSoftwareRenderer(target->surface_);
  if (!target->renderer_) {
    Debug::LogError(std::string("render: cannot create the software renderer: ") + SDL_GetError());
    return nullptr;  // the destructor frees the surface
  }
  target->textures_ = std::make_unique<TextureCache>(target->renderer_);
  return target;
}

Target::~Target() {
  if (textures_) textures_->Clear();
  if (renderer_) Fonts::ReleaseRenderer(renderer_);
  if (renderer_ && BoundRenderer() == renderer_) {
    ImGui_ImplSDLRenderer_Shutdown();
    BoundRenderer() = nullptr;
  }
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

int Target::width() const {
  if (surface_) return surface_->w;
  int w = 0, h = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w;
}

int Target::height() const {
  if (surface_) return surface_->h;
  int w = 0, h = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
  return h;
}

void Target::Bind() {
  SDL_Renderer*& bound = BoundRenderer();
  if (bound == renderer_) return;
  if (bound) ImGui_ImplSDLRenderer_Shutdown();
  ImGui_ImplSDLRenderer_Init(renderer_);
  bound = renderer_;
}

bool Target::Compose(double deltaSeconds) {
  if (!EnsureContext()) return false;
  Bind();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(width()), static_cast<float>(height()));
  io.DeltaTime = deltaSeconds > 0 ? static_cast<float>(deltaSeconds) : 1.0f / 60.0f;
  // A glyph that found no room in the atlas (every page drawn from in this frame) is noted while
  // painting; the frame is then painted once more, when the page used longest ago can go.
  for (int pass = 0; pass < 2; ++pass) {
    Fonts::BeginFrame(renderer_);
    // ImGui's own font atlas (its small default font, unused by the interface) uploads once.
    ImGui_ImplSDLRenderer_NewFrame();
    io.Fonts->ClearTexData();
    ImGui::NewFrame();
    try {
      PaintCanvases(*ImGui::GetBackgroundDrawList(), *textures_);
    } catch (const std::exception& e) {
      // The frame still closes, so that the next one starts cleanly; what was painted is shown.
      Debug::LogError(std::string("render: drawing failed: ") + e.what());
    }
    ImGui::Render();
    Fonts::EndFrame();
    if (!Fonts::HasPending()) break;
  }
  return true;
}

void Target::Rasterize() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
}

bool Target::Draw(double deltaSeconds) {
  if (!Compose(deltaSeconds)) return false;
  Rasterize();
  drawnSignature_ = 0;
  textures_->Prune();
  return true;
}

namespace {

// A 64-bit multiply-xor hash over the bytes, continuing from h (word at a time: a frame's
// vertices are a few hundred kilobytes).
std::uint64_t Mix(std::uint64_t h, const void* data, std::size_t size) {
  constexpr std::uint64_t kPrime = 0x9E3779B97F4A7C15ull;
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    h = (h ^ word) * kPrime;
    h ^= h >> 29;
  }
  for (; i < size; ++i) h = (h ^ bytes[i]) * kPrime;
  return h;
}

// Everything the rasteriser reads from ImGui's draw data: vertices, indices, clip rectangles and
// textures of every command.
std::uint64_t Signature(const ImDrawData& data, int width, int height) {
  std::uint64_t h = 14695981039346656037ull;
  h = Mix(h, &width, sizeof width);
  h = Mix(h, &height, sizeof height);
  for (int i = 0; i < data.CmdListsCount; ++i) {
    const ImDrawList& list = *data.CmdLists[i];
    h = Mix(h, list.VtxBuffer.Data, static_cast<std::size_t>(list.VtxBuffer.Size) * sizeof(ImDrawVert));
    h = Mix(h, list.IdxBuffer.Data, static_cast<std::size_t>(list.IdxBuffer.Size) * sizeof(ImDrawIdx));
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      h = Mix(h, &cmd.ClipRect, sizeof cmd.ClipRect);
      h = Mix(h, &cmd.TextureId, sizeof cmd.TextureId);
      h = Mix(h, &cmd.ElemCount, sizeof cmd.ElemCount);
      h = Mix(h, &cmd.IdxOffset, sizeof cmd.IdxOffset);
      h = Mix(h, &cmd.VtxOffset, sizeof cmd.VtxOffset);
    }
  }
  return h | 1;  // never 0, which stands for "nothing drawn yet"
}

}  // namespace

bool Target::DrawIfChanged(double deltaSeconds, bool force) {
  const std::uint64_t uploadsBefore = textures_->uploadCount();
  const std::uint64_t glyphUploadsBefore = Fonts::uploadCount();
  if (!Compose(deltaSeconds)) return false;
  const std::uint64_t signature = Signature(*ImGui::GetDrawData(), width(), height());
  const bool changed = force || signature != drawnSignature_ || textures_->uploadCount() != uploadsBefore ||
                       Fonts::uploadCount() != glyphUploadsBefore;
  if (changed) {
    Rasterize();
    drawnSignature_ = signature;
  }
  textures_->Prune();
  return changed;
}

void Target::Present() {
  if (renderer_) SDL_RenderPresent(renderer_);
}

std::vector<std::uint8_t> Target::ReadPixels() {
  const int w = width();
  const int h = height();
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  if (pixels.empty() || SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4) != 0) {
    Debug::LogError(std::string("render: cannot read the frame: ") + SDL_GetError());
    return {};
  }
  return pixels;
}

}  // namespace engine::render
