#pragma once
// The interface's text: runs shaped by the Shaper (BiDi, font fallback, HarfBuzz) and drawn from a
// glyph atlas keyed by face, glyph index and whole pixel size.
//
// Measuring needs no display and no atlas: widths come from the shaped run, in fractions of the
// size, so layout's widths never depend on what is rasterised (offscreen and headless runs measure
// with the same fonts as the window).
//
// A run is drawn with glyphs rasterised by FreeType at its own pixel size (font size times canvas
// scale, rounded), each on a whole pixel: glyph bitmaps map 1:1 onto the target at every window
// size (the software renderer samples without filtering, so a scaled bitmap shows uneven strokes).
// Glyphs are rasterised on first use into atlas pages of 1024 x 1024; at most four pages stay,
// and a full atlas empties the page used longest ago. A glyph that finds no room because every
// page was drawn from in this frame is noted (HasPending): the frame is painted again.
//
// Per frame: BeginFrame before painting (binds the renderer the pages upload to), DrawRun while
// painting, EndFrame after (uploads what was rasterised). Main thread only.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/render/Shaper.h"
#include "engine/ui/Text.h"

struct ImDrawList;
struct SDL_Renderer;

namespace engine::render {

class Fonts {
 public:
  // Opens the fonts (once per process; later calls return the first result). False (logged) when
  // not even DejaVu Sans's regular face could be read.
  [[nodiscard]] static bool Build();
  static bool built();

  // Adds a one-line run with its top-left at (x, y) in pixels (between BeginFrame and EndFrame).
  // Letters of a word keep even whole-pixel gaps, and the run is as wide as Measure said times
  // the scale, within a pixel or so (each word centred on its exact span).
  static void DrawRun(ImDrawList& list, float pixelSize, float x, float y, std::uint32_t color, std::string_view text,
                      bool bold, bool italic);
  // Width and line height of a one-line run at this size.
  static TextMetrics Measure(std::string_view text, float size, bool bold, bool italic);
  // The run as shaped (positions in fractions of the size). Valid until the next shaping call.
  static const ShapedText& Shape(std::string_view text, bool bold, bool italic);

  // Makes the interface's layout measure through Measure and place carets on shaped runs (Build
  // first). Idempotent.
  static void InstallMeasurer();

  static void BeginFrame(SDL_Renderer* renderer);
  static void EndFrame();
  // Frees the pages' textures on this renderer (before it is destroyed); they upload again on
  // the next frame drawn with another.
  static void ReleaseRenderer(SDL_Renderer* renderer);
  // A glyph found no room in this frame: paint the frame again.
  static bool HasPending();

  // Glyphs held by the atlas, and its pages (bounded).
  static std::size_t glyphCount();
  static std::size_t pageCount();
  // Moves with every upload of atlas pixels.
  static std::uint64_t uploadCount();
  // Glyphs drawn so far, and how many of them were a face's missing-glyph box.
  static std::uint64_t glyphsDrawn();
  static std::uint64_t missingGlyphsDrawn();
};

}  // namespace engine::render
