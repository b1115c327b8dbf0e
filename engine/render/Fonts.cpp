#include "engine/render/Fonts.h"

#include <imgui.h>

#include <array>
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

struct FontState {
  ImFontAtlas* atlas = nullptr;  // the atlas the fonts below belong to
  bool ok = false;
  // Font files stay here for the atlas's life (the atlas does not own them).
  std::array<std::vector<char>, kFaceCount> files;
  std::array<std::array<ImFont*, kBakedSizes.size()>, kFaceCount> fonts{};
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

}  // namespace

bool Fonts::Build() {
  FontState& s = State();
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  if (s.atlas == atlas) return s.ok;
  s = FontState{};
  s.atlas = atlas;

  const std::string folder = WP_FONT_DIR;
  for (int face = 0; face < kFaceCount; ++face) {
    s.files[face] = ReadFile(folder + "/" + kFaceFiles[face]);
  }
  if (s.files[kRegular].empty()) {
    Debug::LogError("fonts: cannot read " + folder + "/" + kFaceFiles[kRegular]);
    return false;
  }

  atlas->Clear();
  // No oversampling: the atlas stays small and builds quickly.
  atlas->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
  for (int face = 0; face < kFaceCount; ++face) {
    if (s.files[face].empty()) continue;
    for (std::size_t i = 0; i < kBakedSizes.size(); ++i) {
      ImFontConfig cfg;
      cfg.FontDataOwnedByAtlas = false;
      cfg.OversampleH = 1;
      cfg.OversampleV = 1;
      cfg.PixelSnapH = false;  // unrounded advances: widths scale exactly with the size
      s.fonts[face][i] = atlas->AddFontFromMemoryTTF(s.files[face].data(), static_cast<int>(s.files[face].size()),
                                                     kBakedSizes[i], &cfg, kGlyphRanges);
    }
  }
  if (!atlas->Build()) {
    Debug::LogError("fonts: building the font atlas failed");
    atlas->Clear();
    s.fonts = {};
    return false;
  }
  // Missing faces borrow the nearest present one.
  for (std::size_t i = 0; i < kBakedSizes.size(); ++i) {
    if (!s.fonts[kBold][i]) s.fonts[kBold][i] = s.fonts[kRegular][i];
    if (!s.fonts[kOblique][i]) s.fonts[kOblique][i] = s.fonts[kRegular][i];
    if (!s.fonts[kBoldOblique][i]) s.fonts[kBoldOblique][i] = s.fonts[kBold][i];
  }
  for (int face = 1; face < kFaceCount; ++face) {
    if (s.files[face].empty()) Debug::LogWarning(std::string("fonts: ") + kFaceFiles[face] + " missing; using another face");
  }
  ImGui::GetIO().FontDefault = s.fonts[kRegular][2];
  s.ok = true;
  return true;
}

bool Fonts::built() {
  const FontState& s = State();
  return s.ok && s.atlas == ImGui::GetIO().Fonts;
}

ImFont* Fonts::Pick(float pixelSize, bool bold, bool italic) {
  if (!built()) return nullptr;
  const int face = bold ? (italic ? kBoldOblique : kBold) : (italic ? kOblique : kRegular);
  std::size_t index = kBakedSizes.size() - 1;
  for (std::size_t i = 0; i < kBakedSizes.size(); ++i) {
    if (kBakedSizes[i] >= pixelSize) {
      index = i;
      break;
    }
  }
  return State().fonts[face][index];
}

TextMetrics Fonts::Measure(std::string_view text, float size, bool bold, bool italic) {
  ImFont* font = Pick(size, bold, italic);
  if (!font || size <= 0) return {0, size > 0 ? size : 0};
  const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
  return {extent.x, size};
}

void Fonts::InstallMeasurer() {
  SetTextMeasurer([](std::string_view text, float size, bool bold, bool italic) {
    return Fonts::Measure(text, size, bold, italic);
  });
}

}  // namespace engine::render
