#include "engine/text/Casing.h"

#include <gtest/gtest.h>

#include "engine/text/CodePoints.h"

namespace engine {
namespace {

const Culture kTurkish("tr-TR");
const Culture kEnglish("en-US");
const Culture kInvariant;
const Culture kAzeri("az");

struct CaseRow {
  const char* text;
  const Culture* culture;
  const char* upper;
  const char* lower;
};

// Cases where the full and the simple mappings agree.
const CaseRow kCommonRows[] = {
    {"ábaco", &kTurkish, "ÁBACO", "ábaco"},
    {"ábaco", &kInvariant, "ÁBACO", "ábaco"},
    {"ǆ", &kInvariant, "Ǆ", "ǆ"},
    {"ǅ", &kInvariant, "Ǆ", "ǆ"},
    {"i", &kTurkish, "İ", "i"},
    {"i", &kInvariant, "I", "i"},
    {"ı", &kTurkish, "I", "ı"},
    {"ı", &kInvariant, "I", "ı"},
    {"I", &kTurkish, "I", "ı"},
    {"I", &kInvariant, "I", "i"},
    {"İ", &kTurkish, "İ", "i"},
    {"Kış İzmir", &kTurkish, "KIŞ İZMİR", "kış izmir"},
    {"Iİiı", &kEnglish, "IİII", nullptr},
    {"Iİiı", &kAzeri, "IİİI", "ıiiı"},
    {"Ωμέγα", &kInvariant, nullptr, "ωμέγα"},
    {"ĳ", &kInvariant, "Ĳ", "ĳ"},
    {"123 _!", &kTurkish, "123 _!", "123 _!"},
};

TEST(Casing, FullAndSimpleAgreeOnOneToOneLetters) {
  for (const CaseRow& row : kCommonRows) {
    const std::string where = std::string(row.text) + " under '" + row.culture->name() + "'";
    if (row.upper != nullptr) {
      EXPECT_EQ(intl::ToUpper(row.text, *row.culture), row.upper) << where;
      EXPECT_EQ(intl::ToUpperSimple(row.text, *row.culture), row.upper) << where;
    }
    if (row.lower != nullptr) {
      EXPECT_EQ(intl::ToLower(row.text, *row.culture), row.lower) << where;
      EXPECT_EQ(intl::ToLowerSimple(row.text, *row.culture), row.lower) << where;
    }
  }
}

TEST(Casing, SingleCharactersMapOneToOne) {
  struct Row {
    char32_t c;
    char32_t upperTr, lowerTr, upperInvariant, lowerInvariant;
  };
  const Row rows[] = {
      {U'i', U'İ', U'i', U'I', U'i'}, {U'ı', U'I', U'ı', U'I', U'ı'}, {U'I', U'I', U'ı', U'I', U'i'},
      {U'İ', U'İ', U'i', U'İ', U'i'}, {U'á', U'Á', U'á', U'Á', U'á'}, {U'ǆ', U'Ǆ', U'ǆ', U'Ǆ', U'ǆ'},
      {U'ß', U'ß', U'ß', U'ß', U'ß'}, {U'7', U'7', U'7', U'7', U'7'}, {U'ж', U'Ж', U'ж', U'Ж', U'ж'},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(intl::ToUpper(row.c, kTurkish), row.upperTr) << static_cast<unsigned>(row.c);
    EXPECT_EQ(intl::ToLower(row.c, kTurkish), row.lowerTr) << static_cast<unsigned>(row.c);
    EXPECT_EQ(intl::ToUpperInvariant(row.c), row.upperInvariant) << static_cast<unsigned>(row.c);
    EXPECT_EQ(intl::ToLowerInvariant(row.c), row.lowerInvariant) << static_cast<unsigned>(row.c);
    EXPECT_EQ(intl::ToUpper(row.c, kEnglish), row.upperInvariant) << static_cast<unsigned>(row.c);
  }
}

TEST(Casing, OnlyTheSimpleFormsKeepTheLength) {
  // Full mappings: German sharp s doubles, the dotted capital I gains a combining dot outside tr.
  EXPECT_EQ(intl::ToUpper("straße", kInvariant), "STRASSE");
  EXPECT_EQ(intl::ToUpperInvariant("straße"), "STRASSE");
  EXPECT_EQ(intl::ToLowerInvariant("İ"), "i\u0307");
  // Simple mappings keep every index.
  for (const char* word : {"straße", "İstanbul", "ŉ", "ﬁx", "ΐ"}) {
    for (const Culture* culture : {&kInvariant, &kTurkish}) {
      EXPECT_EQ(intl::Length(intl::ToUpperSimple(word, *culture)), intl::Length(word)) << word;
      EXPECT_EQ(intl::Length(intl::ToLowerSimple(word, *culture)), intl::Length(word)) << word;
    }
  }
  EXPECT_EQ(intl::ToLowerSimple("İstanbul", kInvariant), "istanbul");
  EXPECT_EQ(intl::ToUpperSimple("straße", kInvariant), "STRAßE");
}

TEST(Casing, IllFormedInputIsReplacedNotPassedOn) {
  EXPECT_EQ(intl::ToUpper("a\xff", kTurkish), "A\uFFFD");
  EXPECT_EQ(intl::ToLowerSimple("\xc3I", kTurkish), "\uFFFDı");
}

TEST(Normalization, ComposesAndRemovesMarks) {
  struct Row {
    const char* text;
    const char* nfc;
    const char* bare;
  };
  const Row rows[] = {
      {"a\u0301baco", "ábaco", "abaco"},
      {"ÁBACO", "ÁBACO", "ABACO"},
      {"n\u0303and\u00fa", "ñandú", "nandu"},
      {"\u1EA1\u0301", "\u1EA1\u0301", "a"},  // no precomposed form with both marks
      {"ǆøł", "ǆøł", "ǆøł"},                  // no canonical decomposition: left to the pack's own folding map
      {"한국어", "한국어", "한국어"},         // decomposed to jamo and composed back
      {"çığ", "çığ", "cıg"},
      {"", "", ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(intl::Normalize(row.text), row.nfc) << row.text;
    EXPECT_EQ(intl::RemoveDiacritics(row.text), row.bare) << row.text;
  }
}

}  // namespace
}  // namespace engine
