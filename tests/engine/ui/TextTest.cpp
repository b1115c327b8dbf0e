#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Text.h"

using namespace engine;

namespace {

struct RichCase {
  const char* input;
  const char* shown;
  int runs;
};

TEST(RichTextTest, TagsBecomeRunsAndUnknownOrBrokenTagsAreDropped) {
  const RichCase cases[] = {
      {"plain", "plain", 1},
      {"a <b>bold</b> word", "a bold word", 3},
      {"<color=#ff0000>red</color> and <color=blue>blue</color>", "red and blue", 3},
      {"<size=30>big</size>", "big", 1},
      {"<blink>x</blink>", "x", 1},
      {"stray </b>close", "stray close", 1},
      {"<color=nonsense>kept plain</color>", "kept plain", 1},
      {"2 < 3 and 5 > 4", "2 < 3 and 5 > 4", 1},
      {"unclosed <b", "unclosed <b", 1},
  };
  TextRun base;
  base.color = Color::black();
  for (const RichCase& c : cases) {
    SCOPED_TRACE(c.input);
    const auto runs = ParseRichText(c.input, base);
    EXPECT_EQ(StripRichTags(c.input), c.shown);
    EXPECT_EQ(static_cast<int>(runs.size()), c.runs);
  }
  const auto runs = ParseRichText("a <b><color=#00ff0080>x</color></b> <size=30>y</size>", base);
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_TRUE(runs[1].bold);
  EXPECT_EQ(runs[1].color, (Color{0, 1, 0, 128.0f / 255.0f}));
  EXPECT_EQ(runs[2].color, Color::black());
  EXPECT_FLOAT_EQ(runs[3].size, 30);
}

TEST(TextLayoutTest, WrapsAtSpacesBreaksLongWordsAndAligns) {
  // The default measurer: 10 units per character at size 20, lines of 25.
  TextRun run;
  run.size = 20;
  run.text = "one two three";
  TextLayout wrapped = LayOutText({run}, 75, 100, TextAnchor::UpperLeft, true);
  ASSERT_EQ(wrapped.pieces.size(), 2u);
  EXPECT_EQ(wrapped.pieces[0].run.text, "one two");
  EXPECT_EQ(wrapped.pieces[1].run.text, "three");
  EXPECT_FLOAT_EQ(wrapped.pieces[1].y, 25);
  EXPECT_FLOAT_EQ(wrapped.height, 50);

  run.text = "abcdefgh";
  TextLayout broken = LayOutText({run}, 30, 0, TextAnchor::UpperLeft, true);
  ASSERT_EQ(broken.pieces.size(), 3u);
  EXPECT_EQ(broken.pieces[2].run.text, "gh");

  run.text = "ab\n\ncd";
  TextLayout centred = LayOutText({run}, 100, 100, TextAnchor::MiddleCenter, false);
  EXPECT_FLOAT_EQ(centred.height, 75);  // the empty line keeps its height
  ASSERT_EQ(centred.pieces.size(), 2u);
  EXPECT_FLOAT_EQ(centred.pieces[0].x, 40);
  EXPECT_FLOAT_EQ(centred.pieces[0].y, 12.5f);
  EXPECT_FLOAT_EQ(centred.pieces[1].y, 62.5f);
}

TEST(TextLayoutTest, InstalledMeasurerIsUsedAndResetRestoresTheEstimate) {
  SetTextMeasurer([](std::string_view text, float, bool, bool) {
    return TextMetrics{static_cast<float>(text.size()) * 3.0f, 7.0f};
  });
  EXPECT_FLOAT_EQ(MeasureText("abcd", 20).width, 12);
  SetTextMeasurer(nullptr);
  EXPECT_FLOAT_EQ(MeasureText("äbcd", 20).width, 40);  // four characters, not five bytes
}

TEST(TextLabelTest, LegacyTextShowsTagsUnlessRichTextIsSet) {
  Text legacy;
  legacy.text = "<b>x</b>";
  EXPECT_EQ(legacy.shownText(), "<b>x</b>");
  TextLabel rich;
  rich.text = "<b>x</b>";
  EXPECT_EQ(rich.shownText(), "x");
  ASSERT_EQ(rich.Runs().size(), 1u);
  EXPECT_TRUE(rich.Runs()[0].bold);
}

}  // namespace
