#pragma once
// Finds what a person would see as a broken layout in the canvases that are drawn now, at the
// current window size (run UISystem::UpdateLayout first, with the fonts the window draws with):
//
//   - a control (any active selectable) outside a scroll view whose rectangle leaves the window,
//     or a scroll view's visible area that leaves it;
//   - two active controls under the same parent whose rectangles overlap, or two under the same
//     child of the canvas (a page, a bar, a pop-up's layer) whose visible parts overlap, one not
//     inside the other (a pop-up's layer covering a page is not a fault);
//   - a label whose text does not fit its rectangle (wider without wrapping, or taller, or a word
//     broken between letters), or a control's label that wraps onto a second line.
//
// Each fault is one line naming the objects by their path. Slow (lays out every label): for
// tests and diagnostics only.

#include <string>
#include <vector>

namespace engine {

std::vector<std::string> FindLayoutFaults();

// The labels drawn now whose text is smaller than minPixels window pixels (font size times the
// canvas scale), one line each. Slow: for tests and diagnostics only.
std::vector<std::string> FindSmallText(float minPixels);

// The empty bands at the window's left, right and bottom edges: how far the drawn content of all
// canvases stays from each edge (the sides measured by what reaches below the window's top quarter), where that is
// more than margin canvas units (of the canvas that draws nearest the edge) plus a pixel. Graphics that span the whole
// width or height of the window (a background, a pop-up's backdrop, a bar along the top) do not count as content. One
// line per band.
std::vector<std::string> FindEmptyBands(float margin);

}  // namespace engine
