// The hot search: 100,000 words sorted by collation key, prefix queries answered by key range.

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/text/Casing.h"
#include "engine/text/Collation.h"

namespace {

using engine::Culture;
namespace intl = engine::intl;

const std::vector<std::string>& Words() {
  static const std::vector<std::string> words = [] {
    const std::vector<std::string> letters = {"a", "á", "b", "c", "ch", "d", "e", "é", "f", "g", "i", "í", "l",
                                              "m", "n", "ñ", "o", "ó",  "p", "r", "s", "t", "u", "ú", "z"};
    std::mt19937 random(7);
    std::vector<std::string> out;
    out.reserve(100000);
    for (int i = 0; i < 100000; ++i) {
      std::string word;
      const int length = 3 + static_cast<int>(random() % 8);
      for (int j = 0; j < length; ++j) word += letters[random() % letters.size()];
      out.push_back(std::move(word));
    }
    return out;
  }();
  return words;
}

std::vector<std::string> SortedKeys(const Culture& culture) {
  std::vector<std::string> keys;
  keys.reserve(Words().size());
  for (const std::string& word : Words()) keys.push_back(intl::SortKey(word, culture));
  std::sort(keys.begin(), keys.end());
  return keys;
}

void BM_SortKeysAndSort(benchmark::State& state) {
  const Culture culture("es-ES");
  for (auto _ : state) benchmark::DoNotOptimize(SortedKeys(culture));
}
BENCHMARK(BM_SortKeysAndSort)->Unit(benchmark::kMillisecond);

void BM_StableSortByCompare(benchmark::State& state) {
  const Culture culture("es-ES");
  for (auto _ : state) {
    std::vector<std::string> words = Words();
    intl::StableSort(
        words, [](const std::string& w) -> const std::string& { return w; }, culture);
    benchmark::DoNotOptimize(words.data());
  }
}
BENCHMARK(BM_StableSortByCompare)->Unit(benchmark::kMillisecond);

// Candidates by key range, each confirmed with StartsWith (the words are kept beside their keys).
void BM_PrefixQueryByKeyRange(benchmark::State& state) {
  const Culture culture("es-ES");
  std::vector<std::pair<std::string, std::string>> entries;
  for (const std::string& word : Words()) entries.emplace_back(intl::SortKey(word, culture), word);
  std::sort(entries.begin(), entries.end());
  const std::vector<std::string> queries = {"a", "ch", "ñó", "bae", "zz"};
  std::size_t matches = 0;
  for (auto _ : state) {
    for (const std::string& query : queries) {
      const intl::PrefixKeyRange range = intl::PrefixRange(query, culture);
      auto it = std::lower_bound(entries.begin(), entries.end(), range.lower,
                                 [](const auto& entry, const std::string& key) { return entry.first < key; });
      for (; it != entries.end() && it->first <= range.upper; ++it) {
        matches += intl::StartsWith(it->second, query, culture) ? 1 : 0;
      }
    }
  }
  benchmark::DoNotOptimize(matches);
}
BENCHMARK(BM_PrefixQueryByKeyRange)->Unit(benchmark::kMillisecond);

void BM_PrefixQueryLinear(benchmark::State& state) {
  const Culture culture("es-ES");
  std::size_t matches = 0;
  for (auto _ : state) {
    for (const std::string& word : Words()) matches += intl::StartsWith(word, "bae", culture) ? 1 : 0;
  }
  benchmark::DoNotOptimize(matches);
}
BENCHMARK(BM_PrefixQueryLinear)->Unit(benchmark::kMillisecond);

void BM_ToLowerSimple(benchmark::State& state) {
  const Culture culture("tr-TR");
  for (auto _ : state) {
    for (const std::string& word : Words()) benchmark::DoNotOptimize(intl::ToLowerSimple(word, culture));
  }
}
BENCHMARK(BM_ToLowerSimple)->Unit(benchmark::kMillisecond);

}  // namespace
