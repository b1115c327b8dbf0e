#pragma once
// CPU-side pictures: a texture holds RGBA8 pixels, a sprite shows a rectangle of one texture.
//
// Textures and sprites are shared objects (std::shared_ptr): widgets, caches and screens hold the
// same instance, and a sprite keeps its texture alive. Main thread only, like every engine object.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"  // Vector2
#include "engine/media/Rect.h"

namespace engine {

// The largest picture LoadImage decodes. Both bounds are checked from the file's header, before
// any pixel memory is taken. A megapixel is 1,000,000 pixels.
struct ImageLimits {
  static constexpr int kDefaultMaxSide = 8192;
  static constexpr int kDefaultMaxMegapixels = 64;
  // Setting names (engine::Settings) that override the defaults.
  static constexpr const char* kMaxSideSetting = "Texture2D.maxPictureSide";
  static constexpr const char* kMaxMegapixelsSetting = "Texture2D.maxPictureMegapixels";

  int maxSide = kDefaultMaxSide;                                           // width and height, each
  std::int64_t maxPixels = kDefaultMaxMegapixels * std::int64_t{1000000};  // width * height

  // The defaults, overridden by the two settings (a value below 1 counts as 1).
  static ImageLimits FromSettings();
  bool Allows(int width, int height) const;
};

class Texture2D {
 public:
  // A texture of width x height pixels, all transparent black. Negative sizes count as 0.
  Texture2D(int width, int height);
  static std::shared_ptr<Texture2D> Create(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  // width * height RGBA8 pixels, four bytes each, rows from the top of the picture down.
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  // Grows by one on every change of the pixels or the size; a renderer that cached an upload
  // compares it with the value it uploaded and uploads again when it differs.
  std::uint64_t version() const { return version_; }

  // Decodes a PNG or JPEG and takes the picture's size; any other format is refused, as is a
  // picture over the limits (ImageLimits::FromSettings() when none are given). On failure the
  // texture keeps its size and pixels, and the version does not change. Cost: the header is read
  // first, so a refused picture costs no pixel memory; a decoded one holds about twice its
  // width * height * 4 bytes while it is converted.
  [[nodiscard]] bool LoadImage(std::span<const std::uint8_t> bytes);
  [[nodiscard]] bool LoadImage(std::span<const std::uint8_t> bytes, const ImageLimits& limits);

  // Replaces size and pixels; rgba must hold width * height * 4 bytes, otherwise nothing changes
  // and false is returned.
  [[nodiscard]] bool SetPixels(int width, int height, std::vector<std::uint8_t> rgba);
  // Replaces the pixels at the current size; false (and no change) when the size does not match.
  [[nodiscard]] bool SetPixels(std::vector<std::uint8_t> rgba);

  // Changes the size; the content becomes transparent black.
  void Resize(int width, int height);

  // One pixel packed as 0xRRGGBBAA, (0, 0) being the top-left corner; 0 outside the texture.
  std::uint32_t GetPixel(int x, int y) const;

  std::string name;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
  std::uint64_t version_ = 0;
};

class Sprite {
 public:
  // A sprite over rect of texture, in texture pixels with the origin at the lower-left corner (the
  // whole texture is {0, 0, width, height}). pivot is relative to the rectangle (0.5, 0.5 is its
  // centre).
  // Returns null when texture is null or the rectangle does not lie inside the texture.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot = {0.5f, 0.5f},
                                        float pixelsPerUnit = 100.0f);

  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  const Rect& rect() const { return rect_; }
  const Vector2& pivot() const { return pivot_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }

  std::string name;

 private:
  Sprite(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit);

  std::shared_ptr<Texture2D> texture_;
  Rect rect_;
  Vector2 pivot_;
  float pixelsPerUnit_;
};

}  // namespace engine
