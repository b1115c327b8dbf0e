#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

namespace engine {

Color Graphic::drawColor() const {
  Color c = color * tint;
  c.a *= std::clamp(widgetAlpha, 0.0f, 1.0f);
  return c;
}

void Image::SetFillAmount(float amount) { fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f); }

Vector2 Image::preferredSize() const {
  if (!sprite) return {};
  return {sprite->rect().width, sprite->rect().height};
}

std::shared_ptr<Texture2D> RawImage::mainTexture() const {
  if (renderTexture && renderTexture->IsAlive() && renderTexture->texture()) return renderTexture->texture();
  return texture;
}

}  // namespace engine
