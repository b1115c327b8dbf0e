#pragma once
// The root of interface drawing, and the window size it scales to.

#include "engine/core/GameObject.h"

namespace engine {

// The size of the window the interface is drawn into, in pixels. Set by the window backend (and
// by tests); 1280 x 800 until then.
class Screen {
 public:
  static int width();
  static int height();
  static void SetSize(int width, int height);
};

// Every enabled Canvas at the root of its tree is drawn (and hit-tested) over the whole window,
// in order of sortOrder (higher on top; equal orders in the order the canvases were enabled).
// A Canvas below another one is drawn with the canvas it belongs to; only the root canvas's
// scale settings and sort order count.
//
// While at least one Canvas is enabled, the interface runs its frame work: input events in the
// world's Early hook, layout in its Late hook (see UISystem).
class Canvas : public Behaviour {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
  // ScaleWithScreenSize: MatchWidthOrHeight mixes the two ratios (the layout may run off one side
  // of a window of another shape); Expand takes the smaller ratio, so the whole reference area
  // always fits in the window and the canvas only grows beyond it in the other direction.
  enum class ScreenMatchMode { MatchWidthOrHeight, Expand };

  ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  // ConstantPixelSize: window pixels per canvas unit.
  float constantScaleFactor = 1.0f;
  // ScaleWithScreenSize: the layout is made for this window size and scaled to the real one,
  // matching the width (0), the height (1) or a logarithmic mix of both.
  Vector2 referenceResolution{1280.0f, 800.0f};
  float matchWidthOrHeight = 0.5f;
  // ScaleWithScreenSize: the scale never falls below this (0: no floor). On a window smaller than
  // the reference the canvas then spans fewer units than the reference resolution, and its pages
  // must reflow into that smaller area; what it buys is that a text of N units is never drawn
  // smaller than N * minScaleFactor pixels.
  float minScaleFactor = 0.0f;
  int sortOrder = 0;
  // Lays the interface out from the right, for a right-to-left language: every rectangle under
  // the canvas is placed as the mirror image of where it would stand (anchors, pivots and
  // positions taken as x -> 1 - x within its parent), so horizontal groups run from the right
  // and a child pinned to the right end sits at the left; labels that are not centred swap their
  // horizontal alignment. What is drawn inside a rectangle (pictures, videos, the letters of a
  // line) is not mirrored. Only a root canvas's flag counts.
  bool mirrored = false;

  // Window pixels per canvas unit, for the current window size.
  float scaleFactor() const;
  // The canvas's area in canvas units: the window's size divided by scaleFactor().
  Vector2 logicalSize() const;
  // Whether the object is laid out mirrored: its root canvas's flag (false outside any canvas).
  static bool MirroredAt(const GameObject* object);
  // Whether a culture's language is written from right to left ("ar", "he-IL", "fa", "ur"); an
  // empty or unknown name is not.
  static bool IsRightToLeftCulture(const std::string& cultureName);
  // True for a canvas that is not below another canvas.
  bool isRootCanvas() const;
  // A no-op binding kept for scenes that hand the canvas a camera; nothing draws in world space.
  void SetWorldCamera(GameObject*) {}

  void OnEnable() override;
  void OnDisable() override;
};

// Fades and disables a subtree. alpha multiplies the colours of everything below; with
// interactable false the selectables below do not react; with blocksRaycasts false nothing below
// is hit by the pointer. Nested groups multiply their alphas; ignoreParentGroups cuts that.
class CanvasGroup : public Behaviour {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // The combined settings that apply to an object (all on, alpha 1, without any group).
  struct Effect {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
  };
  static Effect EffectOn(const GameObject* object);
};

}  // namespace engine
