#include "engine/render/FontSet.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "engine/io/Log.h"

namespace engine::render {
namespace {

enum Face { kRegular, kBold, kOblique, kBoldOblique, kFaceCount };
constexpr std::array<const char*, kFaceCount> kFaceFiles = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf",
                                                            "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"};

// The language code as fontconfig spells it: lower case, "-" between the subtags ("zh_TW" and
// "zh-TW" are "zh-tw").
std::string FontconfigLanguage(std::string_view language) {
  std::string out(language);
  for (char& c : out) c = c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The primary subtag: "zh" of "zh-tw".
std::string_view PrimaryOf(std::string_view language) { return language.substr(0, language.find('-')); }

// Whether one of the font's localised family names is in the language (same primary subtag): a
// font made for Japanese names itself in Japanese.
bool NamesItselfIn(FcPattern* font, std::string_view primary) {
  FcChar8* lang = nullptr;
  for (int i = 0; FcPatternGetString(font, FC_FAMILYLANG, i, &lang) == FcResultMatch; ++i) {
    if (lang && PrimaryOf(reinterpret_cast<const char*>(lang)) == primary) return true;
  }
  return false;
}

}  // namespace

FontSet& FontSet::Get() {
  static FontSet set;
  return set;
}

FontSet::~FontSet() {
  for (auto& face : faces_) {
    if (face->hb) hb_font_destroy(face->hb);
    if (face->ft) FT_Done_Face(face->ft);
    if (face->charset) FcCharSetDestroy(face->charset);
  }
  if (library_) FT_Done_FreeType(library_);
  if (fontconfigOk_) FcFini();
}

int FontSet::AddFace(const std::string& path, int index, FcCharSet* charset) {
  const auto key = std::make_pair(path, index);
  if (auto found = byFile_.find(key); found != byFile_.end()) {
    if (charset) FcCharSetDestroy(charset);
    return found->second;
  }
  auto face = std::make_unique<FontFace>();
  face->path = path;
  face->index = index;
  face->charset = charset;
  faces_.push_back(std::move(face));
  const int id = static_cast<int>(faces_.size()) - 1;
  byFile_[key] = id;
  return id;
}

bool FontSet::Open(const std::string& dejaVuFolder) {
  if (tried_) return ok_;
  tried_ = true;
  if (FT_Init_FreeType(&library_) != 0) {
    library_ = nullptr;
    Debug::LogError("fonts: FreeType did not start");
    return false;
  }
  for (const char* file : kFaceFiles) AddFace(dejaVuFolder + "/" + file, 0, nullptr);
  FontFace* regular = Face(kRegular);
  if (!regular) {
    Debug::LogError("fonts: cannot read " + dejaVuFolder + "/" + kFaceFiles[kRegular]);
    return false;
  }
  const double ascender = regular->ft->ascender, descender = -regular->ft->descender;
  if (ascender > 0 && ascender + descender > 0) {
    ascent_ = static_cast<float>(ascender / (ascender + descender));
    emPerSize_ = static_cast<float>(regular->unitsPerEm / (ascender + descender));
  }
  ok_ = true;
  return true;
}

FontFace* FontSet::Face(int id) {
  if (id < 0 || id >= static_cast<int>(faces_.size())) return nullptr;
  FontFace& face = *faces_[static_cast<std::size_t>(id)];
  if (!face.opened) {
    face.opened = true;
    if (!library_ || FT_New_Face(library_, face.path.c_str(), face.index, &face.ft) != 0) {
      face.ft = nullptr;
      face.failed = true;
      if (id >= kFaceCount) Debug::LogWarning("fonts: cannot open " + face.path);
    } else {
      face.unitsPerEm = face.ft->units_per_EM > 0 ? face.ft->units_per_EM : 1000;
      // HarfBuzz reads the font's own tables (no hinting): advances in font units scale linearly
      // with the size, so layout measures the same whichever sizes are drawn.
      hb_face_t* shaped = hb_ft_face_create_referenced(face.ft);
      face.hb = hb_font_create(shaped);
      hb_face_destroy(shaped);
      hb_font_set_scale(face.hb, face.unitsPerEm, face.unitsPerEm);
    }
  }
  return face.failed ? nullptr : &face;
}

int FontSet::Primary(bool bold, bool italic) {
  const int wanted = bold ? (italic ? kBoldOblique : kBold) : (italic ? kOblique : kRegular);
  if (Face(wanted)) return wanted;
  if (wanted == kBoldOblique && Face(kBold)) return kBold;
  return kRegular;
}

bool FontSet::Covers(int id, char32_t c) {
  if (id < 0 || id >= static_cast<int>(faces_.size())) return false;
  FontFace& known = *faces_[static_cast<std::size_t>(id)];
  if (known.charset) return FcCharSetHasChar(known.charset, static_cast<FcChar32>(c)) != FcFalse;
  FontFace* face = Face(id);
  return face && FT_Get_Char_Index(face->ft, c) != 0;
}

void FontSet::SetPreferredLanguage(std::string_view language) {
  std::string wanted = FontconfigLanguage(language);
  if (wanted == preferred_) return;
  preferred_ = std::move(wanted);
  preferenceFor_.clear();
  ++generation_;
}

const std::string& FontSet::PreferenceFor(const std::string& language) {
  static const std::string kNone;
  if (preferred_.empty() || language.empty()) return kNone;
  auto [it, added] = preferenceFor_.try_emplace(language);
  if (!added) return it->second;
  // The languages' orthographies (fontconfig's own tables, no font read) share characters.
  const FcCharSet* mine = FcLangGetCharSet(reinterpret_cast<const FcChar8*>(preferred_.c_str()));
  const FcCharSet* theirs = FcLangGetCharSet(reinterpret_cast<const FcChar8*>(language.c_str()));
  if (mine && theirs && FcCharSetIntersectCount(mine, theirs) > 0) it->second = preferred_;
  return it->second;
}

const std::vector<int>& FontSet::Chain(const std::string& language, bool bold, bool italic) {
  const std::string& preference = PreferenceFor(language);
  const auto key = std::make_tuple(preference, language, bold, italic);
  if (auto found = chains_.find(key); found != chains_.end()) return found->second;
  std::vector<int>& chain = chains_[key];
  if (!fontconfigTried_) {
    fontconfigTried_ = true;
    fontconfigOk_ = FcInit() != FcFalse;
    if (!fontconfigOk_) Debug::LogWarning("fonts: fontconfig did not start; only DejaVu Sans draws text");
  }
  if (!fontconfigOk_) return chain;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  // Earlier languages weigh more in fontconfig's ranking.
  if (!preference.empty()) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(preference.c_str()));
  if (!language.empty()) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcFontSet* sorted = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
  // Fonts covering several languages claim all of them (a Chinese font has Japanese's kana too), so
  // the ranking alone does not tell a Japanese font from a Chinese one; the fonts that name
  // themselves in the preferred language go first, each group in fontconfig's order.
  std::vector<int> others;
  const std::string_view preferredPrimary = PrimaryOf(preference);
  if (sorted) {
    for (int i = 0; i < sorted->nfont; ++i) {
      FcPattern* font = sorted->fonts[i];
      FcChar8* file = nullptr;
      int index = 0;
      FcBool scalable = FcTrue, color = FcFalse;
      FcCharSet* charset = nullptr;
      if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
      FcPatternGetInteger(font, FC_INDEX, 0, &index);
      FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
      FcPatternGetBool(font, FC_COLOR, 0, &color);
      // Bitmap and colour fonts (emoji) have no outlines to rasterise at any size.
      if (!scalable || color) continue;
      if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch) charset = nullptr;
      const int id = AddFace(reinterpret_cast<const char*>(file), index, charset ? FcCharSetCopy(charset) : nullptr);
      if (preference.empty() || NamesItselfIn(font, preferredPrimary)) {
        chain.push_back(id);
      } else {
        others.push_back(id);
      }
    }
    FcFontSetDestroy(sorted);
  }
  chain.insert(chain.end(), others.begin(), others.end());
  FcPatternDestroy(pattern);
  return chain;
}

}  // namespace engine::render
