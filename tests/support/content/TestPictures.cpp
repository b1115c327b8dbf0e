/*
 * Fills an RGBA buffer with one colour and hands it to the engine's PNG writer.
 */
#include "tests/support/content/TestPictures.h"

#include <vector>

#include "engine/media/ImageWrite.h"

namespace wp::testdata {

bool WriteSolidPng(const std::string& path, int width, int height, std::uint32_t rgb) {
  if (width <= 0 || height <= 0) return false;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    // The casts keep the low byte of each shift: 0x102030 gives 0x10, 0x20 and 0x30.
    pixels[i] = static_cast<std::uint8_t>(rgb >> 16);
    pixels[i + 1] = static_cast<std::uint8_t>(rgb >> 8);
    pixels[i + 2] = static_cast<std::uint8_t>(rgb);
    pixels[i + 3] = 0xFF;
  }
  return engine::WritePng(path, width, height, pixels);
}

}  // namespace wp::testdata
