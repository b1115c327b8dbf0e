#pragma once
// The interface's fonts: DejaVu Sans in four faces (regular, bold, oblique, bold oblique), each
// baked at a few pixel sizes into Dear ImGui's font atlas, with glyphs for Latin (with Latin-1
// Supplement and Extended-A/B), Greek and Cyrillic.
//
// The atlas lives in the current ImGui context and is CPU-only: building it needs no display, so
// offscreen and headless test runs measure with the same font as the window. A face whose file is
// missing falls back to the regular one (bold oblique to bold first).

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

  // The baked font to draw a run at this pixel size with: the smallest baked size at least that
  // big (the largest when none is), so that glyphs are scaled down rather than up. Null before
  // Build.
  static ImFont* Pick(float pixelSize, bool bold, bool italic);

  // Width and line height of a one-line run at this size, with the font drawing would use.
  static TextMetrics Measure(std::string_view text, float size, bool bold, bool italic);

  // Makes the interface's layout measure through Measure (Build first). Idempotent.
  static void InstallMeasurer();
};

}  // namespace engine::render
