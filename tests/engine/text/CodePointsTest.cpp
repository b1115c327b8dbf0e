#include "engine/text/CodePoints.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using namespace std::string_literals;

TEST(CodePoints, CountsAndSlicesByCodePoint) {
  const std::string word = "ǆábaco𝒜";  // two-byte, two-byte, one-byte letters, then a four-byte one
  EXPECT_EQ(intl::Length(word), 7u);
  EXPECT_EQ(intl::CodePoints(word), U"ǆábaco𝒜");
  EXPECT_EQ(intl::FromCodePoints(U"ǆábaco𝒜"), word);
  EXPECT_EQ(intl::Substring(word, 1, 2), "áb");
  EXPECT_EQ(intl::Substring(word, 5), "o𝒜");
  EXPECT_EQ(intl::Substring(word, 6, 100), "𝒜");
  EXPECT_EQ(intl::Substring(word, 7), "");
  EXPECT_EQ(intl::Substring(word, 99, 1), "");
  EXPECT_EQ(intl::Substring(word, 0, 0), "");
  EXPECT_EQ(intl::CodePointAt(word, 0), U'ǆ');
  EXPECT_EQ(intl::CodePointAt(word, 6), U'𝒜');
  EXPECT_EQ(intl::CodePointAt(word, 7), std::nullopt);
  EXPECT_EQ(intl::CodePointAt("", 0), std::nullopt);
}

TEST(CodePoints, IllFormedUtf8BecomesReplacementCharacters) {
  struct Case {
    std::string bytes;
    std::u32string codePoints;
  };
  const Case cases[] = {
      {"a\xff"
       "b",
       U"a\uFFFDb"},        // a byte that never starts a sequence
      {"\xc3", U"\uFFFD"},  // truncated at the end
      {"\xc3"
       "a",
       U"\uFFFDa"},  // truncated before a plain letter
      {"\xe2\x82"
       "x",
       U"\uFFFDx"},                                       // truncated three-byte sequence: one replacement
      {"\xc0\xaf", U"\uFFFD\uFFFD"},                      // overlong form
      {"\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
      {"\xf4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\0x"s, U"\0x"s},                                  // an embedded zero is a character like any other
  };
  for (const Case& c : cases) {
    EXPECT_EQ(intl::CodePoints(c.bytes), c.codePoints);
    EXPECT_EQ(intl::Length(c.bytes), c.codePoints.size());
    EXPECT_EQ(intl::Substring(c.bytes, 0), intl::FromCodePoints(c.codePoints));
    EXPECT_EQ(intl::CodePointAt(c.bytes, c.codePoints.size() - 1), c.codePoints.back());
  }
  EXPECT_EQ(intl::Trim(" \xff "), "\xEF\xBF\xBD");
}

TEST(CodePoints, OutOfRangeCodePointsAreNotEncoded) {
  EXPECT_EQ(intl::FromCodePoints(U"a\xD800\x110000"), "a\uFFFD\uFFFD");
  EXPECT_EQ(intl::FromCodePoint(U'İ'), "İ");
}

TEST(CharacterClasses, FollowUnicodeCategories) {
  struct Case {
    char32_t c;
    bool letter, space, digit;
  };
  const Case cases[] = {
      {U'a', true, false, false},      {U'İ', true, false, false},       {U'ǅ', true, false, false},
      {U'ß', true, false, false},      {U'ж', true, false, false},       {U'あ', true, false, false},
      {U'ʰ', true, false, false},      {U'\u0301', false, false, false}, {U'7', false, false, true},
      {U'٣', false, false, true},      {U'½', false, false, false},      {U'_', false, false, false},
      {U' ', false, true, false},      {U'\t', false, true, false},      {U'\n', false, true, false},
      {U'\u00A0', false, true, false}, {U'\u3000', false, true, false},  {U'\u200B', false, false, false},
      {U'\b', false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(intl::IsLetter(c.c), c.letter) << std::hex << static_cast<unsigned>(c.c);
    EXPECT_EQ(intl::IsWhiteSpace(c.c), c.space) << std::hex << static_cast<unsigned>(c.c);
    EXPECT_EQ(intl::IsDigit(c.c), c.digit) << std::hex << static_cast<unsigned>(c.c);
  }
}

TEST(Trim, RemovesUnicodeWhiteSpaceOnly) {
  struct Case {
    const char* text;
    const char* both;
    const char* start;
    const char* end;
  };
  const Case cases[] = {
      {"  ábaco \t", "ábaco", "ábaco \t", "  ábaco"},
      {"\u00A0\u3000a b\u2029", "a b", "a b\u2029", "\u00A0\u3000a b"},
      {"\u200Bx\u200B", "\u200Bx\u200B", "\u200Bx\u200B", "\u200Bx\u200B"},  // zero-width space is not white space
      {" \n\t ", "", "", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(intl::Trim(c.text), c.both) << c.text;
    EXPECT_EQ(intl::TrimStart(c.text), c.start) << c.text;
    EXPECT_EQ(intl::TrimEnd(c.text), c.end) << c.text;
  }
}

}  // namespace
}  // namespace engine
