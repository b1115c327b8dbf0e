// Text in scripts other than Latin, Greek and Cyrillic, through the real fonts: shaping joins
// Arabic letters, BiDi puts a Hebrew line with a number in reading order, and fields move their
// caret through right-to-left text as the screen shows it.

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "TestScene.h"
#include "engine/core/EventSystem.h"
#include "engine/render/FontSet.h"
#include "engine/render/Fonts.h"
#include "engine/render/Run.h"
#include "engine/render/Surface.h"
#include "engine/text/CodePoints.h"
#include "engine/ui/Builders.h"
#include "engine/ui/InputField.h"
#include "tests/support/engine/core/Harness.h"

using namespace engine;

namespace {

// The glyph indices of a run, left to right.
std::vector<std::uint32_t> Glyphs(const std::string& text) {
  std::vector<std::uint32_t> out;
  for (const render::ShapedGlyph& g : render::Fonts::Shape(text, false, false).glyphs) out.push_back(g.glyph);
  return out;
}

// The byte offsets the glyphs come from, left to right.
std::vector<std::uint32_t> Clusters(const std::string& text) {
  std::vector<std::uint32_t> out;
  for (const render::ShapedGlyph& g : render::Fonts::Shape(text, false, false).glyphs) out.push_back(g.cluster);
  return out;
}

TEST(ScriptsTest, ArabicLettersTakeTheirJoinedFormsInAWord) {
  ASSERT_TRUE(render::EnsureContext());
  // كتب: kaf, teh, beh, each of which joins on both sides.
  const std::vector<std::string> letters = {"\xD9\x83", "\xD8\xAA", "\xD8\xA8"};
  const std::string word = letters[0] + letters[1] + letters[2];
  const std::vector<std::uint32_t> joined = Glyphs(word);
  ASSERT_EQ(joined.size(), letters.size());
  EXPECT_EQ(render::Fonts::Shape(word, false, false).missing, 0);
  // Drawn right to left: the first letter is the rightmost glyph.
  EXPECT_EQ(Clusters(word), (std::vector<std::uint32_t>{4, 2, 0}));
  for (std::size_t i = 0; i < letters.size(); ++i) {
    const std::vector<std::uint32_t> isolated = Glyphs(letters[i]);
    ASSERT_EQ(isolated.size(), 1u);
    EXPECT_NE(isolated.front(), 0u) << "letter " << i << " has a glyph of its own";
    EXPECT_NE(joined[letters.size() - 1 - i], isolated.front()) << "letter " << i << " is drawn in its isolated form";
  }
}

TEST(ScriptsTest, AHebrewLineWithANumberReadsInOrder) {
  ASSERT_TRUE(render::EnsureContext());
  struct Case {
    const char* name;
    std::string text;
    bool rightToLeft;
    std::vector<std::string> leftToRight;  // pieces of the text in the order they are drawn
  };
  const std::string shalom = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";  // שלום
  const std::string shin = "\xD7\xA9", lamed = "\xD7\x9C", vav = "\xD7\x95", mem = "\xD7\x9D";
  const std::vector<Case> cases = {
      // A right-to-left paragraph: the number stays left to right, at the line's left end.
      {"hebrew then number", shalom + " 42", true, {"4", "2", " ", mem, vav, lamed, shin}},
      {"number then hebrew", "42 " + shalom, true, {mem, vav, lamed, shin, " ", "4", "2"}},
      // A left-to-right paragraph keeps the Hebrew word whole, reversed inside.
      {"latin around hebrew", "a " + shalom + " b", false, {"a", " ", mem, vav, lamed, shin, " ", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const render::ShapedText& shaped = render::Fonts::Shape(c.text, false, false);
    EXPECT_EQ(shaped.rightToLeft, c.rightToLeft);
    EXPECT_EQ(shaped.missing, 0);
    std::vector<std::string> drawn;
    for (const render::ShapedGlyph& g : shaped.glyphs) {
      std::size_t end = g.cluster + 1;
      while (end < c.text.size() && (static_cast<unsigned char>(c.text[end]) & 0xC0) == 0x80) ++end;
      drawn.push_back(c.text.substr(g.cluster, end - g.cluster));
    }
    EXPECT_EQ(drawn, c.leftToRight);
  }
}

TEST(ScriptsTest, ARightToLeftLabelStartsAtTheRightOfItsBox) {
  ASSERT_TRUE(render::EnsureContext());
  TextRun run;
  run.size = 20;
  run.text = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 42";
  const TextLayout hebrew = LayOutText({run}, 300, 40, TextAnchor::MiddleLeft, false);
  ASSERT_EQ(hebrew.pieces.size(), 1u);
  EXPECT_NEAR(hebrew.pieces[0].x + hebrew.pieces[0].width, 300.0f, 0.01f);
  run.text = "shalom 42";
  const TextLayout latin = LayOutText({run}, 300, 40, TextAnchor::MiddleLeft, false);
  ASSERT_EQ(latin.pieces.size(), 1u);
  EXPECT_NEAR(latin.pieces[0].x, 0.0f, 0.01f);
}

TEST(ScriptsTest, TheCaretMovesThroughRightToLeftTextAsTheScreenShowsIt) {
  ASSERT_TRUE(render::EnsureContext());
  testkit::Harness h;
  Screen::SetSize(rendertest::kWidth, rendertest::kHeight);
  TextInputField* field = nullptr;
  {
    BuildScope scope;
    GameObject* root = ui::MakeCanvas("Canvas", {rendertest::kWidth, rendertest::kHeight})->gameObject();
    field = ui::MakeInputField(root, "Field", "");
    ui::Rect(field->gameObject())->Place({0, 0}, {20, 100}, {400, 44});
  }
  h.Step();
  field->SetText("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D");  // שלום: four letters
  EventSystem::current().SetSelectedGameObject(field->gameObject());
  h.Step();
  ASSERT_TRUE(field->isFocused());
  field->SetCaretPosition(0);
  h.Step();
  // Before the first letter, the caret is at the word's right end; each Left goes one letter on
  // through the text and one letter left on the screen.
  float lastX = field->caretRect().x;
  for (int step = 1; step <= 4; ++step) {
    h.Press(KeyCode::LeftArrow);
    EXPECT_EQ(field->caretPosition(), step);
    const float x = field->caretRect().x;
    EXPECT_LT(x, lastX - 4.0f) << "step " << step;
    lastX = x;
  }
  h.Press(KeyCode::RightArrow);
  EXPECT_EQ(field->caretPosition(), 3);
}

TEST(ScriptsTest, TheCaretStepsOverAWholeLetter) {
  ASSERT_TRUE(render::EnsureContext());
  testkit::Harness h;
  TextInputField* field = nullptr;
  {
    BuildScope scope;
    GameObject* root = ui::MakeCanvas("Canvas", {rendertest::kWidth, rendertest::kHeight})->gameObject();
    field = ui::MakeInputField(root, "Field", "");
    ui::Rect(field->gameObject())->Place({0, 0}, {20, 100}, {400, 44});
  }
  h.Step();
  // क्ष (three code points), then e and a combining accent (two), then x.
  field->SetText(
      "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7"
      "e\xCC\x81x");
  EventSystem::current().SetSelectedGameObject(field->gameObject());
  h.Step();
  field->SetCaretPosition(0);
  std::vector<int> stops;
  for (int i = 0; i < 3; ++i) {
    h.Press(KeyCode::RightArrow);
    stops.push_back(field->caretPosition());
  }
  EXPECT_EQ(stops, (std::vector<int>{3, 5, 6}));
  // Delete takes the whole letter after the caret.
  field->SetCaretPosition(3);
  h.Press(KeyCode::Delete);
  EXPECT_EQ(field->text(), "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7x");
}

// The installed font files that name themselves in the language (a localised family name with
// that primary subtag) and have every character of the text, as fontconfig lists them.
std::set<std::string> FontFilesNamedIn(const std::string& primary, const std::string& text) {
  std::set<std::string> files;
  FcInit();
  FcPattern* any = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_FAMILYLANG, FC_CHARSET, nullptr);
  FcFontSet* listed = FcFontList(nullptr, any, objects);
  for (int i = 0; listed && i < listed->nfont; ++i) {
    FcPattern* font = listed->fonts[i];
    FcChar8* file = nullptr;
    FcCharSet* charset = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
        FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch)
      continue;
    bool covers = true;
    for (const char32_t c : intl::CodePoints(text)) covers = covers && FcCharSetHasChar(charset, c);
    bool named = false;
    FcChar8* lang = nullptr;
    for (int k = 0; FcPatternGetString(font, FC_FAMILYLANG, k, &lang) == FcResultMatch; ++k) {
      const std::string tag = reinterpret_cast<const char*>(lang);
      named = named || tag.substr(0, tag.find('-')) == primary;
    }
    if (covers && named) files.insert(reinterpret_cast<const char*>(file));
  }
  if (listed) FcFontSetDestroy(listed);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(any);
  return files;
}

// The files of the faces a run is drawn from.
std::set<std::string> FilesDrawing(const std::string& text) {
  std::set<std::string> files;
  for (const render::ShapedGlyph& g : render::Fonts::Shape(text, false, false).glyphs) {
    if (const render::FontFace* face = render::FontSet::Get().Face(g.face)) files.insert(face->path);
  }
  return files;
}

struct NoPreferenceAfter {
  ~NoPreferenceAfter() { render::FontSet::Get().SetPreferredLanguage(""); }
};

TEST(ScriptsTest, HanCharactersComeFromAFontOfThePacksLanguage) {
  ASSERT_TRUE(render::EnsureContext());
  const NoPreferenceAfter reset;
  const std::string han = "\u5B66\u6821\u6F22\u5B57";  // Han only: no kana tells Japanese apart
  const std::set<std::string> japanese = FontFilesNamedIn("ja", han);
  const std::set<std::string> chinese = FontFilesNamedIn("zh", han);
  if (japanese.empty() || chinese.empty())
    GTEST_SKIP() << "needs an installed Japanese and Chinese font with these characters (fonts-vlgothic, "
                    "fonts-wqy-zenhei)";
  const std::string arabic = "\u0643\u062A\u0628";
  const std::set<std::string> arabicAlone = FilesDrawing(arabic);
  struct Case {
    const char* language;
    const std::set<std::string>& files;
  };
  std::vector<std::set<std::string>> drawn;
  for (const Case& c : {Case{"ja", japanese}, Case{"zh-CN", chinese}, Case{"zh_TW", chinese}}) {
    SCOPED_TRACE(c.language);
    render::FontSet::Get().SetPreferredLanguage(c.language);
    EXPECT_EQ(render::Fonts::Shape(han, false, false).missing, 0);
    const std::set<std::string> files = FilesDrawing(han);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(c.files.contains(*files.begin())) << *files.begin();
    drawn.push_back(files);
    // A script the language does not share keeps its own fonts.
    EXPECT_EQ(FilesDrawing(arabic), arabicAlone);
  }
  EXPECT_NE(drawn[0], drawn[1]) << "a Japanese and a Chinese pack draw the same Han from different fonts";
}

}  // namespace
