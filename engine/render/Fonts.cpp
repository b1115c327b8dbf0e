#include "engine/render/Fonts.h"

#include <imgui.h>

#include <array>
#include <cstdint>
#include <utility>
#include <cfloat>
#include <fstream>
#include <string>
#include <vector>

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

// Pixel sizes baked per face. Drawing scales the nearest one; the software renderer samples
// glyphs without filtering, so a scale close to 1 keeps the text crisp.
constexpr std::array<float, 6> kBakedSizes = {12.0f, 16.0f, 20.0f, 24.0f, 32.0f, 44.0f};

enum Face { kRegular, kBold, kOblique, kBoldOblique, kFaceCount };
constexpr std::array<const char*, kFaceCount> kFaceFiles = {
    "DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"};

// The size every face is measured with: advances scale linearly with the size (no hinting, no
// pixel snapping), so one baked size per face measures every size, whichever sizes are baked.
constexpr std::size_t kMeasureSize = 2;

struct FontState {
  ImFontAtlas* atlas = nullptr;  // the atlas the fonts below belong to
  bool ok = false;
  // Font files stay here for the atlas's life (the atlas does not own them); read on first use.
  std::array<std::vector<char>, kFaceCount> files;
  std::array<bool, kFaceCount> read{};
  std::array<std::array<ImFont*, kBakedSizes.size()>, kFaceCount> fonts{};
  // Asked for while the atlas was locked (inside a frame); baked by the next BakePending.
  std::array<std::array<bool, kBakedSizes.size()>, kFaceCount> pending{};
  bool anyPending = false;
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

// The face whose file is used for a face: missing faces borrow the nearest present one (bold
// oblique takes bold first, everything ends at regular).
int PresentFace(int face) {
  FontState& s = State();
  auto present = [&](int f) {
    if (!s.read[f]) {
      s.read[f] = true;
      s.files[f] = ReadFile(std::string(WP_FONT_DIR) + "/" + kFaceFiles[f]);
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

std::size_t SizeIndex(float pixelSize) {
  for (std::size_t i = 0; i < kBakedSizes.size(); ++i) {
    if (kBakedSizes[i] >= pixelSize) return i;
  }
  return kBakedSizes.size() - 1;
}

// Adds the fonts to the atlas and builds it again (every baked font is baked again: ImGui's atlas
// has no partial build). The atlas must not be locked. False (logged) when the build failed.
bool Bake(const std::vector<std::pair<int, std::size_t>>& wanted) {
  FontState& s = State();
  ImFontAtlas* atlas = s.atlas;
  bool added = false;
  for (const auto& [face, index] : wanted) {
    if (s.fonts[face][index]) continue;
    std::vector<char>& file = s.files[face];
    ImFontConfig cfg;
    cfg.FontDataOwnedByAtlas = false;
    // No oversampling: the atlas stays small and builds quickly.
    cfg.OversampleH = 1;
    cfg.OversampleV = 1;
    cfg.PixelSnapH = false;  // unrounded advances: widths scale exactly with the size
    s.fonts[face][index] =
        atlas->AddFontFromMemoryTTF(file.data(), static_cast<int>(file.size()), kBakedSizes[index], &cfg, kGlyphRanges);
    added = true;
  }
  if (!added) return true;
  ++s.generation;
  if (!atlas->Build()) {
    Debug::LogError("fonts: building the font atlas failed");
    return false;
  }
  return true;
}

// The font of that face file and size, baked now when the atlas is free, else queued for the next
// BakePending (null then).
ImFont* Ensure(int face, std::size_t index) {
  FontState& s = State();
  if (ImFont* font = s.fonts[face][index]) return font;
  if (s.atlas->Locked) {
    s.pending[face][index] = true;
    s.anyPending = true;
    return nullptr;
  }
  return Bake({{face, index}}) ? s.fonts[face][index] : nullptr;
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
    s.fonts = {};
    return false;
  }
  ImGui::GetIO().FontDefault = s.fonts[kRegular][kMeasureSize];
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
  const int face = PresentFace(bold ? (italic ? kBoldOblique : kBold) : (italic ? kOblique : kRegular));
  const std::size_t index = SizeIndex(pixelSize);
  if (s.fonts[face][index] || s.pending[face][index]) return;
  s.pending[face][index] = true;
  s.anyPending = true;
}

void Fonts::BakePending() {
  FontState& s = State();
  if (!built() || !s.anyPending || s.atlas->Locked) return;
  std::vector<std::pair<int, std::size_t>> wanted;
  for (int face = 0; face < kFaceCount; ++face) {
    for (std::size_t i = 0; i < kBakedSizes.size(); ++i) {
      if (s.pending[face][i]) wanted.emplace_back(face, i);
    }
  }
  s.pending = {};
  s.anyPending = false;
  (void)Bake(wanted);
}

bool Fonts::HasPending() { return built() && State().anyPending; }

std::uint64_t Fonts::generation() { return State().generation; }

ImFont* Fonts::Pick(float pixelSize, bool bold, bool italic) {
  if (!built()) return nullptr;
  FontState& s = State();
  const int face = PresentFace(bold ? (italic ? kBoldOblique : kBold) : (italic ? kOblique : kRegular));
  if (ImFont* font = Ensure(face, SizeIndex(pixelSize))) return font;
  // Inside a frame: the nearest baked size of the face stands in until the next frame.
  for (std::size_t i = 0; i < kBakedSizes.size(); ++i) {
    if (s.fonts[face][i]) return s.fonts[face][i];
  }
  return s.fonts[kRegular][kMeasureSize];
}

TextMetrics Fonts::Measure(std::string_view text, float size, bool bold, bool italic) {
  if (!built() || size <= 0) return {0, size > 0 ? size : 0};
  // The size drawing will use is baked before the next frame; the width comes from the face's
  // measuring size, so that it does not depend on which sizes happen to be baked.
  Want(size, bold, italic);
  const int face = PresentFace(bold ? (italic ? kBoldOblique : kBold) : (italic ? kOblique : kRegular));
  ImFont* font = Ensure(face, kMeasureSize);
  if (!font) font = State().fonts[kRegular][kMeasureSize];
  const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
  return {extent.x, size};
}

void Fonts::InstallMeasurer() {
  SetTextMeasurer([](std::string_view text, float size, bool bold, bool italic) {
    return Fonts::Measure(text, size, bold, italic);
  });
}

}  // namespace engine::render
