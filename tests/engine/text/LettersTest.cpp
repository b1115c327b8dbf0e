#include "engine/text/Letters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

TEST(Letters, SplitsIntoTheClustersReadersCallLetters) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> letters;
  };
  const std::vector<Case> cases = {
      {"plain", "sal", {"s", "a", "l"}},
      {"decomposed accent", "cafe\xCC\x81", {"c", "a", "f", "e\xCC\x81"}},
      {"precomposed accent", "caf\xC3\xA9", {"c", "a", "f", "\xC3\xA9"}},
      // क्ष (ka, virama, ssa) is one conjunct; ि (vowel sign i) stays with its consonant.
      {"devanagari conjunct",
       "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7\xE0\xA4\xBF",
       {"\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7\xE0\xA4\xBF"}},
      {"hangul syllables", "\xED\x95\x9C\xEA\xB8\x80", {"\xED\x95\x9C", "\xEA\xB8\x80"}},
      // Conjoining jamo (ᄒ ᅡ ᆫ) make one syllable.
      {"hangul jamo", "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB", {"\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB"}},
      // Thai: ก + sara i (a mark above) is one letter, then า.
      {"thai mark", "\xE0\xB8\x81\xE0\xB8\xB4\xE0\xB8\xB2", {"\xE0\xB8\x81\xE0\xB8\xB4", "\xE0\xB8\xB2"}},
      {"space between words", "a b", {"a", " ", "b"}},
      {"empty", "", {}},
      {"ill-formed byte", "a\xFF", {"a", "\xEF\xBF\xBD"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(intl::Letters(c.text), c.letters);
    EXPECT_EQ(intl::LetterCount(c.text), c.letters.size());
    EXPECT_EQ(intl::FirstLetter(c.text), c.letters.empty() ? std::string() : c.letters.front());
  }
}

TEST(Letters, BoundariesAreByteOffsetsFromStartToEnd) {
  const std::string text = "e\xCC\x81x";  // é decomposed (3 bytes), then x
  EXPECT_EQ(intl::LetterBoundaries(text), (std::vector<std::size_t>{0, 3, 4}));
  EXPECT_EQ(intl::LetterBoundaries(""), (std::vector<std::size_t>{0}));
}

TEST(Letters, ComparesInComposedForm) {
  EXPECT_EQ(intl::Composed("e\xCC\x81"), "\xC3\xA9");
  EXPECT_TRUE(intl::SameLetters("e\xCC\x81", "\xC3\xA9"));
  EXPECT_FALSE(intl::SameLetters("e", "\xC3\xA9"));
  // Canonical ordering of two marks: dot below then acute, typed either way.
  EXPECT_TRUE(intl::SameLetters("a\xCC\x81\xCC\xA3", "a\xCC\xA3\xCC\x81"));
}

TEST(Letters, FirstLetterStartIsTheComposedFirstLettersFirstCodePoint) {
  struct Case {
    std::string text;
    char32_t start;
  };
  const std::vector<Case> cases = {
      {"sal", U's'},
      {"e\u0301cole", 0x00E9},                           // é decomposed, composed
      {"\u00E9cole", 0x00E9},                            // é precomposed
      {"\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7", 0x0915},  // क्ष: its consonant
      {"a", U'a'},
      {"", U'\0'},
  };
  for (const Case& c : cases) EXPECT_EQ(intl::FirstLetterStart(c.text), c.start) << c.text;
}

TEST(Letters, ALetterKeyIsTheWholeFirstLetterUpperCasedAndComposed) {
  struct Case {
    std::string text;
    const char* culture;
    std::string key;
  };
  const std::vector<Case> cases = {
      {"sal", "es", "S"},
      {"e\u0301cole", "fr", "\u00C9"},  // é decomposed: É composed
      {"\u00E9cole", "fr", "\u00C9"},   // é precomposed
      {"\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7\xE0\xA4\xAE", "hi", "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7"},  // क्ष whole
      {"istanbul", "tr", "\xC4\xB0"},  // a Turkish capital is dotted
      {"istanbul", "en", "I"},
      {"\u00F1and\u00FA", "es", "\u00D1"},  // ñ
      {"", "es", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(intl::LetterKey(c.text, Culture(c.culture)), c.key) << c.text;
}

TEST(Letters, WhiteSpaceLetters) {
  EXPECT_TRUE(intl::IsWhiteSpaceLetter(" "));
  EXPECT_TRUE(intl::IsWhiteSpaceLetter("\xE3\x80\x80"));  // ideographic space
  EXPECT_FALSE(intl::IsWhiteSpaceLetter("a"));
  EXPECT_FALSE(intl::IsWhiteSpaceLetter(""));
}

}  // namespace
}  // namespace engine
