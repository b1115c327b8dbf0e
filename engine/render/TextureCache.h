#pragma once
// Uploads of engine textures to one SDL renderer.
//
// Keyed by the texture's identity and held weakly: a texture that is freed drops its upload at the
// next Prune. A texture whose version() moved since its upload is uploaded again on its next use
// (in place when the size is unchanged). Main thread only; the cache must be cleared before its
// renderer is destroyed.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/media/Texture2D.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine::render {

class TextureCache {
 public:
  explicit TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~TextureCache() { Clear(); }
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The uploaded texture, current with the texture's pixels; null for an empty texture or when
  // the upload failed (logged once per texture version).
  SDL_Texture* Get(const std::shared_ptr<Texture2D>& texture);
  // Frees the uploads of textures that no longer exist or were not used for `idleFrames` frames.
  // Call once per frame, after drawing.
  void Prune(int idleFrames = 120);
  void Clear();

  std::size_t size() const { return entries_.size(); }
  // How many uploads (first and repeated) happened; for tests.
  std::uint64_t uploadCount() const { return uploads_; }

 private:
  struct Entry {
    std::weak_ptr<Texture2D> source;
    SDL_Texture* texture = nullptr;
    std::uint64_t version = 0;
    int width = 0, height = 0;
    std::uint64_t lastUsedFrame = 0;
    bool failed = false;
  };
  void Upload(Entry& entry, const Texture2D& source);

  SDL_Renderer* renderer_;
  std::unordered_map<const Texture2D*, Entry> entries_;
  std::uint64_t frame_ = 0;
  std::uint64_t uploads_ = 0;
};

}  // namespace engine::render
