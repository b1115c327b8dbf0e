/*
 * Turns label text into positioned pieces. Tagged text is split into runs of one look, the runs
 * are cut into word, space and break tokens, and the tokens fill lines that are then aligned in
 * the box. TextBase sends its own fields down that path and, when the result overflows, lays out
 * shortened copies of its runs until it finds the longest that fits. Widths and heights come from
 * MeasureText, which forwards to one replaceable function shared by the whole process, so
 * installing another measurer affects later layouts but not those already returned.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

#include "engine/text/Letters.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiInternal.h"

namespace engine {
namespace {

using ui_detail::NextBoundary;

// ---- rich text ----

struct Tag {
  bool closing = false;
  std::string name;   // lower case
  std::string value;  // after '=', as written
};

// Reads "<name>", "</name>" or "<name=value>" at text[i] ('<'); end is the offset after '>'.
// Anything else is not a tag and is shown as typed.
bool ReadTag(std::string_view text, std::size_t i, Tag& tag, std::size_t& end) {
  const std::size_t close = text.find('>', i + 1);
  if (close == std::string_view::npos) return false;
  std::string_view body = text.substr(i + 1, close - i - 1);
  // In "a < b <i>x</i>" the first '<' finds the '>' of "<i>". The '<' in between rejects it, so it
  // is shown as typed and the real tag is still read later.
  if (body.find('<') != std::string_view::npos) return false;
  // From here on tag may be half filled when false is returned, so callers may use it only after
  // true.
  tag = {};
  if (!body.empty() && body.front() == '/') {
    tag.closing = true;
    body.remove_prefix(1);
  }
  const std::size_t eq = body.find('=');
  const std::string_view name = body.substr(0, eq);
  // "<>" and "<3" fail here and stay text. The cast matters: a negative char passed to isalpha is
  // undefined behaviour.
  if (name.empty() || !std::isalpha(static_cast<unsigned char>(name.front()))) return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  }
  for (char c : name) tag.name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (eq != std::string_view::npos) {
    std::string_view v = body.substr(eq + 1);
    // Quotes go only as a matching pair. The size test keeps a value of one lone quote from
    // counting as both ends.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
      v = v.substr(1, v.size() - 2);
    tag.value = std::string(v);
  }
  end = close + 1;
  return true;
}

// Ignores case. An unknown name gives nullopt, and ParseRichText then leaves its colour stack
// unchanged.
std::optional<Color> NamedColor(const std::string& value) {
  std::string v;
  for (char c : value) v.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (v == "white") return Color::white();
  if (v == "black") return Color::black();
  if (v == "red") return Color{1, 0, 0, 1};
  if (v == "green") return Color{0, 0.5f, 0, 1};
  if (v == "blue") return Color{0, 0, 1, 1};
  if (v == "yellow") return Color{1, 0.92f, 0.016f, 1};
  if (v == "grey" || v == "gray") return Color{0.5f, 0.5f, 0.5f, 1};
  if (!v.empty() && v.front() == '#') return Color::FromHex(v);
  return std::nullopt;
}

// "24" and "24px" both give 24. "24 px" gives nothing because the rest is " px", and so does "
// 24", since from_chars does not skip leading blanks.
std::optional<float> ParseSize(const std::string& value) {
  float f = 0;
  const char* first = value.data();
  const char* last = value.data() + value.size();
  auto [ptr, ec] = std::from_chars(first, last, f);
  if (ec != std::errc() || ptr == first) return std::nullopt;
  const std::string_view rest(ptr, static_cast<std::size_t>(last - ptr));
  if (!rest.empty() && rest != "px") return std::nullopt;
  // from_chars also accepts "inf" and "nan", which would spoil every width computed from them.
  if (!std::isfinite(f) || f <= 0) return std::nullopt;
  return f;
}

// ---- measuring ----

TextMetrics EstimateText(std::string_view text, float size, bool bold, bool) {
  // At size 20, "abc" is 3 * 10 = 30 wide and 25 high, or 33 wide in bold. Empty text still has
  // the full height, which blank lines rely on.
  const float advance = size * (bold ? 0.55f : 0.5f);
  return {advance * static_cast<float>(ui_detail::CodePointCount(text)), size * 1.25f};
}

// A static inside the function is built on first use, so a measurer can be set even while other
// globals are still being initialised.
TextMeasurer& Measurer() {
  static TextMeasurer measurer = EstimateText;
  return measurer;
}

// Goes through MeasureText, so the caret follows an installed measurer even when no locator is
// installed. An offset past the end gives the full width.
float EstimateCaret(std::string_view line, std::size_t offset, float size, bool bold, bool italic) {
  return MeasureText(line.substr(0, std::min(offset, line.size())), size, bold, italic).width;
}

CaretLocator& Locator() {
  static CaretLocator locator = EstimateCaret;
  return locator;
}

// ---- layout ----

enum class Kind { Word, Space, Break };
// The text is a view into the run's own string, so the runs must outlive the tokens and stay
// unchanged.
struct Token {
  std::size_t run;
  std::string_view text;
  Kind kind;
};

// A token never crosses a run. If "ab" is bold and "cd" after it is plain, they become two Word
// tokens in a row, which LayOutText joins into one word again. Only blanks and tabs separate
// words, so a no-break space stays inside its word.
std::vector<Token> Tokenize(const std::vector<TextRun>& runs) {
  std::vector<Token> out;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const std::string_view s = runs[r].text;
    std::size_t i = 0;
    while (i < s.size()) {
      if (s[i] == '\n') {
        // Each '\n' gets its own token, so several in a row produce that many line ends.
        out.push_back({r, s.substr(i, 1), Kind::Break});
        ++i;
        continue;
      }
      const bool space = s[i] == ' ' || s[i] == '\t';
      std::size_t j = i;
      while (j < s.size() && s[j] != '\n' && ((s[j] == ' ' || s[j] == '\t') == space)) j = NextBoundary(s, j);
      out.push_back({r, s.substr(i, j - i), space ? Kind::Space : Kind::Word});
      i = j;
    }
  }
  return out;
}

// Piece positions count from the line's own left end until LayOutText moves them into the box.
struct Line {
  std::vector<PlacedRun> pieces;
  // Parallel to pieces: the run index each piece came from. Both must grow and shrink together.
  std::vector<std::size_t> runOf;
  float width = 0;
  float height = 0;
};

// Collects placed text line by line. lines_ always holds at least one line until Finish, and its
// last one is the line being filled. Whether something fits is for the caller to decide before
// Place.
class LineBuilder {
 public:
  // A width of zero or less turns wrapping off, which would otherwise break after every character.
  LineBuilder(const std::vector<TextRun>& runs, float width, bool wrap)
      : runs_(runs), width_(width), wrap_(wrap && width > 0) {
    lines_.emplace_back();
  }

  float x() const { return lines_.back().width; }
  bool wraps() const { return wrap_; }
  float width() const { return width_; }
  // True only after a wrap, so blanks that open the text or follow a '\n' are kept as indentation.
  bool atWrappedLineStart() const { return wrappedStart_ && lines_.back().pieces.empty(); }

  void Place(std::size_t run, std::string_view text, TextMetrics m) {
    Line& line = lines_.back();
    // Neighbouring tokens of one run grow a single piece, so a line gets one piece per run instead
    // of one per word. Its width is the sum of the token widths and is not measured again.
    if (!line.pieces.empty() && line.runOf.back() == run) {
      PlacedRun& last = line.pieces.back();
      last.run.text.append(text);
      last.width += m.width;
      last.height = std::max(last.height, m.height);
    } else {
      PlacedRun p;
      p.run = runs_[run];
      p.run.text = std::string(text);
      // The piece starts where the line ended so far, so this must be read before the line's width
      // grows below.
      p.x = line.width;
      p.width = m.width;
      p.height = m.height;
      line.pieces.push_back(std::move(p));
      line.runOf.push_back(run);
    }
    line.width += m.width;
    line.height = std::max(line.height, m.height);
  }

  // Ends the line; an explicit break keeps the height of an empty line.
  void NewLine(std::size_t run, bool wrapped) {
    Line& line = lines_.back();
    // Done only for wraps, so that a right-aligned or centred line is not pushed aside by a blank
    // nobody sees. Blanks before a '\n' still count.
    if (wrapped) TrimTrailingSpace(line);
    if (line.height <= 0) line.height = Metrics(run, "").height;
    // Adding a line can move the whole vector, so the reference above must not be used after this.
    lines_.emplace_back();
    wrappedStart_ = wrapped;
  }

  TextMetrics Metrics(std::size_t run, std::string_view text) const {
    const TextRun& r = runs_[run];
    return MeasureText(text, r.size, r.bold, r.italic);
  }

  // Moves the lines out, so the builder cannot be used afterwards.
  std::vector<Line> Finish() {
    // At size 20 with the estimate, "a\n" is 25 + 25 = 50 high. A single line without pieces keeps
    // height zero.
    if (lines_.size() > 1 && lines_.back().pieces.empty()) {
      // A text ending in '\n' has an empty last line of the previous line's height.
      lines_.back().height = lines_[lines_.size() - 2].height;
    }
    return std::move(lines_);
  }

 private:
  // Works backwards across pieces, since the trailing blanks may belong to several runs. The
  // line's height is left as it was.
  static void TrimTrailingSpace(Line& line) {
    while (!line.pieces.empty()) {
      PlacedRun& last = line.pieces.back();
      std::string& t = last.run.text;
      std::size_t keep = t.size();
      while (keep > 0 && (t[keep - 1] == ' ' || t[keep - 1] == '\t')) --keep;
      if (keep == t.size()) return;
      // Measured before the resize below, because the view points into the text being cut.
      const float cut =
          MeasureText(std::string_view(t).substr(keep), last.run.size, last.run.bold, last.run.italic).width;
      t.resize(keep);
      // The blanks are measured here as one string but may have been placed as separate tokens, so
      // the sums can differ slightly. The clamp keeps a width from going negative.
      last.width = std::max(0.0f, last.width - cut);
      line.width = std::max(0.0f, line.width - cut);
      if (!t.empty()) return;
      line.pieces.pop_back();
      line.runOf.pop_back();
    }
  }

  // Held by reference: the runs must live as long as the builder.
  const std::vector<TextRun>& runs_;
  float width_;
  bool wrap_;
  bool wrappedStart_ = false;
  std::vector<Line> lines_;
};

}  // namespace

// ---- rich text ----

std::vector<TextRun> ParseRichText(std::string_view text, const TextRun& base) {
  std::vector<TextRun> runs;
  // Stacks, so a closing tag brings back the look around it: in
  // "<color=red>a<color=blue>b</color>c</color>", c is red again.
  std::vector<Color> colors;
  std::vector<float> sizes;
  // Depth counters instead of flags: in "<b><b>x</b>y</b>", y is still bold. Being separate, they
  // also allow overlapping tags such as "<b><i>x</b>y</i>".
  int bold = 0, italic = 0;
  std::string pending;
  auto look = [&] {
    TextRun r = base;
    r.text.clear();
    if (!colors.empty()) r.color = colors.back();
    if (!sizes.empty()) r.size = sizes.back();
    // A base look that is already bold or italic cannot be switched off by tags.
    r.bold = base.bold || bold > 0;
    r.italic = base.italic || italic > 0;
    return r;
  };
  auto flush = [&] {
    if (pending.empty()) return;
    TextRun r = look();
    // Equal neighbours are joined, so "a<foo>b" yields one run "ab" and a dropped tag leaves no
    // seam.
    if (!runs.empty() && runs.back().color == r.color && runs.back().bold == r.bold && runs.back().italic == r.italic &&
        runs.back().size == r.size) {
      runs.back().text += pending;
    } else {
      r.text = std::move(pending);
      runs.push_back(std::move(r));
    }
    // A moved-from string has no specified content, so it is emptied explicitly.
    pending.clear();
  };
  std::size_t i = 0;
  while (i < text.size()) {
    Tag tag;
    std::size_t end = 0;
    if (text[i] != '<' || !ReadTag(text, i, tag, end)) {
      // Only this one character is consumed, so a '<' that opens no tag does not hide a real tag
      // after it.
      pending.push_back(text[i]);
      ++i;
      continue;
    }
    i = end;
    // The text so far must be stored before the tag changes the state, because look() reads the
    // state at the moment it is called.
    flush();
    if (tag.name == "b") {
      if (!tag.closing)
        ++bold;
      else if (bold > 0)
        --bold;
    } else if (tag.name == "i") {
      if (!tag.closing)
        ++italic;
      else if (italic > 0)
        --italic;
    } else if (tag.name == "color") {
      if (tag.closing) {
        if (!colors.empty()) colors.pop_back();
      } else if (auto c = NamedColor(tag.value)) {
        colors.push_back(*c);
      }
    } else if (tag.name == "size") {
      if (tag.closing) {
        if (!sizes.empty()) sizes.pop_back();
      } else if (auto s = ParseSize(tag.value)) {
        sizes.push_back(*s);
      }
    }
    // Any other tag is dropped.
  }
  flush();
  return runs;
}

// Uses the same parser as drawing, so both agree on what counts as a tag.
std::string StripRichTags(std::string_view text) {
  std::string out;
  for (const TextRun& r : ParseRichText(text, TextRun{})) out += r.text;
  return out;
}

// ---- measuring ----

void SetTextMeasurer(TextMeasurer measurer) {
  // An empty function brings the estimate back, so the stored measurer can always be called.
  Measurer() = measurer ? std::move(measurer) : TextMeasurer(EstimateText);
}

TextMetrics MeasureText(std::string_view text, float size, bool bold, bool italic) {
  return Measurer()(text, size, bold, italic);
}

void SetCaretLocator(CaretLocator locator) { Locator() = locator ? std::move(locator) : CaretLocator(EstimateCaret); }

float LocateCaret(std::string_view line, std::size_t offset, float size, bool bold, bool italic) {
  return Locator()(line, offset, size, bold, italic);
}

// ---- layout ----

float LineAlignX(TextAnchor alignment, bool rightToLeftLine, bool mirrored) {
  const float ax = ui_detail::AlignX(alignment);
  // Either condition flips the side, and both together still flip it just once: 0 becomes 1, and
  // 0.5 stays centred.
  return rightToLeftLine || mirrored ? 1.0f - ax : ax;
}

// Fills lines greedily, then places them from the top down. With the estimate at size 20 and width
// 100, "hello world foo" puts "hello " at 60. "world" would reach 110, so it wraps and the first
// line is trimmed to 50. The second line reaches 50 + 10 + 30 = 90. The result is 90 wide and 50
// high.
TextLayout LayOutText(const std::vector<TextRun>& runs, float width, float height, TextAnchor alignment, bool wrap,
                      bool mirrored) {
  TextLayout out;
  if (runs.empty()) return out;
  const std::vector<Token> tokens = Tokenize(runs);
  LineBuilder lb(runs, width, wrap);
  std::size_t i = 0;
  while (i < tokens.size()) {
    const Token& t = tokens[i];
    if (t.kind == Kind::Break) {
      lb.NewLine(t.run, false);
      ++i;
      continue;
    }
    if (t.kind == Kind::Space) {
      const TextMetrics m = lb.Metrics(t.run, t.text);
      if (lb.atWrappedLineStart()) {
        ++i;
        continue;
      }
      // A blank that does not fit becomes the line break itself and is not placed. Further blanks
      // are then skipped by the test above.
      if (lb.wraps() && lb.x() > 0 && lb.x() + m.width > lb.width()) {
        lb.NewLine(t.run, true);
        ++i;
        continue;
      }
      lb.Place(t.run, t.text, m);
      ++i;
      continue;
    }
    // A word may span several runs: it wraps as a whole.
    std::size_t j = i;
    float wordWidth = 0;
    // Kept so that placing the word does not measure it a second time.
    std::vector<TextMetrics> metrics;
    while (j < tokens.size() && tokens[j].kind == Kind::Word) {
      metrics.push_back(lb.Metrics(tokens[j].run, tokens[j].text));
      wordWidth += metrics.back().width;
      ++j;
    }
    // The x() > 0 test keeps an over-long word on a line that is still empty, instead of leaving a
    // blank line above it.
    if (lb.wraps() && lb.x() > 0 && lb.x() + wordWidth > lb.width()) lb.NewLine(t.run, true);
    if (lb.wraps() && wordWidth > lb.width()) {
      // Longer than the box: broken between characters.
      for (std::size_t k = i; k < j; ++k) {
        const std::string_view s = tokens[k].text;
        for (std::size_t a = 0; a < s.size();) {
          const std::size_t b = NextBoundary(s, a);
          const TextMetrics m = lb.Metrics(tokens[k].run, s.substr(a, b - a));
          // The first character of a line is placed even if it is wider than the box, so the loop
          // always advances. At 10 per character and width 25, "abcde" becomes "ab", "cd", "e".
          if (lb.x() > 0 && lb.x() + m.width > lb.width()) lb.NewLine(tokens[k].run, true);
          lb.Place(tokens[k].run, s.substr(a, b - a), m);
          a = b;
        }
      }
    } else {
      for (std::size_t k = i; k < j; ++k) lb.Place(tokens[k].run, tokens[k].text, metrics[k - i]);
    }
    i = j;
  }
  std::vector<Line> lines = lb.Finish();
  for (const Line& line : lines) {
    out.width = std::max(out.width, line.width);
    out.height += line.height;
  }
  const float ay = ui_detail::AlignY(alignment);
  // Negative when the lines are taller than the box and ay is above zero: the text then also
  // sticks out at the top.
  float y = (height - out.height) * ay;
  for (Line& line : lines) {
    // A right-to-left line starts at the right: its alignment mirrors (left reads as right) and
    // its pieces follow from right to left.
    bool rtl = false;
    // The byte test is a cheap filter that spares plain Latin lines the real check. Other scripts
    // pass it too, so IsRightToLeft decides, once, on the text of the whole line.
    for (const PlacedRun& p : line.pieces) {
      // Right-to-left letters all lie at U+0590 or above (a lead byte of 0xD6 or more).
      if (std::any_of(p.run.text.begin(), p.run.text.end(),
                      [](char c) { return static_cast<unsigned char>(c) >= 0xD6; })) {
        std::string shown;
        for (const PlacedRun& q : line.pieces) shown += q.run.text;
        rtl = intl::IsRightToLeft(shown);
        break;
      }
    }
    const float x0 = (width - line.width) * LineAlignX(alignment, rtl, mirrored);
    for (PlacedRun& p : line.pieces) {
      // Flips the piece within its line: widths 30 and 20 at 0 and 30 move to 20 and 0. This needs
      // the position relative to the line, so it comes before x0 is added.
      if (rtl) p.x = line.width - p.x - p.width;
      p.x += x0;
      p.y = y + (line.height - p.height);  // pieces share the line's baseline at its bottom
      out.pieces.push_back(std::move(p));
    }
    y += line.height;
  }
  return out;
}

// ---- TextBase ----

std::vector<TextRun> TextBase::Runs() const {
  TextRun base;
  base.color = color;
  base.size = fontSize;
  base.bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
  base.italic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic;
  std::vector<TextRun> runs;
  if (richText) {
    // No tint here: a colour tag replaces the base colour, so a tint in the base would be lost on
    // tagged text.
    runs = ParseRichText(text, base);
  } else if (!text.empty()) {
    base.text = text;
    runs.push_back(std::move(base));
  }
  // Runs carry the colour they are drawn with: the state tint and widget alpha apply to tagged
  // stretches too.
  const float alpha = std::clamp(widgetAlpha, 0.0f, 1.0f);
  for (TextRun& r : runs) {
    r.color = r.color * tint;
    r.color.a *= alpha;
  }
  return runs;
}

std::string TextBase::shownText() const { return richText ? StripRichTags(text) : text; }

namespace {

constexpr std::string_view kEllipsis = "\u2026";
// Half a unit of slack: a text that fits exactly is not cut for rounding.
constexpr float kFitSlack = 0.5f;

// Checks one direction only: wrapped lines are already broken to the width, so height decides, and
// without wrapping the width does. In a box of 100, a text of 100.4 fits and one of 100.6 does
// not.
bool Overflows(const TextLayout& layout, float width, float height, bool wrap) {
  return wrap ? layout.height > height + kFitSlack : layout.width > width + kFitSlack;
}

// The byte offsets of the code point starts of the runs' texts, in order, across the runs.
std::size_t CodePointTotal(const std::vector<TextRun>& runs) {
  std::size_t count = 0;
  for (const TextRun& r : runs) {
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte letter
    // counts once. CutRuns counts the same way, which the search in Layout needs.
    for (const char c : r.text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  }
  return count;
}

// The runs cut to their first `keep` code points (trailing blanks dropped), with the ellipsis.
std::vector<TextRun> CutRuns(const std::vector<TextRun>& runs, std::size_t keep) {
  std::vector<TextRun> out;
  std::size_t left = keep;
  for (const TextRun& r : runs) {
    if (left == 0) break;
    std::size_t end = 0;
    while (end < r.text.size()) {
      // The limit is tested only where a code point starts, so the remaining bytes of the last
      // kept one are still taken and no letter is split.
      if ((static_cast<unsigned char>(r.text[end]) & 0xC0) != 0x80) {
        if (left == 0) break;
        --left;
      }
      ++end;
    }
    TextRun cut = r;
    cut.text = r.text.substr(0, end);
    out.push_back(std::move(cut));
  }
  // Moves back across runs, so the ellipsis follows the last visible character and takes that
  // run's look.
  while (!out.empty()) {
    std::string& t = out.back().text;
    while (!t.empty() && (t.back() == ' ' || t.back() == '\n')) t.pop_back();
    if (!t.empty()) break;
    out.pop_back();
  }
  // Nothing was kept: the ellipsis stands alone in the look of the first run.
  if (out.empty()) {
    if (runs.empty()) return out;
    out.push_back(runs.front());
    out.back().text.clear();
  }
  out.back().text += kEllipsis;
  return out;
}

}  // namespace

TextLayout TextBase::Layout() const {
  const ScreenRect world = RectTransform::WorldRectOf(gameObject());
  const float s = ui_detail::ScaleOf(gameObject());
  // The rectangle includes the canvas scale while font sizes do not, so it is divided out before
  // layout.
  const float width = world.width / s, height = world.height / s;
  const std::vector<TextRun> runs = Runs();
  const bool mirrored = Canvas::MirroredAt(gameObject());
  TextLayout full = LayOutText(runs, width, height, alignment, wrap, mirrored);
  if (!ellipsis || width <= 0 || height <= 0 || !Overflows(full, width, height, wrap)) return full;
  // The longest start that fits with the ellipsis after it, by halving.
  std::size_t low = 0, high = CodePointTotal(runs);
  // Each round keeps the half that can still hold the answer, assuming that a shorter cut never
  // needs more room. middle is rounded up: with low 3 and high 4, rounding down would test 3 again
  // and never end.
  while (low < high) {
    const std::size_t middle = (low + high + 1) / 2;
    if (Overflows(LayOutText(CutRuns(runs, middle), width, height, alignment, wrap, mirrored), width, height, wrap)) {
      high = middle - 1;
    } else {
      low = middle;
    }
  }
  // low may be 0, which shows the ellipsis alone even where that does not fit either.
  return LayOutText(CutRuns(runs, low), width, height, alignment, wrap, mirrored);
}

// A line's width does not depend on the box or the alignment when nothing wraps, so zeros will do.
float TextBase::preferredWidth() const { return LayOutText(Runs(), 0, 0, TextAnchor::UpperLeft, false).width; }

float TextBase::preferredHeight(float width) const {
  return LayOutText(Runs(), width, 0, TextAnchor::UpperLeft, wrap && width > 0).height;
}

}  // namespace engine
