#include "engine/media/Resources.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/io/Log.h"

#include "engine/io/Application.h"

namespace engine {

namespace {

constexpr std::array<const char*, 3> kPictureExtensions = {".png", ".jpg", ".jpeg"};

bool IsFile(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// The resource's file: the path as given, else the path with a picture extension added.
std::optional<std::filesystem::path> FindResource(std::string_view relative) {
  if (relative.empty()) return std::nullopt;
  const std::filesystem::path base = Resources::AssetsFolder() / std::filesystem::path(relative);
  if (IsFile(base)) return base;
  for (const char* extension : kPictureExtensions) {
    std::filesystem::path candidate = base;
    candidate += extension;
    if (IsFile(candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

std::filesystem::path Resources::AssetsFolder() { return std::filesystem::path(Application::assetsPath()); }

std::shared_ptr<Texture2D> Resources::LoadTexture(std::string_view path) {
  const std::optional<std::filesystem::path> file = FindResource(path);
  if (!file) {
    Debug::LogError("Resource not found: " + std::string(path));
    return nullptr;
  }
  const std::optional<std::vector<std::uint8_t>> bytes = ReadAll(*file);
  auto texture = Texture2D::Create(0, 0);
  if (!bytes || !texture->LoadImage(*bytes)) {
    Debug::LogError("Resource is not a readable picture: " + file->string());
    return nullptr;
  }
  texture->name = file->stem().string();
  return texture;
}

std::shared_ptr<Sprite> Resources::LoadSprite(std::string_view path) {
  std::shared_ptr<Texture2D> texture = LoadTexture(path);
  if (!texture) return nullptr;
  const Rect whole{0.0f, 0.0f, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  auto sprite = Sprite::Create(texture, whole);
  if (sprite) sprite->name = texture->name;
  return sprite;
}

}  // namespace engine
