#pragma once
// Labels: the legacy Text and the rich TextLabel, and the text layout both share.
//
// Rich text (TextLabel, or Text with richText set) understands <b>, <i>, <color=#rrggbb[aa]>
// (also <color=name> for white, black, red, green, blue, yellow, grey), <size=n> and their closing
// tags; any other tag is removed from what is shown. Bold and colour are drawn; italic is drawn
// with the oblique face. Without rich text every character is shown as typed.
//
// Layout and drawing measure text through one TextMeasurer. The renderer installs one that
// measures with the real font; until then (headless runs, tests) a fixed-advance estimate is used,
// so layout never depends on whether anything is drawn.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Color.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

// One stretch of text with one look.
struct TextRun {
  std::string text;
  Color color = Color::white();
  bool bold = false;
  bool italic = false;
  float size = 18.0f;
};

// Splits rich text into runs, starting from the given look. Unknown and broken tags are dropped;
// a closing tag without its opening tag is ignored.
std::vector<TextRun> ParseRichText(std::string_view text, const TextRun& base);
// The text with every rich tag removed.
std::string StripRichTags(std::string_view text);

struct TextMetrics {
  float width = 0;
  float height = 0;
};

// Measures one run on one line (no wrapping): the width of its text and the line height.
using TextMeasurer = std::function<TextMetrics(std::string_view text, float size, bool bold, bool italic)>;
void SetTextMeasurer(TextMeasurer measurer);
TextMetrics MeasureText(std::string_view text, float size, bool bold = false, bool italic = false);
// Where a caret before the byte offset of a one-line text stands, from the line's left end (the
// renderer's follows the shaped, reordered run; until then the width of the text before it).
using CaretLocator =
    std::function<float(std::string_view line, std::size_t offset, float size, bool bold, bool italic)>;
void SetCaretLocator(CaretLocator locator);
float LocateCaret(std::string_view line, std::size_t offset, float size, bool bold = false, bool italic = false);

// A positioned piece of a laid-out text, in canvas units relative to the top-left corner of the
// text's rectangle.
struct PlacedRun {
  TextRun run;
  float x = 0, y = 0;
  float width = 0, height = 0;
};
struct TextLayout {
  std::vector<PlacedRun> pieces;
  float width = 0;   // of the widest line
  float height = 0;  // of all lines
};
// Lays runs out inside a box of the given size: line breaks at '\n', word wrapping at spaces when
// wrap is set (a word longer than the box is broken between characters), aligned in the box.
// Text that does not fit is kept (drawing clips it to the box). A right-to-left line, and every
// line of a mirrored interface, swaps its horizontal alignment (left reads as right).
TextLayout LayOutText(const std::vector<TextRun>& runs, float width, float height, TextAnchor alignment, bool wrap,
                      bool mirrored = false);
// The horizontal fraction (0 left .. 1 right) at which a line of the given direction stands in its
// box, for a label aligned at alignment, in a mirrored interface or not.
float LineAlignX(TextAnchor alignment, bool rightToLeftLine, bool mirrored);

class TextBase : public Graphic {
 public:
  std::string text;
  float fontSize = 18.0f;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;
  bool richText = false;
  // A text too long for its rectangle (too wide on one line, or too many wrapped lines) is cut
  // where it still fits with an ellipsis ("…") after it, instead of being clipped mid-letter.
  bool ellipsis = true;

  // The runs to draw (tags applied when richText is set). Each run carries the colour it is drawn
  // with: the label's colour or the tag's, times the state tint, with widgetAlpha applied; the
  // renderer multiplies in only the canvas-group alpha.
  std::vector<TextRun> Runs() const;
  // The text as shown, without tags.
  std::string shownText() const;
  // Laid out in the object's current rectangle (cut with the ellipsis when it overflows; that costs
  // about log2(characters) more layouts, only for a text that overflows).
  TextLayout Layout() const;
  // The size the whole text wants on one line per paragraph; its height when wrapped at width
  // (no wrapping when width <= 0).
  float preferredWidth() const;
  float preferredHeight(float width) const;
};

// The legacy label: every character shown as typed unless richText is set.
class Text : public TextBase {};

// The rich label: tags are applied.
class TextLabel : public TextBase {
 public:
  TextLabel() { richText = true; }
};

}  // namespace engine
