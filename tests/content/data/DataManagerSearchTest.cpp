#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/text/Casing.h"
#include "engine/text/CodePoints.h"
#include "engine/text/Collation.h"
#include "tests/content/data/DataTestSupport.h"

using namespace engine;
using namespace wp;
using data_test::DataFixture;
using data_test::SmallSpec;

namespace {

std::vector<std::string> Texts(const WordList& words) {
  std::vector<std::string> out;
  for (const auto& w : words) out.push_back(w->text.value_or("<null>"));
  return out;
}

// Letters a, b, o with the variants á and ó; five words of known texts, three categories.
class DataManagerSearchTest : public DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    auto spec = SmallSpec();
    spec.baseLetters = {"a", "b", "o"};
    spec.variants = {{"á", "a"}, {"ó", "o"}};
    spec.words = 0;
    spec.categories = 3;
    pack = Make(spec);
    Exec(pack.databasePath,
         {"INSERT INTO Words (id, text) VALUES (1, 'ábaco'), (2, 'Ábaco'), (3, 'abeja'), (4, 'bote'), (5, 'oso'), "
          "(6, 'óleo'), (7, '')",
          // 1 in category 1, 2 in 1 and 2, 3 in 2, 4 in 3, 5 and 6 in none
          "INSERT INTO WordCategoryLinks (wordId, categoryId) VALUES (1, 1), (2, 1), (2, 2), (3, 2), (4, 3)"});
    Load(pack);
    ASSERT_TRUE(data().IsReady()) << h.log.Dump();
  }
  testdata::GeneratedPack pack;
};

TEST_F(DataManagerSearchTest, VariantsFoldToTheirBaseLetterWhateverTheCase) {
  EXPECT_EQ(data().NormalizeText(std::string("ábaco")), "abaco");
  EXPECT_EQ(data().words[0]->searchKey, "abaco");
  EXPECT_EQ(data().words[1]->searchKey, "abaco");  // "Ábaco" lower-cased, then folded
  for (const char* query : {"ab", "áb", "ÁB", "AB"}) {
    SCOPED_TRACE(query);
    const auto found = Texts(data().SearchWords(std::string(query)));
    ASSERT_EQ(found.size(), 3u);
    EXPECT_TRUE(std::find(found.begin(), found.end(), "ábaco") != found.end());
    EXPECT_TRUE(std::find(found.begin(), found.end(), "Ábaco") != found.end());
    EXPECT_EQ(found.back(), "abeja");
  }
  EXPECT_EQ(Texts(data().SearchWords(std::string("o"))), (std::vector<std::string>{"óleo", "oso"}));
}

TEST_F(DataManagerSearchTest, EmptyAndNullQueries) {
  // The empty query finds every word, ordered by text; the filtered search finds none.
  const auto all = data().SearchWords(std::string());
  EXPECT_EQ(all.size(), 7u);
  EXPECT_EQ(all.front()->text, "");
  EXPECT_TRUE(data().SearchWordsFiltered(std::string()).empty());
  data().SetLetterFilterOn(true);
  EXPECT_TRUE(data().Search(std::string()).empty());
  data().SetLetterFilterOn(false);
  EXPECT_EQ(data().Search(std::string()).size(), 7u);

  h.log.Clear();
  EXPECT_TRUE(data().SearchWords(std::nullopt).empty());
  EXPECT_TRUE(data().SearchWordsFiltered(std::nullopt).empty());
  EXPECT_EQ(h.log.Count(LogLevel::Error), 1);
}

TEST_F(DataManagerSearchTest, TheLetterFilterTestsTheUnfoldedInitial) {
  data().SetLetterFilterOn(true);
  EXPECT_EQ(data().Search(std::string("o")).size(), 2u);
  data().SetLetterFilter(std::string("Ó"), false);  // the variant's own entry
  EXPECT_EQ(Texts(data().Search(std::string("o"))), (std::vector<std::string>{"oso"}));
  // Switching the base letter o also switches its first variant ó.
  data().SetLetterFilter(std::string("o"), false);
  EXPECT_FALSE(data().letterFilter.at("Ó"));
  data().SetLetterFilter(std::string("o"), true);
  EXPECT_TRUE(data().letterFilter.at("Ó"));
  EXPECT_EQ(data().Search(std::string("o")).size(), 2u);

  for (const auto& [name, enabled] : data().letterFilter) data().SetLetterFilter(name, false);
  EXPECT_TRUE(data().Search(std::string("a")).empty());
  EXPECT_EQ(data().GetRandomWord(), nullptr);
}

TEST_F(DataManagerSearchTest, SetLetterFilterMovesOnlyTheFirstVariantOfTheLoadOrder) {
  // A second variant of a, loaded after á.
  data().letters.Set("à", std::make_shared<LetterInfo>());
  data().letters.Find("à")->get()->name = "à";
  data().letters.Find("à")->get()->baseLetter = "a";
  data().letterFilter["À"] = true;
  data().SetLetterFilter(std::string("a"), false);
  EXPECT_FALSE(data().letterFilter.at("A"));
  EXPECT_FALSE(data().letterFilter.at("Á"));
  EXPECT_TRUE(data().letterFilter.at("À"));
  // An empty letter changes nothing; the base letter compares exactly as passed.
  const auto before = data().letterFilter;
  data().SetLetterFilter(std::string(), true);
  data().SetLetterFilter(std::nullopt, true);
  EXPECT_EQ(data().letterFilter, before);
  data().SetLetterFilter(std::string("A"), true);
  EXPECT_TRUE(data().letterFilter.at("A"));
  EXPECT_FALSE(data().letterFilter.at("Á"));
}

TEST_F(DataManagerSearchTest, TheCategoryFilterUsesTheLinksOfTheLastLoad) {
  data().SetCategoryFilterOn(true);
  EXPECT_EQ(Texts(data().Search(std::string("ab"))).size(), 3u);
  data().SetCategoryFilter(1, false);
  // ábaco is only in the disabled category; Ábaco is also in category 2.
  auto found = Texts(data().Search(std::string("ab")));
  EXPECT_EQ(found.size(), 2u);
  EXPECT_TRUE(std::find(found.begin(), found.end(), "ábaco") == found.end());
  // Words without links never pass.
  EXPECT_TRUE(data().Search(std::string("o")).empty());
  // An identifier the map lacks counts as enabled.
  EXPECT_TRUE(data().IsCategoryEnabled(99));
  EXPECT_FALSE(data().IsCategoryEnabled(1));
  data().SetCategoryFilter(99, false);
  EXPECT_FALSE(data().IsCategoryEnabled(99));
}

TEST_F(DataManagerSearchTest, RandomDrawsFollowTheSeededGeneratorAndTheFilters) {
  auto draws = [&](auto draw) {
    Random::InitState(7);
    std::vector<int> ids;
    for (int i = 0; i < 20; ++i) {
      const WordPtr w = draw();
      ids.push_back(w ? w->id : 0);
    }
    return ids;
  };
  const auto first = draws([&] { return data().GetRandomWord(); });
  EXPECT_EQ(draws([&] { return data().GetRandomWord(); }), first);
  // Without filters the word of empty text is drawn too; every draw is a word of the list.
  EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](int id) { return id >= 1 && id <= 7; }));
  Random::InitState(7);
  const int index = Random::Range(0, 7);
  EXPECT_EQ(first.front(), data().words[static_cast<std::size_t>(index)]->id);

  data().SetCategoryFilterOn(true);
  data().SetCategoryFilter(1, false);
  data().SetCategoryFilter(2, false);
  const auto filtered = draws([&] { return data().GetRandomWord(); });
  EXPECT_TRUE(std::all_of(filtered.begin(), filtered.end(), [](int id) { return id == 4; }));

  const auto forB = draws([&] { return data().GetRandomWordForLetter(U'b'); });
  EXPECT_TRUE(std::all_of(forB.begin(), forB.end(), [](int id) { return id == 4; }));
  EXPECT_EQ(data().GetRandomWordForLetter(U'z'), nullptr);
  // The by-letter draw ignores the filters and the folding: Á has its own list.
  const auto forAccent = draws([&] { return data().GetRandomWordForLetter(U'á'); });
  EXPECT_TRUE(std::all_of(forAccent.begin(), forAccent.end(), [](int id) { return id == 1 || id == 2; }));
}

TEST_F(DataManagerSearchTest, NotReadyMeansEmptyResultsAndWarnings) {
  data().isReady = false;
  h.log.Clear();
  EXPECT_TRUE(data().SearchWords(std::string("a")).empty());
  EXPECT_TRUE(data().SearchWordsFiltered(std::string("a")).empty());
  EXPECT_EQ(data().GetRandomWord(), nullptr);
  EXPECT_EQ(data().GetRandomWordForLetter(U'a'), nullptr);
  EXPECT_EQ(h.log.Count(LogLevel::Warning), 3) << h.log.Dump();
}

TEST_F(DataManagerSearchTest, TheFirstOfTwoVariantRowsWithOneCharacterDecidesTheFold) {
  Exec(Working(), {"INSERT INTO Letters (name, baseLetter) VALUES ('ó', 'b')", "DELETE FROM Words"});
  Load(pack);
  ASSERT_TRUE(data().IsReady());
  EXPECT_EQ(data().NormalizeText(std::string("óx")), "ox");
}

TEST(DataManagerNoVariantsTest, WithoutVariantsKeysAreTheLowerCasedTexts) {
  testdata::ScratchFolders folders;
  testkit::Harness h;
  SceneManager::Register("Pack", [] { BuildPersistentRoot(); });
  h.LoadScene("Pack");
  auto spec = SmallSpec();
  spec.variants = {};
  spec.words = 0;
  const auto pack = testdata::GeneratePack(folders.dataPath(), spec);
  engine::SqliteConnection db;
  db.Open(pack.databasePath);
  db.Execute("INSERT INTO Words (text) VALUES ('Ábaco')", Params{});
  PackPaths::Instance()->activePackFolder = pack.folderName;
  DataManager::Instance()->InstallDatabase(pack.databasePath);
  ASSERT_TRUE(DataManager::Instance()->charFoldMap.has_value());
  EXPECT_TRUE(DataManager::Instance()->charFoldMap->empty());
  EXPECT_EQ(DataManager::Instance()->words.front()->searchKey, "ábaco");
  EXPECT_EQ(DataManager::Instance()->NormalizeText(std::nullopt), std::nullopt);
}

// The words of data.words whose search key starts with the query's under the current culture, in
// a stable culture sort of their texts: what the index must answer.
WordList ScannedSearch(DataManager& data, const std::string& query) {
  const Culture culture = Culture::Current();
  const std::string key = data.SearchKeyOf(query).value();
  WordList expected;
  for (const auto& w : data.words) {
    if (intl::StartsWith(*w->searchKey, key, culture)) expected.push_back(w);
  }
  std::stable_sort(expected.begin(), expected.end(),
                   [&](const WordPtr& x, const WordPtr& y) { return intl::Compare(*x->text, *y->text, culture) < 0; });
  return expected;
}

WordList FirstOf(const WordList& words, std::size_t n) {
  return WordList(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(std::min(n, words.size())));
}

// Every hit of SearchHits, picked at each position (in an order that is not the search order),
// against the full sorted list of Search.
void ExpectHitsAreTheSortedList(DataManager& data, const std::string& query) {
  const WordList sorted = data.Search(query);
  WordSearchIndex::Hits hits = data.SearchHits(query);
  ASSERT_EQ(hits.size(), sorted.size());
  const std::size_t n = sorted.size();
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = (k * 7919 + n / 2) % n;  // jumps about, each position once when n is not a multiple of 7919
    EXPECT_EQ(hits.At(i), sorted[i]) << "position " << i;
  }
  EXPECT_EQ(hits.At(n), nullptr);
}

void ExpectIndexAgreesWithScan(DataManager& data) {
  for (const char* query : {"a", "á", "ab", "aab", "ñ", "n", "o", "os", "zz", "ba", "Ü", "c", "ch", "i"}) {
    SCOPED_TRACE(query);
    const WordList expected = ScannedSearch(data, query);
    EXPECT_EQ(data.SearchWords(std::string(query)), expected);
    ExpectHitsAreTheSortedList(data, query);
    // Suggestions: the first few of the same order, whatever the limit.
    for (const std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{5}, expected.size() + 1}) {
      EXPECT_EQ(data.SearchWords(std::string(query), limit), FirstOf(expected, limit)) << "limit " << limit;
    }
  }
}

// The index answers what a scan with the culture's prefix test and a stable culture sort would:
// after the load, after words are added and deleted, and in another culture.
TEST(DataManagerSearchScanTest, TheIndexAgreesWithAPlainScan) {
  testdata::ScratchFolders folders;
  testkit::Harness h;
  SceneManager::Register("Pack", [] { BuildPersistentRoot(); });
  h.LoadScene("Pack");
  auto spec = SmallSpec();
  spec.words = 600;
  const auto pack = testdata::GeneratePack(folders.dataPath(), spec);
  engine::SqliteConnection db;
  db.Open(pack.databasePath);
  db.Execute("INSERT INTO Words (text) VALUES ('Oso'), ('oso'), ('OSO'), ('o-so'), ('ÓSO'), ('chata'), ('cola')",
             Params{});
  PackPaths::Instance()->activePackFolder = pack.folderName;
  DataManager& data = *DataManager::Instance();
  data.InstallDatabase(pack.databasePath);
  ASSERT_TRUE(data.IsReady());
  {
    SCOPED_TRACE("as loaded");
    ExpectIndexAgreesWithScan(data);
  }
  // Added words join the index at once, equal texts after the loaded ones.
  for (const char* text : {"oso", "aaa", "Ábside", "zz", "ch"}) {
    auto word = std::make_shared<WordEntry>();
    word->text = text;
    data.AddWord(word);
    ASSERT_EQ(data.words.back(), word);
  }
  {
    SCOPED_TRACE("after adds");
    ExpectIndexAgreesWithScan(data);
    EXPECT_EQ(data.SearchWords(std::string("zz"), 1).front()->text, "zz");
  }
  data.DeleteWord(data.words[3]);
  data.DeleteWord(data.words.back());
  {
    SCOPED_TRACE("after deletes");
    ExpectIndexAgreesWithScan(data);
  }
  // Renamed words move in both orders: to the front, to the end, and among their equals.
  for (const auto& [at, text] : std::vector<std::pair<std::size_t, std::string>>{
           {10, "aaaa"}, {20, "zzz"}, {30, "Oso"}, {data.words.size() - 1, "ábaco"}}) {
    const WordPtr word = data.words[at];
    word->text = text;
    ASSERT_TRUE(data.UpdateWord(word));
  }
  {
    SCOPED_TRACE("after renames");
    ExpectIndexAgreesWithScan(data);
  }
  // A list edited behind the data manager's back (a word erased from it directly) is indexed
  // again rather than read at positions that moved.
  data.words.erase(data.words.begin() + 2);
  {
    SCOPED_TRACE("after an outside edit");
    ExpectIndexAgreesWithScan(data);
  }
  // Under cs "ch" is one letter after "h": "chata" no longer starts with "c".
  Culture::SetCurrent("cs");
  {
    SCOPED_TRACE("cs");
    ExpectIndexAgreesWithScan(data);
    const auto c = data.SearchWords(std::string("c"));
    EXPECT_TRUE(std::none_of(c.begin(), c.end(), [](const WordPtr& w) { return w->text == "chata"; }));
  }
  Culture::SetCurrent(Culture::Invariant());
}

// The filtered search with a limit answers the first words of the unlimited one, with words the
// filter refuses left out before the limit counts.
TEST_F(DataManagerSearchTest, SuggestionsAreTheFirstFilteredWordsInTextOrder) {
  data().SetLetterFilterOn(true);
  data().SetLetterFilter(std::string("á"), false);  // "ábaco" and "Ábaco" no longer pass
  const WordList all = data().Search(std::string("a"));
  EXPECT_EQ(Texts(all), (std::vector<std::string>{"abeja"}));
  EXPECT_EQ(data().Search(std::string("a"), 1), all);
  data().SetLetterFilter(std::string("á"), true);
  EXPECT_EQ(Texts(data().Search(std::string("a"), 2)), Texts(FirstOf(data().Search(std::string("a")), 2)));
}

// Search keys keep the text's length: the simple lower case of "İ" is "i", where the full mapping
// would add a combining dot and the key would no longer start with "i".
TEST_F(DataManagerSearchTest, ASearchForIFindsIstanbulWithAKeyOfTheTextsLength) {
  Exec(Working(), {"INSERT INTO Words (text) VALUES ('İstanbul'), ('İZMİR')"});
  data().LoadAll();
  ASSERT_TRUE(data().IsReady());
  EXPECT_EQ(Texts(data().SearchWords(std::string("i"))), (std::vector<std::string>{"İstanbul", "İZMİR"}));
  EXPECT_EQ(Texts(data().SearchWords(std::string("İ"))), (std::vector<std::string>{"İstanbul", "İZMİR"}));
  for (const auto& word : data().words) {
    SCOPED_TRACE(*word->text);
    EXPECT_EQ(intl::CodePoints(*word->searchKey).size(), intl::CodePoints(*word->text).size());
  }
  EXPECT_EQ(data().words[data().words.size() - 2]->searchKey, "istanbul");
}

// A typed letter's hits, counted and picked one position at a time, are the full sorted list's
// at every position: with no filter, the letter filter, the category filter and both, for base
// and accented letters and upper case (a generated pack: words of every letter, variants folded).
TEST(DataManagerSearchHitsTest, HitsAtEachPositionAreTheSortedSearchList) {
  testdata::ScratchFolders folders;
  testkit::Harness h;
  SceneManager::Register("Pack", [] { BuildPersistentRoot(); });
  h.LoadScene("Pack");
  auto spec = SmallSpec();
  spec.words = 900;
  spec.categories = 5;
  const auto pack = testdata::GeneratePack(folders.dataPath(), spec);
  engine::SqliteConnection db;
  db.Open(pack.databasePath);
  // Equal texts, texts differing in case and accents only, short keys and one of the lead's length.
  db.Execute(
      "INSERT INTO Words (text) VALUES ('Oso'), ('oso'), ('OSO'), ('ÓSO'), ('o'), ('ó'), ('osoosoo'), "
      "('osoosooo'), ('Ñu'), ('ñu'), ('nu')",
      Params{});
  PackPaths::Instance()->activePackFolder = pack.folderName;
  DataManager& data = *DataManager::Instance();
  data.InstallDatabase(pack.databasePath);
  ASSERT_TRUE(data.IsReady());
  const std::vector<std::string> letters = {"a", "á", "Á", "n", "ñ", "Ñ", "o", "ö", "os", "osoosoo", "u", "ü", "z"};
  struct Filters {
    const char* name;
    bool letterOn;
    bool categoryOn;
  };
  // Off: the letters á and ñ and category 2 (words of other categories and letters still pass).
  data.SetLetterFilter(std::string("á"), false);
  data.SetLetterFilter(std::string("ñ"), false);
  data.SetCategoryFilter(2, false);
  for (const Filters f : {Filters{"none", false, false}, Filters{"letter", true, false},
                          Filters{"category", false, true}, Filters{"both", true, true}}) {
    SCOPED_TRACE(f.name);
    data.SetLetterFilterOn(f.letterOn);
    data.SetCategoryFilterOn(f.categoryOn);
    for (const std::string& letter : letters) {
      SCOPED_TRACE(letter);
      ExpectHitsAreTheSortedList(data, letter);
    }
  }
  // The filters leave words out: the comparison did not only see full lists.
  data.SetLetterFilterOn(true);
  EXPECT_LT(data.SearchHits(std::string("a")).size(), data.SearchWords(std::string("a")).size());
  data.SetLetterFilterOn(false);
  data.SetCategoryFilterOn(true);
  EXPECT_LT(data.SearchHits(std::string("a")).size(), data.SearchWords(std::string("a")).size());
  // What Search answers with nothing: not ready and no query alike.
  data.SetCategoryFilterOn(false);
  EXPECT_TRUE(data.SearchHits(std::nullopt).empty());
}

}  // namespace
