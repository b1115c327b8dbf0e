#pragma once
// Pictures loaded from files into sprites for the interface's images.
//
// Every call reads and decodes the file anew and returns a new sprite (with its own texture) that
// belongs to the caller; nothing is cached except the default picture, which every caller shares.
// Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/media/Texture2D.h"

namespace wp {

class MediaFiles {
 public:
  // The default picture inside the built-in resources.
  static constexpr std::string_view defaultSpritePath = "default/picture";

  // A sprite over the whole picture, pivot at its centre, 100 pixels per unit. path is a full path
  // or one relative to the persistent data folder. A missing file (a null or empty path included)
  // and a file that does not decode as a picture give a warning with the resolved path and the
  // shared default sprite, which is null only while the default picture is missing from the
  // resources. A file that exists but cannot be read gives a warning and the default sprite too.
  static std::shared_ptr<engine::Sprite> LoadSprite(const std::optional<std::string>& path);

  // The shared default sprite, loaded from the resources on first need; null when it is missing
  // there (an error is logged and the next call tries again).
  static std::shared_ptr<engine::Sprite> DefaultSprite();
};

}  // namespace wp
