/*
 * Turns encoded pictures into RGBA8 pixels in memory and makes sprites over checked rectangles of
 * them. LoadImage picks a preparation step by format, checks the size in the header, decodes, and
 * hands the result to SetPixels, which commits it. The constructor, SetPixels and Resize all keep
 * the buffer at exactly width * height * 4 bytes, and GetPixel relies on that when it indexes.
 */
#include "engine/media/Texture2D.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "engine/io/Log.h"
#include "engine/io/Settings.h"
#include "engine/media/PictureBytes.h"

namespace engine {

namespace {

std::size_t ByteCount(int width, int height) {
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u;
}

}  // namespace

ImageLimits ImageLimits::FromSettings() {
  ImageLimits limits;
  limits.maxSide = std::max(1, Settings::GetInt(kMaxSideSetting, kDefaultMaxSide));
  limits.maxPixels =
      std::max(1, Settings::GetInt(kMaxMegapixelsSetting, kDefaultMaxMegapixels)) * std::int64_t{1000000};
  return limits;
}

// The product is taken in 64 bits so it cannot overflow. With the defaults 8192 x 7812 (63,995,904
// pixels) passes, while 8192 x 8192 (67,108,864) fails although each side fits.
bool ImageLimits::Allows(int width, int height) const {
  return width > 0 && height > 0 && width <= maxSide && height <= maxSide &&
         std::int64_t{width} * std::int64_t{height} <= maxPixels;
}

// The buffer is sized from the clamped members, so width_ and height_ must stay declared before
// pixels_.
Texture2D::Texture2D(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), pixels_(ByteCount(width_, height_)) {}

std::shared_ptr<Texture2D> Texture2D::Create(int width, int height) {
  return std::make_shared<Texture2D>(width, height);
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> bytes) { return LoadImage(bytes, ImageLimits::FromSettings()); }

bool Texture2D::LoadImage(std::span<const std::uint8_t> bytes, const ImageLimits& limits) {
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return false;
  const picture_bytes::Format format = picture_bytes::Detect(bytes);
  if (format == picture_bytes::Format::Other) return false;
  std::optional<std::vector<std::uint8_t>> prepared;
  if (format == picture_bytes::Format::Jpeg) {
    if (!picture_bytes::HuffmanTablesFit(bytes)) return false;
    prepared = picture_bytes::WithDefaultTables(bytes);
  } else {
    picture_bytes::PngCheck png = picture_bytes::CheckPng(bytes);
    if (png.refused) return false;
    prepared = std::move(png.cleaned);
  }
  // From here bytes views the vector inside prepared, which therefore has to live until decoding
  // is done.
  if (prepared) bytes = *prepared;
  // Checked again because the prepared copy can differ in length from the input, and stb_image
  // takes an int.
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return false;

  const auto* data = bytes.data();
  const int size = static_cast<int>(bytes.size());
  int w = 0;
  int h = 0;
  int channels = 0;
  if (stbi_info_from_memory(data, size, &w, &h, &channels) == 0 || !limits.Allows(w, h)) return false;
  // STBI_rgb_alpha forces four channels out; channels still reports what the file holds.
  stbi_uc* decoded = stbi_load_from_memory(data, size, &w, &h, &channels, STBI_rgb_alpha);
  if (decoded == nullptr) return false;
  // The decoder wrote w and h anew, so they are checked again before they size the copy.
  if (!limits.Allows(w, h)) {
    stbi_image_free(decoded);
    return false;
  }
  std::vector<std::uint8_t> rgba(decoded, decoded + ByteCount(w, h));
  stbi_image_free(decoded);
  return SetPixels(w, h, std::move(rgba));
}

bool Texture2D::SetPixels(int width, int height, std::vector<std::uint8_t> rgba) {
  // The sign tests come first: ByteCount would turn a negative side into a huge size_t. Zero sides
  // pass with an empty vector.
  if (width < 0 || height < 0 || rgba.size() != ByteCount(width, height)) return false;
  width_ = width;
  height_ = height;
  pixels_ = std::move(rgba);
  ++version_;
  return true;
}

bool Texture2D::SetPixels(std::vector<std::uint8_t> rgba) { return SetPixels(width_, height_, std::move(rgba)); }

void Texture2D::Resize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  pixels_.assign(ByteCount(width_, height_), 0);
  ++version_;
}

std::uint32_t Texture2D::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  // Skips the y full rows above, then x pixels: at width 10, pixel (3, 2) starts at byte 80 + 12 =
  // 92.
  const std::uint8_t* p = pixels_.data() + ByteCount(width_, y) + static_cast<std::size_t>(x) * 4u;
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

Sprite::Sprite(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
    : texture_(std::move(texture)), rect_(rect), pivot_(pivot), pixelsPerUnit_(pixelsPerUnit) {}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit) {
  if (!texture) {
    Debug::LogError("Sprite::Create: no texture");
    return nullptr;
  }
  const bool inside = rect.x >= 0.0f && rect.y >= 0.0f && rect.width >= 0.0f && rect.height >= 0.0f &&
                      rect.x + rect.width <= static_cast<float>(texture->width()) &&
                      rect.y + rect.height <= static_cast<float>(texture->height());
  if (!inside) {
    Debug::LogError("Sprite::Create: the rectangle lies outside the texture");
    return nullptr;
  }
  // Written as a negated comparison so that NaN is refused too.
  if (!(pixelsPerUnit > 0.0f)) {
    Debug::LogError("Sprite::Create: pixels per unit must be positive");
    return nullptr;
  }
  // The constructor is private, which std::make_shared could not call.
  return std::shared_ptr<Sprite>(new Sprite(std::move(texture), rect, pivot, pixelsPerUnit));
}

}  // namespace engine
