#include "content/media/MediaFiles.h"

#include "engine/io/Application.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/media/Resources.h"

namespace wp {

namespace {

std::shared_ptr<engine::Sprite>& DefaultSpriteSlot() {
  static std::shared_ptr<engine::Sprite> sprite;
  return sprite;
}

// One warning for every file that yields no picture of its own, so that callers see one message.
std::shared_ptr<engine::Sprite> Fallback(const std::string& resolved) {
  engine::Debug::LogWarning("Picture file missing or not a picture: " + resolved);
  return MediaFiles::DefaultSprite();
}

}  // namespace

std::shared_ptr<engine::Sprite> MediaFiles::DefaultSprite() {
  auto& slot = DefaultSpriteSlot();
  if (!slot) slot = engine::Resources::LoadSprite(defaultSpritePath);
  return slot;
}

std::shared_ptr<engine::Sprite> MediaFiles::LoadSprite(const std::optional<std::string>& path) {
  const std::string resolved = engine::Path::Combine(engine::Application::persistentDataPath(), path.value_or(""));
  if (!engine::File::Exists(resolved)) return Fallback(resolved);

  const auto bytes = engine::File::ReadAllBytes(resolved);
  if (!bytes) return Fallback(resolved);
  auto texture = engine::Texture2D::Create(2, 2);
  if (!texture->LoadImage(*bytes)) return Fallback(resolved);

  const engine::Rect whole{0.0f, 0.0f, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  return engine::Sprite::Create(std::move(texture), whole, {0.5f, 0.5f}, 100.0f);
}

}  // namespace wp
