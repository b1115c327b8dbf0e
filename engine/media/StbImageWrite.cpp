// The one translation unit that holds stb_image_write's encoder.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "engine/media/ImageWrite.h"

namespace engine {

bool WritePng(const std::string& path, int width, int height, std::span<const std::uint8_t> rgba) {
  if (width <= 0 || height <= 0) return false;
  const std::size_t expected = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u;
  // The encoder gets a bare pointer and takes the sizes as given, so the length must match
  // exactly: a 2 x 3 picture needs 24 bytes, rows unpadded.
  if (rgba.size() != expected) return false;
  return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace engine
