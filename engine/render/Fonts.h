#pragma once
// The interface's fonts: DejaVu Sans in four faces (regular, bold, oblique, bold oblique), each
// baked at the whole pixel sizes text is drawn at into Dear ImGui's font atlas, with glyphs for Latin (with Latin-1
// Supplement and Extended-A/B), Greek and Cyrillic.
//
// The atlas lives in the current ImGui context and is CPU-only: building it needs no display, so
// offscreen and headless test runs measure with the same font as the window. A face whose file is
// missing falls back to the regular one (bold oblique to bold first).
//
// A run is drawn with glyphs baked at its own pixel size (font size times canvas scale, rounded),
// each glyph on a whole pixel: glyph bitmaps map 1:1 onto the target at every window size, where
// a scaled bitmap (the software renderer samples without filtering) shows uneven strokes and gaps.
// Faces and sizes are baked on first use, not up front: Build bakes the regular face at the
// measuring size; Measure bakes its face's measuring size when missing; a size drawn inside a
// frame before it is baked is noted, and BakePending, called before a frame, bakes every noted
// size in one atlas build (the frame is then painted again). Every bake rebuilds the whole atlas
// and moves generation(). At most sixteen face/size pairs stay baked: a bake drops the
// ones unused longest, so resizing a window step by step does not grow the atlas without bound.
// Layout's widths never depend on what is baked: they come from one measuring size per face,
// advances scaling linearly with the size.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/ui/Text.h"

struct ImFont;
struct ImDrawList;

namespace engine::render {

class Fonts {
 public:
  // Bakes the faces into the current context's atlas (once per context; later calls return the
  // first result). False (logged) when not even the regular face could be read.
  [[nodiscard]] static bool Build();
  static bool built();

  // The baked font to draw a run at this pixel size with: baked at the size rounded to a whole
  // pixel (clamped to the baked range); baked now when outside a frame. Inside a frame a size not
  // baked yet is noted and the nearest baked size stands in for that frame. Null before Build.
  // Void after the next bake.
  static ImFont* Pick(float pixelSize, bool bold, bool italic);
  // Adds a one-line run with its top-left at (x, y) in pixels to the list (inside a frame, the
  // atlas's texture current). Each glyph sits on a whole pixel, letters of a word keep even
  // whole-pixel gaps, and the run is as wide as Measure said times the scale, within a pixel or
  // so (each word centred on its exact span).
  static void DrawRun(ImDrawList& list, float pixelSize, float x, float y, std::uint32_t color, std::string_view text,
                      bool bold, bool italic);
  // How many face/size pairs are baked now (bounded).
  static std::size_t bakedCount();
  // Notes that runs of this size and face will be drawn (baked by the next BakePending).
  static void Want(float pixelSize, bool bold, bool italic);
  // Bakes the noted sizes; nothing inside a frame or when none is noted.
  static void BakePending();
  static bool HasPending();
  // Moves with every bake: a texture made of the atlas before is out of date.
  static std::uint64_t generation();

  // Width and line height of a one-line run at this size, with the font drawing would use.
  static TextMetrics Measure(std::string_view text, float size, bool bold, bool italic);

  // Makes the interface's layout measure through Measure (Build first). Idempotent.
  static void InstallMeasurer();
};

}  // namespace engine::render
