#pragma once
// The interface's fonts: DejaVu Sans in four faces (regular, bold, oblique, bold oblique), each
// baked at a few pixel sizes into Dear ImGui's font atlas, with glyphs for Latin (with Latin-1
// Supplement and Extended-A/B), Greek and Cyrillic.
//
// The atlas lives in the current ImGui context and is CPU-only: building it needs no display, so
// offscreen and headless test runs measure with the same font as the window. A face whose file is
// missing falls back to the regular one (bold oblique to bold first).
//
// Faces and sizes are baked on first use, not up front (all of them cost about 90 MB and a good
// part of start-up): Build bakes the regular face at the default size; Measure (layout, outside
// frames) notes the size a run will be drawn at and bakes its face's measuring size when missing;
// BakePending, called before a frame, bakes every noted size in one atlas build, so that the frame
// draws each run with its own size. Every bake rebuilds the whole atlas and moves generation().

#include <cstdint>
#include <string_view>

#include "engine/ui/Text.h"

struct ImFont;

namespace engine::render {

class Fonts {
 public:
  // Bakes the faces into the current context's atlas (once per context; later calls return the
  // first result). False (logged) when not even the regular face could be read.
  [[nodiscard]] static bool Build();
  static bool built();

  // The baked font to draw a run at this pixel size with: the smallest bakeable size at least that
  // big (the largest when none is), so that glyphs are scaled down rather than up; baked now when
  // outside a frame. Inside a frame a size not baked yet is noted and another size of the face
  // stands in for that frame. Null before Build.
  static ImFont* Pick(float pixelSize, bool bold, bool italic);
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
