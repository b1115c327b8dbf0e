#include "engine/render/Fonts.h"

#include <SDL.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/io/Application.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/render/FontSet.h"
#include "engine/text/Letters.h"

namespace engine::render {
namespace {

constexpr int kPageSide = 1024;
constexpr std::size_t kMaxPages = 4;
// Glyphs are rasterised at most this many pixels high; larger text scales them up.
constexpr int kMaxRasterSize = 256;
constexpr int kPadding = 1;  // between glyphs, so that no neighbour bleeds in

struct GlyphKey {
  int face;
  std::uint32_t glyph;
  int size;
  bool operator==(const GlyphKey&) const = default;
};
struct GlyphKeyHash {
  std::size_t operator()(const GlyphKey& k) const {
    return (static_cast<std::size_t>(k.glyph) * 1000003u) ^ (static_cast<std::size_t>(k.face) << 20) ^
           static_cast<std::size_t>(k.size);
  }
};

struct Placed {
  int page = -1;  // -1: nothing to draw (a space)
  int x = 0, y = 0, width = 0, height = 0;
  int left = 0, top = 0;  // bitmap's offset from the pen, top above the baseline
};

struct Shelf {
  int y, height, x;
};

struct Page {
  std::vector<std::uint8_t> alpha = std::vector<std::uint8_t>(static_cast<std::size_t>(kPageSide) * kPageSide, 0);
  std::vector<Shelf> shelves;
  int nextY = 0;
  std::uint64_t lastUse = 0;
  SDL_Texture* texture = nullptr;
  // Rows not yet uploaded: [dirtyFrom, dirtyTo).
  int dirtyFrom = 0, dirtyTo = kPageSide;
};

struct AtlasState {
  bool tried = false;
  bool ok = false;
  SDL_Renderer* renderer = nullptr;
  std::vector<Page> pages;
  std::unordered_map<GlyphKey, Placed, GlyphKeyHash> glyphs;
  std::uint64_t frame = 1;
  bool pending = false;
  std::uint64_t uploads = 0;
  std::uint64_t drawn = 0, missing = 0;
};

AtlasState& State() {
  static AtlasState state;
  return state;
}

// A rectangle of the size on a page with room, opening or emptying a page when none has.
bool Allocate(int width, int height, int& page, int& x, int& y) {
  AtlasState& s = State();
  const int w = width + kPadding, h = height + kPadding;
  if (w > kPageSide || h > kPageSide) return false;
  auto fit = [&](std::size_t p) {
    Page& pg = s.pages[p];
    for (Shelf& shelf : pg.shelves) {
      if (shelf.height >= h && shelf.height <= h + h / 2 + 2 && shelf.x + w <= kPageSide) {
        page = static_cast<int>(p);
        x = shelf.x;
        y = shelf.y;
        shelf.x += w;
        return true;
      }
    }
    if (pg.nextY + h > kPageSide) return false;
    pg.shelves.push_back({pg.nextY, h, w});
    page = static_cast<int>(p);
    x = 0;
    y = pg.nextY;
    pg.nextY += h;
    return true;
  };
  for (std::size_t p = 0; p < s.pages.size(); ++p) {
    if (fit(p)) return true;
  }
  if (s.pages.size() < kMaxPages) {
    s.pages.emplace_back();
    return fit(s.pages.size() - 1);
  }
  // Full: the page used longest ago is emptied, unless this frame already draws from it.
  std::size_t oldest = 0;
  for (std::size_t p = 1; p < s.pages.size(); ++p) {
    if (s.pages[p].lastUse < s.pages[oldest].lastUse) oldest = p;
  }
  if (s.pages[oldest].lastUse >= s.frame) {
    s.pending = true;
    return false;
  }
  for (auto it = s.glyphs.begin(); it != s.glyphs.end();) {
    it = it->second.page == static_cast<int>(oldest) ? s.glyphs.erase(it) : std::next(it);
  }
  Page& emptied = s.pages[oldest];
  std::fill(emptied.alpha.begin(), emptied.alpha.end(), 0);
  emptied.shelves.clear();
  emptied.nextY = 0;
  emptied.dirtyFrom = 0;
  emptied.dirtyTo = kPageSide;
  return fit(oldest);
}

// The glyph rasterised at the size (whole pixels), placed on a page; null when it found no room.
const Placed* Rasterise(int faceId, std::uint32_t glyph, int size) {
  AtlasState& s = State();
  const GlyphKey key{faceId, glyph, size};
  if (auto found = s.glyphs.find(key); found != s.glyphs.end()) return &found->second;
  FontFace* face = FontSet::Get().Face(faceId);
  if (!face) return nullptr;
  const long charSize = std::lround(static_cast<double>(size) * FontSet::Get().emPerSize() * 64.0);
  if (face->charSize != charSize) {
    if (FT_Set_Char_Size(face->ft, 0, charSize, 72, 72) != 0) return nullptr;
    face->charSize = charSize;
  }
  Placed placed;
  if (FT_Load_Glyph(face->ft, glyph, FT_LOAD_TARGET_LIGHT) != 0 ||
      FT_Render_Glyph(face->ft->glyph, FT_RENDER_MODE_LIGHT) != 0) {
    return &s.glyphs.emplace(key, placed).first->second;
  }
  const FT_Bitmap& bitmap = face->ft->glyph->bitmap;
  const int width = static_cast<int>(bitmap.width), height = static_cast<int>(bitmap.rows);
  if (width > 0 && height > 0 && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
    int page = 0, x = 0, y = 0;
    if (!Allocate(width, height, page, x, y)) return nullptr;
    Page& pg = s.pages[static_cast<std::size_t>(page)];
    for (int row = 0; row < height; ++row) {
      const unsigned char* from = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
      std::copy(from, from + width, pg.alpha.begin() + static_cast<std::ptrdiff_t>((y + row) * kPageSide + x));
    }
    if (pg.dirtyFrom >= pg.dirtyTo) {
      pg.dirtyFrom = y;
      pg.dirtyTo = y + height;
    } else {
      pg.dirtyFrom = std::min(pg.dirtyFrom, y);
      pg.dirtyTo = std::max(pg.dirtyTo, y + height);
    }
    placed = {page, x, y, width, height, face->ft->glyph->bitmap_left, face->ft->glyph->bitmap_top};
  }
  return &s.glyphs.emplace(key, placed).first->second;
}

SDL_Texture* TextureOf(Page& page) {
  AtlasState& s = State();
  if (page.texture || !s.renderer) return page.texture;
  page.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kPageSide, kPageSide);
  if (!page.texture) {
    Debug::LogError(std::string("fonts: cannot create the glyph texture: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(page.texture, SDL_BLENDMODE_BLEND);
  page.dirtyFrom = 0;
  page.dirtyTo = kPageSide;
  return page.texture;
}

void DropTextures() {
  for (Page& page : State().pages) {
    if (page.texture) SDL_DestroyTexture(page.texture);
    page.texture = nullptr;
  }
}

// Where the caret before the byte offset sits, from the line's left end, in fractions of the size.
float CaretOffset(std::string_view line, std::size_t offset, bool bold, bool italic) {
  const ShapedText& shaped = Shape(line, bold, italic);
  if (shaped.glyphs.empty()) return 0;
  if (offset >= line.size()) {
    // After the last letter: the end the paragraph's direction puts it at.
    return shaped.rightToLeft ? 0 : shaped.width;
  }
  // The glyph of the letter that starts at the offset: the caret stands on its leading edge (its
  // left edge left-to-right, its right edge right-to-left).
  float pen = 0;
  const ShapedGlyph* best = nullptr;
  float bestPen = 0;
  std::uint32_t bestDistance = UINT32_MAX;
  for (const ShapedGlyph& g : shaped.glyphs) {
    if (g.cluster <= offset && offset - g.cluster < bestDistance) {
      bestDistance = static_cast<std::uint32_t>(offset - g.cluster);
      best = &g;
      bestPen = pen;
    }
    pen += g.advance;
  }
  if (!best) return shaped.rightToLeft ? shaped.width : 0;
  // A glyph is right-to-left when a later glyph of the line comes from an earlier byte.
  bool rtlGlyph = false;
  for (std::size_t i = 0; i < shaped.glyphs.size(); ++i) {
    if (&shaped.glyphs[i] != best) continue;
    if (i + 1 < shaped.glyphs.size())
      rtlGlyph = shaped.glyphs[i + 1].cluster < best->cluster;
    else if (i > 0)
      rtlGlyph = shaped.glyphs[i - 1].cluster > best->cluster;
    else
      rtlGlyph = shaped.rightToLeft;
  }
  return rtlGlyph ? bestPen + best->advance : bestPen;
}

}  // namespace

bool Fonts::Build() {
  AtlasState& s = State();
  if (s.tried) return s.ok;
  s.tried = true;
  // The program's own copy of the faces (the fonts folder of an installed program's assets), else
  // the system's.
  const std::string own = Path::Combine(Application::assetsPath(), "fonts");
  s.ok = FontSet::Get().Open(File::Exists(Path::Combine(own, "DejaVuSans.ttf")) ? own : std::string(WP_FONT_DIR));
  return s.ok;
}

bool Fonts::built() { return State().ok; }

const ShapedText& Fonts::Shape(std::string_view text, bool bold, bool italic) {
  return render::Shape(text, bold, italic);
}

TextMetrics Fonts::Measure(std::string_view text, float size, bool bold, bool italic) {
  if (!built() || size <= 0) return {0, size > 0 ? size : 0};
  return {Shape(text, bold, italic).width * size, size};
}

void Fonts::InstallMeasurer() {
  SetTextMeasurer([](std::string_view text, float size, bool bold, bool italic) {
    return Fonts::Measure(text, size, bold, italic);
  });
  SetCaretLocator([](std::string_view line, std::size_t offset, float size, bool bold, bool italic) {
    return CaretOffset(line, offset, bold, italic) * size;
  });
}

void Fonts::BeginFrame(SDL_Renderer* renderer) {
  AtlasState& s = State();
  if (s.renderer != renderer) {
    DropTextures();
    s.renderer = renderer;
  }
  ++s.frame;
  s.pending = false;
}

void Fonts::EndFrame() {
  AtlasState& s = State();
  std::vector<std::uint8_t> rgba;
  for (Page& page : s.pages) {
    if (!page.texture || page.dirtyFrom >= page.dirtyTo) continue;
    const int rows = page.dirtyTo - page.dirtyFrom;
    rgba.resize(static_cast<std::size_t>(rows) * kPageSide * 4);
    const std::uint8_t* from = page.alpha.data() + static_cast<std::ptrdiff_t>(page.dirtyFrom) * kPageSide;
    for (std::size_t i = 0, n = static_cast<std::size_t>(rows) * kPageSide; i < n; ++i) {
      rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
      rgba[i * 4 + 3] = from[i];
    }
    const SDL_Rect rect{0, page.dirtyFrom, kPageSide, rows};
    if (SDL_UpdateTexture(page.texture, &rect, rgba.data(), kPageSide * 4) != 0) {
      Debug::LogError(std::string("fonts: cannot upload glyphs: ") + SDL_GetError());
    }
    page.dirtyFrom = page.dirtyTo = 0;
    ++s.uploads;
  }
}

void Fonts::ReleaseRenderer(SDL_Renderer* renderer) {
  AtlasState& s = State();
  if (s.renderer != renderer) return;
  DropTextures();
  s.renderer = nullptr;
}

bool Fonts::HasPending() { return State().pending; }
std::size_t Fonts::glyphCount() { return State().glyphs.size(); }
std::size_t Fonts::pageCount() { return State().pages.size(); }
std::uint64_t Fonts::uploadCount() { return State().uploads; }
std::uint64_t Fonts::glyphsDrawn() { return State().drawn; }
std::uint64_t Fonts::missingGlyphsDrawn() { return State().missing; }

void Fonts::DrawRun(ImDrawList& list, float pixelSize, float x, float y, std::uint32_t color, std::string_view text,
                    bool bold, bool italic) {
  AtlasState& s = State();
  if (!built() || text.empty() || pixelSize <= 0 || !s.renderer) return;
  const ShapedText& shaped = Shape(text, bold, italic);
  if (shaped.glyphs.empty()) return;
  const int size = std::clamp(static_cast<int>(std::lround(pixelSize)), 1, kMaxRasterSize);
  // Beyond the largest rasterised size glyphs are scaled; below it they map 1:1.
  const float scale = pixelSize > static_cast<float>(kMaxRasterSize) ? pixelSize / static_cast<float>(size) : 1.0f;
  const float baseline = std::round(y + FontSet::Get().ascent() * pixelSize);
  // Within a word the pen moves by whole-pixel advances, so letters keep even gaps; each word is
  // centred on the span the exact advances (layout's widths) give it, so the rounding shows in
  // the word gaps and the run stays as wide as measured within a pixel or so.
  const std::vector<ShapedGlyph>& glyphs = shaped.glyphs;
  float exact = 0;
  for (std::size_t i = 0; i < glyphs.size();) {
    if (glyphs[i].gap) {
      exact += glyphs[i].advance * pixelSize;
      ++i;
      continue;
    }
    std::size_t j = i;
    float snapped = 0, exactWidth = 0;
    for (; j < glyphs.size() && !glyphs[j].gap; ++j) {
      snapped += std::round(glyphs[j].advance * pixelSize);
      exactWidth += glyphs[j].advance * pixelSize;
    }
    float pen = std::round(x + exact + (exactWidth - snapped) * 0.5f);
    exact += exactWidth;
    for (; i < j; ++i) {
      const ShapedGlyph& g = glyphs[i];
      ++s.drawn;
      if (g.glyph == 0) ++s.missing;
      if (const Placed* placed = Rasterise(g.face, g.glyph, size); placed && placed->page >= 0) {
        Page& page = s.pages[static_cast<std::size_t>(placed->page)];
        page.lastUse = s.frame;
        if (SDL_Texture* texture = TextureOf(page)) {
          const float gx = pen + std::round(g.dx * pixelSize) + static_cast<float>(placed->left) * scale;
          const float gy = baseline - std::round(g.dy * pixelSize) - static_cast<float>(placed->top) * scale;
          const float side = static_cast<float>(kPageSide);
          list.AddImage(
              static_cast<ImTextureID>(texture), {gx, gy},
              {gx + static_cast<float>(placed->width) * scale, gy + static_cast<float>(placed->height) * scale},
              {static_cast<float>(placed->x) / side, static_cast<float>(placed->y) / side},
              {static_cast<float>(placed->x + placed->width) / side,
               static_cast<float>(placed->y + placed->height) / side},
              color);
        }
      }
      pen += std::round(g.advance * pixelSize);
    }
  }
}

}  // namespace engine::render
