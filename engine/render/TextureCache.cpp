#include "engine/render/TextureCache.h"

#include <SDL.h>

#include <string>

#include "engine/io/Log.h"

namespace engine::render {

SDL_Texture* TextureCache::Get(const std::shared_ptr<Texture2D>& texture) {
  if (!texture || texture->width() <= 0 || texture->height() <= 0) return nullptr;
  auto it = entries_.find(texture.get());
  if (it != entries_.end() && it->second.source.lock() != texture) {
    // Same address, different texture: the old one died and its memory was reused.
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    entries_.erase(it);
    it = entries_.end();
  }
  if (it == entries_.end()) {
    it = entries_.emplace(texture.get(), Entry{}).first;
    it->second.source = texture;
    Upload(it->second, *texture);
  } else if (it->second.version != texture->version() || it->second.width != texture->width() ||
             it->second.height != texture->height()) {
    Upload(it->second, *texture);
  }
  it->second.lastUsedFrame = frame_;
  return it->second.texture;
}

void TextureCache::Upload(Entry& entry, const Texture2D& source) {
  entry.version = source.version();
  const int width = source.width();
  const int height = source.height();
  if (entry.texture && (entry.width != width || entry.height != height)) {
    SDL_DestroyTexture(entry.texture);
    entry.texture = nullptr;
  }
  entry.width = width;
  entry.height = height;
  entry.failed = false;
  if (!entry.texture) {
    entry.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!entry.texture) {
      entry.failed = true;
      Debug::LogError("render: cannot create a " + std::to_string(width) + "x" + std::to_string(height) +
                      " texture: " + SDL_GetError());
      return;
    }
    SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
  }
  if (SDL_UpdateTexture(entry.texture, nullptr, source.pixels().data(), width * 4) != 0) {
    entry.failed = true;
    Debug::LogError(std::string("render: texture upload failed: ") + SDL_GetError());
    SDL_DestroyTexture(entry.texture);
    entry.texture = nullptr;
    return;
  }
  ++uploads_;
}

void TextureCache::Prune(int idleFrames) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    const bool idle = frame_ - it->second.lastUsedFrame > static_cast<std::uint64_t>(idleFrames);
    if (it->second.source.expired() || idle) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  ++frame_;
}

void TextureCache::Clear() {
  for (auto& [key, entry] : entries_) {
    if (entry.texture) SDL_DestroyTexture(entry.texture);
  }
  entries_.clear();
}

}  // namespace engine::render
