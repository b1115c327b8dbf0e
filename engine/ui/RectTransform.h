#pragma once
// Rectangles of the interface.
//
// Coordinates: canvas pixels, origin at the top-left corner of the window, x to the right and
// y DOWN. An anchor or pivot of (0, 0) is the top-left corner of the parent (of the rectangle),
// (1, 1) its bottom-right corner, and a positive anchoredPosition.y moves a rectangle down.
//
// Units: anchoredPosition, sizeDelta and rect() are in canvas units (the canvas's reference
// pixels); worldRect() is in window pixels, i.e. canvas units times the canvas's scale factor.
// With a scale factor of 1 (the window at the reference resolution) both are the same.
//
// An object without a RectTransform is laid out as if it stretched over its parent's rectangle.
// A Canvas at the root of its tree always covers the whole window, whatever its own RectTransform
// says. worldRect() is computed from the properties on each call (cost: the depth of the object);
// layout groups and fitters write those properties once per frame, after the LateUpdates.

#include "engine/core/GameObject.h"

namespace engine {

struct ScreenRect {
  float x = 0, y = 0, width = 0, height = 0;

  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Edges: left and top are inside, right and bottom are not.
  bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  // The overlap; empty (zero size) when the two do not meet.
  ScreenRect Intersect(const ScreenRect& o) const;
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

enum class Axis { Horizontal = 0, Vertical = 1 };

class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition;
  Vector2 sizeDelta{100.0f, 100.0f};

  // The rectangle in canvas units relative to the pivot: x = -pivot.x * width, y = -pivot.y * height.
  ScreenRect rect() const;
  // The rectangle in window pixels.
  ScreenRect worldRect() const;

  // Gives the rectangle this size along the axis, keeping its anchors and pivot position.
  void SetSizeWithCurrentAnchors(Axis axis, float size);

  // Shorthands for the common set-ups.
  // Stretches over the parent with insets (canvas units) from its left, top, right and bottom.
  void Stretch(float left = 0, float top = 0, float right = 0, float bottom = 0);
  // Anchors to the given point of the parent (and sets the pivot there), with a fixed size.
  void Place(Vector2 anchorAndPivot, Vector2 position, Vector2 size);

  // The canvas scale factor that applies to this rectangle (1 outside any canvas).
  float scaleFactor() const;

  // The rectangle of a child laid out within this parent world rectangle. Used by layout,
  // hit testing and drawing, which walk the tree from the top. Mirrored (under a mirrored canvas),
  // the child stands where it would stand unmirrored, reflected about the parent's vertical
  // centre line; applied at every level this mirrors the whole tree about the window's centre.
  static ScreenRect ChildRect(const ScreenRect& parentWorld, const RectTransform& child, float scale,
                              bool mirrored = false);
  // The properties that put a rectangle of the given world size at world position (x, y, its
  // top-left corner) inside its parent, mirrored or not: top-left point anchors and pivot, a
  // position and a size. For code that places an object where it sees something on the screen.
  void PlaceAtWorld(const ScreenRect& world);
  // The world rectangle of any object: its RectTransform's, or its parent's when it has none.
  static ScreenRect WorldRectOf(const GameObject* object);
};

}  // namespace engine
