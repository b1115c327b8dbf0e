#pragma once
// Turns the interface tree into Dear ImGui draw commands.
//
// Each root canvas (lowest sort order first) is walked in tree order; every enabled Graphic on an
// active object is drawn with its drawColor() times the alpha of the canvas groups above it, clipped
// to the masks above it:
//   Image      its sprite (fitted when preserveAspect, cut by fillAmount when Filled), or a
//              rectangle of its colour with cornerRadius and an inner outline
//   RawImage   mainTexture() through uvRect (a plain rectangle while it has no texture)
//   TextBase   its laid-out runs, clipped to its rectangle
//   input      the caret of a focused field, over the field's own children
// Geometry is in window pixels; canvas units (radii, outline widths, font sizes) are multiplied by
// the canvas scale. Nothing here changes the tree; layout must have run for the frame.

struct ImDrawList;

namespace engine::render {

class TextureCache;

// Draws every canvas into the list; textures come from (and are uploaded through) the cache.
void PaintCanvases(ImDrawList& list, TextureCache& textures);

}  // namespace engine::render
