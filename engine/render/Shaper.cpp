#include "engine/render/Shaper.h"

#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>

#include "engine/render/FontSet.h"
#include "engine/text/Culture.h"
#include "engine/text/Letters.h"

namespace engine::render {
namespace {

// Two generations of this many runs each: a run not shaped again while a whole generation filled
// is dropped. A screen of text is a few hundred runs.
constexpr std::size_t kCacheGeneration = 4096;

struct Decoded {
  char32_t c;
  std::uint32_t at;  // byte offset
};

// The code points and where they start; each ill-formed byte reads as U+FFFD.
std::vector<Decoded> Decode(std::string_view s) {
  std::vector<Decoded> out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    int length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = length > 0 && i + static_cast<std::size_t>(length) <= s.size();
    for (int k = 1; ok && k < length; ++k) {
      const auto next = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      ok = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    if (!ok) {
      length = 1;
      c = 0xFFFD;
    }
    out.push_back({c, static_cast<std::uint32_t>(i)});
    i += static_cast<std::size_t>(length);
  }
  return out;
}

bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F; }
bool IsGap(char32_t c) { return c == ' ' || c == '\t' || c == 0x00A0 || c == 0x3000; }
// Joiners, variation selectors and other characters without a look of their own: any font will do.
bool IsIgnorable(char32_t c) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

bool MayBeRightToLeft(const std::vector<Decoded>& points) {
  for (const Decoded& d : points) {
    const char32_t c = d.c;
    if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
        (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF) || c == 0x200F || c == 0x202B || c == 0x202E ||
        c == 0x2067) {
      return true;
    }
  }
  return false;
}

bool IsLatinGreekCyrillic(UScriptCode script) {
  return script == USCRIPT_LATIN || script == USCRIPT_GREEK || script == USCRIPT_CYRILLIC;
}

bool IsNeutralScript(UScriptCode script) {
  return script == USCRIPT_COMMON || script == USCRIPT_INHERITED || script == USCRIPT_INVALID_CODE;
}

struct VisualRun {
  std::size_t from, to;  // code point indices, logical order inside
  bool rightToLeft;
};

// Visual runs of the line and the paragraph's direction.
std::vector<VisualRun> Reorder(const std::vector<Decoded>& points, bool& paragraphRtl) {
  paragraphRtl = false;
  if (points.empty()) return {};
  if (!MayBeRightToLeft(points)) return {{0, points.size(), false}};
  std::u16string utf16;
  std::vector<std::size_t> pointOf;  // UTF-16 unit -> code point index
  for (std::size_t i = 0; i < points.size(); ++i) {
    const char32_t c = points[i].c;
    if (c >= 0x10000) {
      utf16.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      utf16.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
      pointOf.push_back(i);
      pointOf.push_back(i);
    } else {
      utf16.push_back(static_cast<char16_t>(c));
      pointOf.push_back(i);
    }
  }
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UBiDi, decltype(&ubidi_close)> bidi(ubidi_openSized(static_cast<int32_t>(utf16.size()), 0, &status),
                                                      &ubidi_close);
  if (U_SUCCESS(status)) {
    ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(utf16.data()), static_cast<int32_t>(utf16.size()),
                  UBIDI_DEFAULT_LTR, nullptr, &status);
  }
  const int32_t count = U_SUCCESS(status) ? ubidi_countRuns(bidi.get(), &status) : 0;
  if (U_FAILURE(status) || count <= 0) return {{0, points.size(), false}};
  paragraphRtl = (ubidi_getParaLevel(bidi.get()) & 1) != 0;
  std::vector<VisualRun> runs;
  for (int32_t i = 0; i < count; ++i) {
    int32_t start = 0, length = 0;
    const UBiDiDirection direction = ubidi_getVisualRun(bidi.get(), i, &start, &length);
    if (length <= 0) continue;
    const std::size_t from = pointOf[static_cast<std::size_t>(start)];
    const std::size_t to = pointOf[static_cast<std::size_t>(start + length - 1)] + 1;
    runs.push_back({from, to, direction == UBIDI_RTL});
  }
  return runs;
}

struct Item {
  std::size_t from, to;  // code point indices
  int face;
};

class ShapeCache {
 public:
  const ShapedText* Find(const std::string& key) {
    if (auto found = current_.find(key); found != current_.end()) return &found->second;
    if (auto found = previous_.find(key); found != previous_.end()) {
      return &Insert(key, std::move(found->second));
    }
    return nullptr;
  }
  const ShapedText& Insert(const std::string& key, ShapedText shaped) {
    if (current_.size() >= kCacheGeneration) {
      previous_ = std::move(current_);
      current_.clear();
    }
    return current_.insert_or_assign(key, std::move(shaped)).first->second;
  }

 private:
  std::unordered_map<std::string, ShapedText> current_, previous_;
};

class Shaper {
 public:
  Shaper() : buffer_(hb_buffer_create()) {}
  ~Shaper() { hb_buffer_destroy(buffer_); }
  Shaper(const Shaper&) = delete;
  Shaper& operator=(const Shaper&) = delete;

  const ShapedText& Get(std::string_view text, bool bold, bool italic) {
    // Runs shaped before the fonts' preferred language changed may use other faces now.
    if (const std::uint64_t generation = FontSet::Get().generation(); generation != generation_) {
      cache_ = ShapeCache();
      generation_ = generation;
    }
    std::string key;
    key.reserve(text.size() + 1);
    key.push_back(static_cast<char>('0' + (bold ? 1 : 0) + (italic ? 2 : 0)));
    key.append(text);
    if (const ShapedText* found = cache_.Find(key)) return *found;
    return cache_.Insert(key, Make(text, bold, italic));
  }

 private:
  ShapedText Make(std::string_view text, bool bold, bool italic) {
    ShapedText out;
    FontSet& fonts = FontSet::Get();
    if (!fonts.ok() || text.empty()) return out;
    const std::vector<Decoded> points = Decode(text);
    bool hasKana = false;
    for (const Decoded& d : points)
      hasKana = hasKana || (d.c >= 0x3040 && d.c <= 0x30FF) || (d.c >= 0x31F0 && d.c <= 0x31FF);
    // Letters: a cluster keeps one font, so its marks stay on their base.
    const std::vector<std::size_t> bounds = intl::LetterBoundaries(text);
    std::vector<int> faceOf(points.size(), fonts.Primary(bold, italic));
    {
      std::size_t p = 0;
      int previous = -1;
      for (std::size_t b = 0; b + 1 < bounds.size(); ++b) {
        const std::size_t first = p;
        while (p < points.size() && points[p].at < bounds[b + 1]) ++p;
        const int face = ChooseFace(points, first, p, bold, italic, hasKana, previous);
        for (std::size_t k = first; k < p; ++k) faceOf[k] = face;
        previous = face;
      }
    }
    for (const VisualRun& run : Reorder(points, out.rightToLeft)) {
      std::vector<Item> items;
      for (std::size_t i = run.from; i < run.to;) {
        std::size_t j = i + 1;
        while (j < run.to && faceOf[j] == faceOf[i]) ++j;
        items.push_back({i, j, faceOf[i]});
        i = j;
      }
      if (run.rightToLeft) std::reverse(items.begin(), items.end());
      for (const Item& item : items) ShapeItem(text, points, item, run.rightToLeft, out);
    }
    return out;
  }

  int ChooseFace(const std::vector<Decoded>& points, std::size_t from, std::size_t to, bool bold, bool italic,
                 bool hasKana, int previous) {
    FontSet& fonts = FontSet::Get();
    const int primary = fonts.Primary(bold, italic);
    UScriptCode script = USCRIPT_COMMON;
    for (std::size_t k = from; k < to && IsNeutralScript(script); ++k) {
      UErrorCode status = U_ZERO_ERROR;
      script = uscript_getScript(static_cast<UChar32>(points[k].c), &status);
    }
    auto coversAll = [&](int face) {
      for (std::size_t k = from; k < to; ++k) {
        const char32_t c = points[k].c;
        if (IsControl(c) || (k > from && IsIgnorable(c))) continue;
        if (!fonts.Covers(face, c)) return false;
      }
      return true;
    };
    if (IsControl(points[from].c)) return previous >= 0 ? previous : primary;
    // Spaces, digits and punctuation stay in the font of the letters before them.
    if (IsNeutralScript(script) && previous >= 0 && coversAll(previous)) return previous;
    if ((IsLatinGreekCyrillic(script) || IsNeutralScript(script)) && coversAll(primary)) return primary;
    const std::vector<int>& chain = fonts.Chain(LanguageForScript(script, hasKana), bold, italic);
    for (int face : chain) {
      if (coversAll(face) && fonts.Face(face)) return face;
    }
    for (int face : chain) {
      if (fonts.Covers(face, points[from].c) && fonts.Face(face)) return face;
    }
    return primary;
  }

  void ShapeItem(std::string_view text, const std::vector<Decoded>& points, const Item& item, bool rightToLeft,
                 ShapedText& out) {
    FontFace* face = FontSet::Get().Face(item.face);
    if (!face) return;
    const float scale = FontSet::Get().emPerSize() / static_cast<float>(face->unitsPerEm);
    const std::uint32_t start = points[item.from].at;
    const std::uint32_t end = item.to < points.size() ? points[item.to].at : static_cast<std::uint32_t>(text.size());
    hb_buffer_clear_contents(buffer_);
    // The whole line goes in as context, so letters join across a change of font.
    hb_buffer_add_utf8(buffer_, text.data(), static_cast<int>(text.size()), start, static_cast<int>(end - start));
    hb_buffer_set_direction(buffer_, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer_);
    hb_shape(face->hb, buffer_, nullptr, 0);
    unsigned int count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer_, &count);
    for (unsigned int i = 0; i < count; ++i) {
      const std::uint32_t cluster = info[i].cluster;
      const auto at = std::lower_bound(points.begin(), points.end(), cluster,
                                       [](const Decoded& d, std::uint32_t offset) { return d.at < offset; });
      const char32_t c = at != points.end() ? at->c : U' ';
      if (IsControl(c)) continue;
      ShapedGlyph g;
      g.face = item.face;
      g.glyph = info[i].codepoint;
      g.cluster = cluster;
      g.advance = static_cast<float>(pos[i].x_advance) * scale;
      g.dx = static_cast<float>(pos[i].x_offset) * scale;
      g.dy = static_cast<float>(pos[i].y_offset) * scale;
      g.gap = IsGap(c);
      if (g.glyph == 0 && !IsIgnorable(c)) ++out.missing;
      out.width += g.advance;
      out.glyphs.push_back(g);
    }
  }

  hb_buffer_t* buffer_;
  ShapeCache cache_;
  std::uint64_t generation_ = 0;
};

Shaper& TheShaper() {
  static Shaper shaper;
  return shaper;
}

}  // namespace

const ShapedText& Shape(std::string_view text, bool bold, bool italic) { return TheShaper().Get(text, bold, italic); }

bool IsRightToLeft(std::string_view text) {
  const std::vector<Decoded> points = Decode(text);
  bool rtl = false;
  (void)Reorder(points, rtl);
  return rtl;
}

std::string LanguageForScript(int icuScript, bool hasKana) {
  const std::string culture = Culture::Current().language();
  switch (static_cast<UScriptCode>(icuScript)) {
    case USCRIPT_ARABIC:
      return culture == "fa" || culture == "ur" ? culture : "ar";
    case USCRIPT_HEBREW:
      return "he";
    case USCRIPT_DEVANAGARI:
      return culture == "mr" || culture == "ne" ? culture : "hi";
    case USCRIPT_THAI:
      return "th";
    case USCRIPT_HANGUL:
      return "ko";
    case USCRIPT_HIRAGANA:
    case USCRIPT_KATAKANA:
      return "ja";
    case USCRIPT_HAN:
      if (hasKana) return "ja";
      if (culture == "ja" || culture == "ko" || culture == "zh") return culture;
      return "zh";
    default:
      return culture;
  }
}

}  // namespace engine::render
