#pragma once
// The font files text is drawn with: the project's own DejaVu Sans in four faces (regular, bold,
// oblique, bold oblique), first for Latin, Greek and Cyrillic, and the fonts installed on the
// system, found through fontconfig, for every other script.
//
// Faces are numbered: 0 to 3 are DejaVu's faces (a missing face borrows the nearest present one),
// the others are added as fallback chains first name them. A face's FreeType and HarfBuzz objects
// are opened on first use and live as long as the set. Fontconfig is started only when a text
// needs a glyph DejaVu lacks, so a Latin-only run pays nothing for it. Main thread only.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;
typedef struct hb_font_t hb_font_t;
typedef struct _FcCharSet FcCharSet;

namespace engine::render {

struct FontFace {
  std::string path;
  int index = 0;  // of the face in a collection file
  FT_Face ft = nullptr;
  hb_font_t* hb = nullptr;  // scaled to the face's units per em: advances are in font units
  int unitsPerEm = 0;
  long charSize = -1;            // the FreeType character size set last (26.6 pixels)
  FcCharSet* charset = nullptr;  // fontconfig's coverage; null for DejaVu's faces (FreeType asks)
  bool opened = false;
  bool failed = false;
};

class FontSet {
 public:
  static FontSet& Get();
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  // Opens DejaVu's regular face from the folder (once; later calls return the first answer).
  // False (logged) when it cannot be read.
  [[nodiscard]] bool Open(const std::string& dejaVuFolder);
  bool ok() const { return ok_; }

  // DejaVu's face for the style (a missing face falls back: bold oblique to bold, all to regular).
  int Primary(bool bold, bool italic);
  // The face, opened; null when its file cannot be read.
  FontFace* Face(int id);
  std::size_t faceCount() const { return faces_.size(); }
  bool Covers(int id, char32_t c);

  // The installed fonts fontconfig ranks for the language and style, best first, each adding
  // coverage (scalable, non-colour fonts only); empty without fontconfig. When the preferred
  // language is written with some of the same characters as the language (Japanese and Chinese
  // share Han, Hindi and Marathi Devanagari), it ranks first, and the fonts that name themselves
  // in it come before the others: a Japanese pack's Han characters are drawn from a Japanese font.
  const std::vector<int>& Chain(const std::string& language, bool bold, bool italic);

  // The language of the content on screen (the open pack's, as a code such as "ja" or "zh-TW");
  // empty for none. A change gives later chains the new ranking and counts a generation.
  void SetPreferredLanguage(std::string_view language);
  const std::string& preferredLanguage() const { return preferred_; }
  // Counts the changes of the preferred language: faces chosen under an older generation (a
  // cache of shaped runs) are to be chosen again.
  std::uint64_t generation() const { return generation_; }

  // The ascent of DejaVu's regular face over its ascent plus descent, and its em over the same:
  // a run of size s has its baseline s * ascent() below its top and an em of s * emPerSize().
  float ascent() const { return ascent_; }
  float emPerSize() const { return emPerSize_; }

 private:
  FontSet() = default;
  ~FontSet();
  int AddFace(const std::string& path, int index, FcCharSet* charset);

  bool tried_ = false;
  bool ok_ = false;
  FT_Library library_ = nullptr;
  std::vector<std::unique_ptr<FontFace>> faces_;
  std::map<std::pair<std::string, int>, int> byFile_;
  // The preferred language that applies to a language: itself when they share characters, else "".
  const std::string& PreferenceFor(const std::string& language);

  // (preference that applies, language, bold, italic) -> chain
  std::map<std::tuple<std::string, std::string, bool, bool>, std::vector<int>> chains_;
  std::string preferred_;
  std::map<std::string, std::string> preferenceFor_;  // language -> PreferenceFor, for preferred_
  std::uint64_t generation_ = 0;
  bool fontconfigTried_ = false;
  bool fontconfigOk_ = false;
  float ascent_ = 0.8f;
  float emPerSize_ = 0.86f;
};

}  // namespace engine::render
