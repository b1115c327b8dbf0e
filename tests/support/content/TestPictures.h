#pragma once
// Tiny real picture files for tests and generated packs.

#include <cstdint>
#include <string>

namespace wp::testdata {

// Writes a width x height PNG of one opaque colour (0xRRGGBB); false when it cannot be written.
// The parent folder must exist.
[[nodiscard]] bool WriteSolidPng(const std::string& path, int width, int height, std::uint32_t rgb);

}  // namespace wp::testdata
