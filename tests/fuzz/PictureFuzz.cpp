// The picture loader's decoding: any bytes decode to a picture within the limits or are refused,
// leaving the texture as it was. The limits are smaller than the application's so that an input
// costs little; the checks and the decoder are the same.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/media/Texture2D.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::QuietLog();
  const engine::ImageLimits limits{1024, 1'000'000};
  auto texture = engine::Texture2D::Create(2, 2);
  const std::uint64_t version = texture->version();
  if (!texture->LoadImage(std::span<const std::uint8_t>(data, size), limits)) {
    fuzzing::Require(texture->width() == 2 && texture->height() == 2 && texture->version() == version,
                     "a refused picture leaves the texture as it was");
    return 0;
  }
  fuzzing::Require(limits.Allows(texture->width(), texture->height()), "a decoded picture is within the limits");
  fuzzing::Require(texture->pixels().size() ==
                       static_cast<std::size_t>(texture->width()) * static_cast<std::size_t>(texture->height()) * 4u,
                   "a decoded picture has four bytes per pixel");
  const engine::Rect whole{0.0f, 0.0f, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  fuzzing::Require(engine::Sprite::Create(texture, whole) != nullptr, "a decoded picture makes a sprite");
  return 0;
}
