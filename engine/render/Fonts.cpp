#include "engine/render/Fonts.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/io/Application.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"

namespace engine::render {
namespace {

// Basic Latin through Latin Extended-B, Greek and Coptic, Cyrillic with its supplement, the
// common punctuation (dashes, quotes, ellipsis) and the euro sign. Zero-terminated pairs.
constexpr ImWchar kGlyphRanges[] = {
    0x0020, 0x024F,  // Basic Latin, Latin-1 Supplement, Latin Extended-A and -B
    0x0370, 0x03FF,  // Greek
    0x0400, 0x052F,  // Cyrillic and Cyrillic Supplement
    0x2010, 0x2027,  // dashes, quotes, bullet, ellipsis
    0x20AC, 0x20AC,  // euro
    0,
};

// Fonts are baked at the whole pixel size a run is drawn at, so that glyph bitmaps land 1:1 on
// the target's pixels (the software renderer samples them without filtering: any scale shows
// as uneven strokes). Sizes outside this range are drawn scaled from its nearest end.
constexpr int kMinPixelSize = 6;
constexpr int kMaxPixelSize = 160;
// At most this many face/size pairs stay baked (a window resized step by step asks for a new size
// at every step); the ones unused longest go at the next bake. Far more than one screen uses.
constexpr std::size_t kMaxBaked = 16;

enum Face { kRegular, kBold, kOblique, kBoldOblique, kFaceCount };
constexpr std::array<const char*, kFaceCount> kFaceFiles = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf",
                                                            "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"};

// The size every face is measured with: advances scale linearly with the size (no hinting, no
// pixel snapping), so one baked size per face measures every size, whichever sizes are baked.
// It is also the default font, and is never evicted.
constexpr int kMeasureSize = 20;

using Key = std::pair<int, int>;  // face, pixel size

struct Baked {
  ImFont* font = nullptr;
  std::uint64_t lastUse = 0;  // the bake clock when last drawn or measured with
};

struct FontState {
  ImFontAtlas* atlas = nullptr;  // the atlas the fonts below belong to
  bool ok = false;
  // Font files stay here for the atlas's life (the atlas does not own them); read on first use.
  std::array<std::vector<char>, kFaceCount> files;
  std::array<bool, kFaceCount> read{};
  std::map<Key, Baked> fonts;
  // Asked for while the atlas was locked (inside a frame); baked by the next BakePending.
  std::set<Key> pending;
  std::uint64_t clock = 0;  // moves with every BakePending (about once a frame)
  std::uint64_t generation = 0;
};

FontState& State() {
  static FontState state;
  return state;
}

std::vector<char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  const std::streamoff size = in.tellg();
  if (size <= 0) return {};
  std::vector<char> bytes(static_cast<std::size_t>(size));
  in.seekg(0);
  if (!in.read(bytes.data(), size)) return {};
  return bytes;
}

// The program's own copy of a face file (the fonts folder of an installed program's assets), else
// the system's.
std::vector<char> ReadFaceFile(const char* file) {
  std::vector<char> bytes = ReadFile(Path::Combine(Path::Combine(Application::assetsPath(), "fonts"), file));
  return bytes.empty() ? ReadFile(std::string(WP_FONT_DIR) + "/" + file) : bytes;
}

// The face whose file is used for a face: missing faces borrow the nearest present one (bold
// oblique takes bold first, everything ends at regular).
int PresentFace(int face) {
  FontState& s = State();
  auto present = [&](int f) {
    if (!s.read[f]) {
      s.read[f] = true;
      s.files[f] = ReadFaceFile(kFaceFiles[f]);
      if (s.files[f].empty() && f != kRegular) {
        Debug::LogWarning(std::string("fonts: ") + kFaceFiles[f] + " missing; using another face");
      }
    }
    return !s.files[f].empty();
  };
  if (present(face)) return face;
  if (face == kBoldOblique && present(kBold)) return kBold;
  return kRegular;
}

int FaceOf(bool bold, bool italic) {
  return PresentFace(bold ? (italic ? kBoldOblique : kBold) : (italic ? kOblique : kRegular));
}

// The whole pixel size a run of this size is baked and drawn at.
int BakedSize(float pixelSize) {
  return std::clamp(static_cast<int>(std::lround(pixelSize)), kMinPixelSize, kMaxPixelSize);
}

// Bakes the wanted fonts next to the ones already baked, dropping the longest unused ones beyond
// kMaxBaked (never a measuring size). ImGui's atlas has no partial build: it is cleared and every
// kept font is added and baked again, so every ImFont* handed out before is void (fonts are only
// baked between frames). The atlas must not be locked. False (logged) when the build failed.
bool Bake(const std::set<Key>& wanted) {
  FontState& s = State();
  bool missing = false;
  for (const Key& key : wanted) missing = missing || !s.fonts.count(key);
  if (!missing) return true;
  std::vector<std::pair<std::uint64_t, Key>> keep;  // last use, key
  for (const auto& [key, baked] : s.fonts) {
    if (!wanted.count(key)) keep.emplace_back(key.second == kMeasureSize ? UINT64_MAX : baked.lastUse, key);
  }
  const std::size_t room = kMaxBaked > wanted.size() ? kMaxBaked - wanted.size() : 0;
  if (keep.size() > room) {
    std::sort(keep.begin(), keep.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    while (keep.size() > room && keep.back().first != UINT64_MAX) keep.pop_back();
  }
  std::map<Key, Baked> next;
  for (const auto& [use, key] : keep) next[key].lastUse = s.fonts[key].lastUse;
  for (const Key& key : wanted) next[key].lastUse = s.clock;

  ImFontAtlas* atlas = s.atlas;
  atlas->Clear();
  for (auto& [key, baked] : next) {
    std::vector<char>& file = s.files[key.first];
    ImFontConfig cfg;
    cfg.FontDataOwnedByAtlas = false;
    // Baked at the drawn size, glyphs need no oversampling (which only helps scaled or
    // sub-pixel placed glyphs); the atlas stays small and builds quickly.
    cfg.OversampleH = 1;
    cfg.OversampleV = 1;
    // Unrounded advances: widths scale exactly with the size, so layout measures independently
    // of the baked sizes; drawing rounds each glyph's position instead (see DrawRun).
    cfg.PixelSnapH = false;
    baked.font = atlas->AddFontFromMemoryTTF(file.data(), static_cast<int>(file.size()), static_cast<float>(key.second),
                                             &cfg, kGlyphRanges);
  }
  s.fonts = std::move(next);
  ++s.generation;
  ImGui::GetIO().FontDefault = nullptr;
  if (!atlas->Build()) {
    Debug::LogError("fonts: building the font atlas failed");
    return false;
  }
  const auto fallback = s.fonts.find({kRegular, kMeasureSize});
  if (fallback != s.fonts.end()) ImGui::GetIO().FontDefault = fallback->second.font;
  return true;
}

// The font of that face file and size, baked now when the atlas is free, else queued for the next
// BakePending (null then).
ImFont* Ensure(int face, int size) {
  FontState& s = State();
  const Key key{face, size};
  if (auto found = s.fonts.find(key); found != s.fonts.end()) {
    found->second.lastUse = s.clock;
    return found->second.font;
  }
  if (s.atlas->Locked) {
    s.pending.insert(key);
    return nullptr;
  }
  if (!Bake({key})) return nullptr;
  const auto baked = s.fonts.find(key);
  return baked == s.fonts.end() ? nullptr : baked->second.font;
}

}  // namespace

bool Fonts::Build() {
  FontState& s = State();
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  if (s.atlas == atlas) return s.ok;
  s = FontState{};
  s.atlas = atlas;
  if (PresentFace(kRegular) != kRegular || s.files[kRegular].empty()) {
    Debug::LogError(std::string("fonts: cannot read ") + WP_FONT_DIR + "/" + kFaceFiles[kRegular]);
    return false;
  }
  atlas->Clear();
  atlas->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
  // Only the default size is baked now; the others when text first asks for them.
  if (!Bake({{kRegular, kMeasureSize}})) {
    atlas->Clear();
    s.fonts.clear();
    return false;
  }
  s.ok = true;
  return true;
}

bool Fonts::built() {
  const FontState& s = State();
  return s.ok && s.atlas == ImGui::GetIO().Fonts;
}

void Fonts::Want(float pixelSize, bool bold, bool italic) {
  if (!built()) return;
  FontState& s = State();
  const Key key{FaceOf(bold, italic), BakedSize(pixelSize)};
  if (!s.fonts.count(key)) s.pending.insert(key);
}

void Fonts::BakePending() {
  FontState& s = State();
  if (!built() || s.atlas->Locked) return;
  ++s.clock;
  if (s.pending.empty()) return;
  const std::set<Key> wanted = std::move(s.pending);
  s.pending.clear();
  (void)Bake(wanted);
}

bool Fonts::HasPending() { return built() && !State().pending.empty(); }

std::uint64_t Fonts::generation() { return State().generation; }

std::size_t Fonts::bakedCount() { return built() ? State().fonts.size() : 0; }

ImFont* Fonts::Pick(float pixelSize, bool bold, bool italic) {
  if (!built()) return nullptr;
  FontState& s = State();
  const int face = FaceOf(bold, italic);
  const int size = BakedSize(pixelSize);
  if (ImFont* font = Ensure(face, size)) return font;
  // Inside a frame: the nearest baked size of the face stands in until the next frame.
  ImFont* best = nullptr;
  int bestDistance = INT_MAX;
  for (const auto& [key, baked] : s.fonts) {
    const int distance = std::abs(key.second - size) + (key.first == face ? 0 : 1000);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = baked.font;
    }
  }
  return best;
}

void Fonts::DrawRun(ImDrawList& list, float pixelSize, float x, float y, std::uint32_t color, std::string_view text,
                    bool bold, bool italic) {
  ImFont* font = Pick(pixelSize, bold, italic);
  if (!font || text.empty()) return;
  // Each glyph is put on a whole pixel, where its bitmap (baked at the rounded size) maps 1:1 onto
  // the target. Within a word the pen moves by whole-pixel advances, so letters keep even gaps;
  // each word is centred on the span the exact advances (layout's widths) give it, so the
  // rounding shows in the word gaps and the run stays as wide as measured within a pixel or so.
  const float advanceScale = pixelSize / font->FontSize;
  // A stand-in size or one outside the baked range is drawn scaled.
  const float glyphSize = std::abs(font->FontSize - pixelSize) <= 0.5f ? font->FontSize : pixelSize;
  struct Placed {
    ImWchar c;
    bool gap;
    float x;        // exact pen position from the run's start
    float advance;  // exact
  };
  static std::vector<Placed> glyphs;  // reused run to run (drawing is on the main thread only)
  glyphs.clear();
  float exact = 0;
  for (const char *at = text.data(), *end = text.data() + text.size(); at < end;) {
    unsigned int c = 0;
    const int length = ImTextCharFromUtf8(&c, at, end);
    at += length > 0 ? length : 1;
    if (c == '\n' || c == '\r' || c > IM_UNICODE_CODEPOINT_MAX) continue;
    const ImFontGlyph* glyph = font->FindGlyph(static_cast<ImWchar>(c));
    if (!glyph) continue;
    const float advance = glyph->AdvanceX * advanceScale;
    glyphs.push_back({static_cast<ImWchar>(c), c == ' ' || c == '\t' || c == 0x00A0, exact, advance});
    exact += advance;
  }
  const float top = std::round(y);
  for (std::size_t i = 0; i < glyphs.size();) {
    if (glyphs[i].gap) {
      ++i;
      continue;
    }
    std::size_t j = i;
    float snappedWidth = 0;
    for (; j < glyphs.size() && !glyphs[j].gap; ++j) snappedWidth += std::round(glyphs[j].advance);
    const float exactWidth = glyphs[j - 1].x + glyphs[j - 1].advance - glyphs[i].x;
    float pen = std::round(x + glyphs[i].x + (exactWidth - snappedWidth) * 0.5f);
    for (; i < j; ++i) {
      font->RenderChar(&list, glyphSize, {pen, top}, color, glyphs[i].c);
      pen += std::round(glyphs[i].advance);
    }
  }
}

TextMetrics Fonts::Measure(std::string_view text, float size, bool bold, bool italic) {
  if (!built() || size <= 0) return {0, size > 0 ? size : 0};
  // The width comes from the face's measuring size, so that it does not depend on which sizes
  // happen to be baked (nor on the canvas scale, which decides the size drawn at).
  ImFont* font = Ensure(FaceOf(bold, italic), kMeasureSize);
  if (!font) font = ImGui::GetIO().FontDefault;
  if (!font) return {0, size};
  const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
  return {extent.x, size};
}

void Fonts::InstallMeasurer() {
  SetTextMeasurer([](std::string_view text, float size, bool bold, bool italic) {
    return Fonts::Measure(text, size, bold, italic);
  });
}

}  // namespace engine::render
