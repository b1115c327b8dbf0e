#pragma once
// The application's built-in resources: pictures shipped in the assets folder.

#include <filesystem>
#include <memory>
#include <string_view>

#include "engine/media/Texture2D.h"

namespace engine {

class Resources {
 public:
  // The folder built-in resources are read from.
  static std::filesystem::path AssetsFolder();

  // path is relative to the assets folder, with or without its extension ("default/picture" finds
  // "default/picture.png"). Each call reads and decodes the file again and returns a new object
  // owned by the caller. A missing or undecodable resource gives an error log and null.
  static std::shared_ptr<Texture2D> LoadTexture(std::string_view path);
  // A sprite over the whole picture, pivot at its centre, 100 pixels per unit.
  static std::shared_ptr<Sprite> LoadSprite(std::string_view path);
};

}  // namespace engine
