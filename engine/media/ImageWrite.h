#pragma once
// Writing pictures to disk (screenshots, offscreen frames).

#include <cstdint>
#include <span>
#include <string>

namespace engine {

// Writes width x height RGBA8 pixels (rows from the top down) as a PNG file. False when the sizes
// do not match the buffer or the file cannot be written; the file may then be left partial.
[[nodiscard]] bool WritePng(const std::string& path, int width, int height, std::span<const std::uint8_t> rgba);

}  // namespace engine
