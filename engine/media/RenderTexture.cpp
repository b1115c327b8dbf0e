#include "engine/media/RenderTexture.h"

#include <algorithm>

namespace engine {

RenderTexture::RenderTexture(int width, int height, int depth)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), depth_(depth) {}

bool RenderTexture::Create() {
  if (destroyed_ || width_ == 0 || height_ == 0) return false;
  if (!texture_) texture_ = Texture2D::Create(width_, height_);
  return true;
}

void RenderTexture::Release() { texture_.reset(); }

void RenderTexture::Destroy() {
  texture_.reset();
  destroyed_ = true;
}

}  // namespace engine
