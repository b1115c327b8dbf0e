#include "engine/text/Collation.h"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

namespace engine {
namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

std::vector<std::string> SortedByCompare(std::vector<std::string> words, const Culture& culture) {
  std::sort(words.begin(), words.end(),
            [&](const std::string& a, const std::string& b) { return intl::Compare(a, b, culture) < 0; });
  return words;
}

TEST(Compare, OrdersAccentedWordsByCulture) {
  const std::vector<std::string> spanishWords = {"oso", "ñandú", "nube", "ábaco", "abeja", "azul", "árbol"};
  EXPECT_EQ(SortedByCompare(spanishWords, Culture("en-US")),
            (std::vector<std::string>{"ábaco", "abeja", "árbol", "azul", "ñandú", "nube", "oso"}));
  EXPECT_EQ(SortedByCompare(spanishWords, Culture("es-ES")),
            (std::vector<std::string>{"ábaco", "abeja", "árbol", "azul", "nube", "ñandú", "oso"}));

  const std::vector<std::string> turkishWords = {"öz", "ok", "ilk", "ıl", "dağ", "çay", "cam"};
  EXPECT_EQ(SortedByCompare(turkishWords, Culture("tr-TR")),
            (std::vector<std::string>{"cam", "çay", "dağ", "ıl", "ilk", "ok", "öz"}));
  EXPECT_EQ(SortedByCompare(turkishWords, Culture::Invariant()),
            (std::vector<std::string>{"cam", "çay", "dağ", "ilk", "ıl", "ok", "öz"}));
}

TEST(Compare, AccentsOutrankCaseAndEquivalentFormsAreEqual) {
  const Culture en("en-US");
  EXPECT_LT(intl::Compare("a", "A", en), 0);
  EXPECT_LT(intl::Compare("A", "á", en), 0);
  EXPECT_LT(intl::Compare("á", "Á", en), 0);
  EXPECT_LT(intl::Compare("Á", "b", en), 0);
  EXPECT_EQ(intl::Compare("a\u0301baco", "ábaco", en), 0);
  EXPECT_EQ(intl::Compare("", "", en), 0);
  EXPECT_LT(intl::Compare("", "a", en), 0);
  EXPECT_EQ(intl::SortKey("a\u0301baco", en), intl::SortKey("ábaco", en));
}

TEST(StartsWith, MatchesWholeAccentedLetters) {
  struct Row {
    const char* culture;
    const char* text;
    const char* prefix;
    bool expected;
  };
  const Row rows[] = {
      {"es", "ábaco", "á", true},
      {"es", "a\u0301baco", "á", true},  // decomposed text
      {"es", "ábaco", "a\u0301", true},  // decomposed prefix
      {"es", "ábaco", "ába", true},
      {"es", "ábaco", "ábaco", true},
      {"es", "ábaco", "a", false},  // the accent is part of the letter
      {"es", "a\u0301baco", "a", false},
      {"es", "abaco", "á", false},
      {"es", "Ábaco", "á", false},  // case counts
      {"es", "ábaco", "ábacos", false},
      {"es", "xábaco", "á", false},  // found later in the text, not at its start
      {"es", "ábaco", "", true},
      {"es", "", "", true},
      {"es", "", "a", false},
      {"es", "chata", "c", true},
      {"cs", "chata", "c", false},  // ch is one letter in Czech
      {"cs", "chata", "ch", true},
      {"da", "aabenraa", "a", false},  // aa is one letter in Danish
      {"tr", "ılık", "i", false},
      {"tr", "ılık", "ı", true},
      {"en", "\u00adab", "a", true},  // an ignorable soft hyphen before the match
  };
  for (const Row& row : rows) {
    EXPECT_EQ(intl::StartsWith(row.text, row.prefix, Culture(row.culture)), row.expected)
        << row.text << " / " << row.prefix << " under " << row.culture;
  }
}

// A small mixed list: accents, case, Czech and Danish letters, Cyrillic and Greek.
const std::vector<std::string> kWords = {
    "a",       "á",     "A",    "ábaco", "abaco", "a\u0301bside", "abeja", "árbol", "azul", "ab",    "b",   "ñandú",
    "nube",    "chata", "cosa", "ch",    "c",     "дом",          "дочь",  "да",    "Дом",  "ωμέγα", "ώρα", "straße",
    "strasse", "",      "zz",   "Zebra", "æble",  "aabenraa",     "ılık",  "ilik",  "д",    "до",    "ω"};

// The tester remembers answers by leading characters only where they decide alone: Czech and
// Danish letters, accents and ignorable characters must still come out as StartsWith says.
TEST(PrefixTester, AnswersAsStartsWithWhateverItRemembers) {
  std::vector<std::string> texts = kWords;
  for (const char* more : {"cha", "cab", "aab", "aac", "a\u00adb", "ab\u0301", "ac", "zza", "c h"})
    texts.push_back(more);
  for (const char* culture : {"", "en", "es", "cs", "da", "tr"}) {
    for (const char* prefix : {"a", "c", "ch", "aa", "ab", "z", "zz", "á", "c ", "д"}) {
      intl::PrefixTester tester(prefix, Culture(culture));
      for (int pass = 0; pass < 2; ++pass) {
        for (const std::string& text : texts) {
          EXPECT_EQ(tester.Test(text), intl::StartsWith(text, prefix, Culture(culture)))
              << text << " / " << prefix << " under '" << culture << "'";
        }
      }
    }
  }
}

TEST(SortKey, OrdersLikeCompare) {
  for (const char* name : {"en", "es", "cs", "tr", ""}) {
    const Culture culture(name);
    for (const std::string& a : kWords) {
      for (const std::string& b : kWords) {
        EXPECT_EQ(Sign(intl::SortKey(a, culture).compare(intl::SortKey(b, culture))),
                  Sign(intl::Compare(a, b, culture)))
            << a << " / " << b << " under " << name;
      }
    }
  }
}

TEST(SortKey, PrefixRangeHoldsEveryPrefixMatch) {
  for (const char* name : {"en", "es", "cs", "da", "tr", "ru", ""}) {
    const Culture culture(name);
    std::vector<std::string> keys;
    for (const std::string& word : kWords) keys.push_back(intl::SortKey(word, culture));
    std::sort(keys.begin(), keys.end());
    for (const std::string& query : kWords) {
      const intl::PrefixKeyRange range = intl::PrefixRange(query, culture);
      const auto first = std::lower_bound(keys.begin(), keys.end(), range.lower);
      const auto last = std::upper_bound(keys.begin(), keys.end(), range.upper);
      const std::multiset<std::string> inRange(first, last);
      for (const std::string& word : kWords) {
        if (!intl::StartsWith(word, query, culture)) continue;
        const std::string key = intl::SortKey(word, culture);
        EXPECT_TRUE(range.Contains(key) && inRange.count(key) > 0)
            << word << " starts with " << query << " under " << name << " but is outside its range";
      }
    }
  }
  // The range narrows by base letters: accents and case stay in, other letters go.
  const Culture en("en");
  const intl::PrefixKeyRange ab = intl::PrefixRange("ab", en);
  for (const char* inside : {"ab", "abaco", "ábaco", "Abeja", "a\u0301bside"}) {
    EXPECT_TRUE(ab.Contains(intl::SortKey(inside, en))) << inside;
  }
  for (const char* outside : {"a", "azul", "b", "árbol", ""})
    EXPECT_FALSE(ab.Contains(intl::SortKey(outside, en))) << outside;
}

TEST(StableSort, KeepsTheOrderOfEqualTexts) {
  struct Item {
    std::string text;
    int id;
  };
  std::vector<Item> items = {{"b", 1}, {"a\u0301", 2}, {"A", 3}, {"á", 4}, {"a", 5}, {"b", 6}};
  intl::StableSort(
      items, [](const Item& item) -> const std::string& { return item.text; }, Culture("en"));
  std::vector<int> ids;
  for (const Item& item : items) ids.push_back(item.id);
  EXPECT_EQ(ids, (std::vector<int>{5, 3, 2, 4, 1, 6}));

  std::vector<Item> none;
  intl::StableSort(
      none, [](const Item& item) { return std::string_view(item.text); }, Culture("en"));
  EXPECT_TRUE(none.empty());
}

TEST(Ordinal, ComparesCodePointsWithAndWithoutCaseFolding) {
  struct Row {
    const char* a;
    const char* b;
    int ordinal;
    int ignoreCase;
  };
  const Row rows[] = {
      {"a", "b", -1, -1},          {"a", "B", 1, -1},   {"Z", "a", -1, 1},         {"é", "z", 1, 1},
      {"𝒜", "\uFFFF", 1, 1},       {"", "a", -1, -1},   {"ÁBACO", "ábaco", -1, 0}, {"ǅ", "ǆ", -1, 0},
      {"Straße", "STRASSE", 1, 1}, {"abc", "ab", 1, 1}, {"ΣΑΣ", "σας", -1, 0},     {"same", "same", 0, 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(intl::CompareOrdinal(row.a, row.b), row.ordinal) << row.a << " / " << row.b;
    EXPECT_EQ(intl::CompareOrdinalIgnoreCase(row.a, row.b), row.ignoreCase) << row.a << " / " << row.b;
    EXPECT_EQ(intl::CompareOrdinalIgnoreCase(row.b, row.a), -row.ignoreCase) << row.a << " / " << row.b;
    EXPECT_EQ(intl::EqualsOrdinalIgnoreCase(row.a, row.b), row.ignoreCase == 0) << row.a << " / " << row.b;
  }
}

}  // namespace
}  // namespace engine
