#pragma once
// A picture that something draws into each frame (the video player, for one). The renderer shows
// its colour texture like any other Texture2D.
//
// Life: constructed with its size -> Create() allocates the colour texture -> Release() frees it
// (Create() may make it again) -> Destroy() frees it for good. A destroyed render texture counts as
// absent everywhere (IsAlive() is false) and Create() on it does nothing.

#include <memory>

#include "engine/media/Texture2D.h"

namespace engine {

class RenderTexture {
 public:
  // depth is the depth-buffer precision in bits (0, 16, 24 or 32); nothing here draws with depth,
  // so it is only kept. Negative sizes count as 0.
  RenderTexture(int width, int height, int depth = 0);

  int width() const { return width_; }
  int height() const { return height_; }
  int depth() const { return depth_; }

  // Allocates the colour texture (RGBA8, transparent black) when it is absent. False when the
  // render texture was destroyed or has a zero size.
  bool Create();
  // Frees the colour texture; it can be created again.
  void Release();
  // Frees the colour texture and makes the render texture unusable.
  void Destroy();

  bool IsCreated() const { return texture_ != nullptr; }
  bool IsAlive() const { return !destroyed_; }

  // The colour texture, null until Create() and after Release()/Destroy(). Holders of the returned
  // pointer keep the pixels alive but no longer receive drawing after Release().
  const std::shared_ptr<Texture2D>& texture() const { return texture_; }

 private:
  int width_;
  int height_;
  int depth_;
  bool destroyed_ = false;
  std::shared_ptr<Texture2D> texture_;
};

}  // namespace engine
