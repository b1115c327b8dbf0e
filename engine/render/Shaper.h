#pragma once
// Turns a one-line run of text into positioned glyphs: split into paragraph-direction runs and
// put in visual order with ICU's BiDi, each letter given the first font that has all of it
// (DejaVu first for Latin, Greek and Cyrillic, then the installed fonts fontconfig ranks for the
// script's language), and shaped with HarfBuzz (joined Arabic forms, Indic conjuncts, marks).
//
// Positions are in fractions of the run's size: multiply by the size in pixels. They do not
// depend on any size drawn, so measuring never waits on rasterising. Results are cached (a
// bounded cache: the most recently shaped few thousand runs). Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::render {

struct ShapedGlyph {
  int face = 0;               // FontSet face
  std::uint32_t glyph = 0;    // glyph index in the face; 0 is the face's missing-glyph box
  std::uint32_t cluster = 0;  // byte offset of the text the glyph comes from
  float advance = 0;
  float dx = 0, dy = 0;  // offset from the pen (dy up)
  bool gap = false;      // a space: words are placed between gaps
};

struct ShapedText {
  std::vector<ShapedGlyph> glyphs;  // left to right as drawn
  float width = 0;                  // sum of the advances
  bool rightToLeft = false;         // the paragraph's direction (from its first strong letter)
  int missing = 0;                  // glyphs drawn as the missing-glyph box
};

// The run shaped; line breaks and other control characters take no room and draw nothing.
const ShapedText& Shape(std::string_view text, bool bold, bool italic);

// The paragraph direction of the text: right-to-left when its first strong letter is.
bool IsRightToLeft(std::string_view text);

// The language a script's fonts are chosen for; the application's culture decides between
// Chinese, Japanese and Korean forms of Han characters.
std::string LanguageForScript(int icuScript, bool hasKana);

}  // namespace engine::render
