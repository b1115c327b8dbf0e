#pragma once
// Things that are drawn: the Graphic base, pictures and masks.
//
// Drawing order is tree order: a parent before its children, earlier siblings before later ones
// (later siblings are on top). The pointer hits the topmost Graphic with raycastTarget set whose
// rectangle holds it (inside every mask above it).

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/media/RenderTexture.h"
#include "engine/media/Texture2D.h"
#include "engine/ui/Color.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Graphic : public Behaviour {
 public:
  Color color = Color::white();
  bool raycastTarget = true;

  // The colour it is drawn with: color times the tint of its Selectable's state (set by the
  // Selectable that targets it), with widgetAlpha applied. The renderer also multiplies in the
  // alpha of the canvas groups above it.
  Color drawColor() const;
  // Set by Selectable transitions; white when nothing tints it.
  Color tint = Color::white();
  // Extra alpha set by the widget that owns this graphic (a toggle hides its check mark with 0).
  float widgetAlpha = 1.0f;

  RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }
};

// A sprite, or a plain rounded rectangle of its colour when it has none.
class Image : public Graphic {
 public:
  enum class Type { Simple, Filled };
  enum class FillMethod { Horizontal, Vertical };

  // Compared by identity: two sprites over the same picture are different sprites.
  std::shared_ptr<Sprite> sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  // Keeps the sprite's width to height ratio, fitted and centred inside the rectangle.
  bool preserveAspect = false;
  // Corner radius in canvas units for a sprite-less image (the theme's panels and buttons).
  float cornerRadius = 0.0f;
  // An outline drawn inside the rectangle's edge (0: none), canvas units.
  float outlineWidth = 0.0f;
  Color outlineColor = Color::black();

  // Filled images show this part of the picture, from the left (horizontal) or bottom (vertical).
  // Kept within 0..1 (a NaN counts as 0).
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);

  // The size of the sprite in canvas units (its pixel size); 0 x 0 without one.
  Vector2 preferredSize() const;

 private:
  float fillAmount_ = 1.0f;
};

// A whole texture (or render texture) shown through a rectangle of texture coordinates.
class RawImage : public Graphic {
 public:
  struct UvRect {
    float x = 0, y = 0, width = 1, height = 1;  // 0..1, origin at the top-left of the texture
    friend bool operator==(const UvRect&, const UvRect&) = default;
  };

  std::shared_ptr<Texture2D> texture;
  // Drawn instead of texture while it is set and created (a video's target, for one).
  std::shared_ptr<RenderTexture> renderTexture;
  UvRect uvRect;

  // What is shown now: the render texture's colour texture when there is one, else texture.
  std::shared_ptr<Texture2D> mainTexture() const;
};

// Clips its children to its rectangle, for drawing and for the pointer. Mask also draws the
// Graphic of its own object (unless showMaskGraphic is false); RectMask2D has no picture.
class RectMask2D : public Behaviour {};

class Mask : public RectMask2D {
 public:
  bool showMaskGraphic = true;
};

}  // namespace engine
