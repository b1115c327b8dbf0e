#pragma once
// The interface's frame work: pointer events from engine::Input (the world's Early hook) and
// layout (its Late hook). Installed while at least one Canvas is enabled; tests and the renderer
// may also call the pieces directly.
//
// Pointer processing, once per frame: the topmost raycast target under the mouse is found; exit
// and enter are raised for the objects the pointer left and reached (the target and its
// ancestors); a button press selects the nearest selectable above the target (or clears the
// selection over anything else) and remembers the pressed object; a release raises up, and click
// when it happens over the pressed object; the wheel goes to the nearest scroll handler above the
// target. A press and release fed between the same two frames still make a click. The keyboard
// comes after the pointer (KeyboardNavigation).

#include <functional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Canvas;

class UISystem {
 public:
  // One pass of pointer events from the current frame's Input.
  static void ProcessInput();
  // Layout of every enabled root canvas.
  static void UpdateLayout();

  // Root canvases that are drawn, lowest sort order first (drawn first, under the others).
  static std::vector<Canvas*> CanvasesInDrawOrder();
  // The topmost raycast target at a point in window pixels; null when there is none.
  static GameObject* Raycast(Vector2 point);
  // The object under the pointer at the last ProcessInput; null when there is none.
  static GameObject* hovered();

  // Visits what a canvas shows, in drawing order: each active object with its world rectangle,
  // the clip rectangle of the masks above it (the whole window when none) and its canvas-group
  // alpha. Returning false from the visitor skips the object's children.
  struct Visit {
    GameObject* object;
    ScreenRect rect;
    ScreenRect clip;
    float alpha;
    bool interactable;
    bool blocksRaycasts;
    float scale;
  };
  static void Walk(Canvas* canvas, const std::function<bool(const Visit&)>& visitor);

  // Hooks are added when the first canvas is enabled and removed when the last one is disabled.
  static void CanvasEnabled(Canvas* canvas);
  static void CanvasDisabled(Canvas* canvas);
};

}  // namespace engine
