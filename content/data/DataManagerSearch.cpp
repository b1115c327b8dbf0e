// DataManager: text lookup, accent folding, search, filters and random words.
#include <algorithm>
#include <array>
#include <memory>
#include <unordered_map>

#include "content/data/DataManager.h"
#include "content/records/PackSchema.h"
#include "engine/core/Random.h"
#include "engine/io/Log.h"
#include "engine/text/Casing.h"
#include "engine/text/CodePoints.h"
#include "engine/text/Letters.h"

namespace wp {
namespace {

using engine::Debug;

bool Empty(const OptText& text) { return !text || text->empty(); }

// The first character after lower-casing with the current culture (length-keeping).
char32_t FirstLower(const std::string& text) {
  return engine::intl::CodePoints(engine::intl::ToLowerSimple(text, engine::Culture::Current())).front();
}

}  // namespace

std::string DataManager::GetText(std::string_view key) const {
  auto it = texts.find(std::string(key));
  return it == texts.end() ? std::string(key) : it->second;
}

// ---- folding ----

void DataManager::MakeFolding(const std::vector<LetterPtr>& rows, Folding& folding) {
  folding.map.clear();
  folding.ascii.reset();
  for (const auto& row : rows) {
    if (Empty(row->name) || Empty(row->baseLetter)) continue;
    folding.map.try_emplace(FirstLower(*row->name), FirstLower(*row->baseLetter));  // the first row wins
  }
  std::array<char, 128> ascii{};
  for (std::size_t c = 0; c < ascii.size(); ++c) {
    const auto it = folding.map.find(static_cast<char32_t>(c));
    const char32_t folded = it == folding.map.end() ? static_cast<char32_t>(c) : it->second;
    if (folded >= 0x80) return;  // folds out of ASCII: the general path
    ascii[c] = static_cast<char>(folded);
  }
  folding.ascii = ascii;
}

void DataManager::BuildCharMap() {
  Folding folding;
  MakeFolding(Db().Query<LetterInfo>(sql::kFoldingLetters), folding);
  charFoldMap = std::move(folding.map);
  asciiFold_ = folding.ascii;
}

std::string DataManager::FoldedKey(const std::string& text, const CharFoldMap& map,
                                   const std::optional<std::array<char, 128>>& ascii) {
  // Most texts are ASCII: lower-cased and folded byte by byte (the same result, a load's worth
  // of time saved on a large pack).
  if (ascii && std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string key = text;
    for (char& c : key) c = (*ascii)[static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c)];
    return key;
  }
  // The simple mapping keeps the length: "İ" becomes "i", not "i" and a combining dot. Composed,
  // an "é" stored as "e" and an accent folds as the precomposed one does.
  std::string lower = engine::intl::Composed(engine::intl::ToLowerSimple(text, engine::Culture::Invariant()));
  if (map.empty()) return lower;
  std::u32string folded = engine::intl::CodePoints(lower);
  for (char32_t& c : folded) {
    if (auto it = map.find(c); it != map.end()) c = it->second;
  }
  return engine::intl::FromCodePoints(folded);
}

OptText DataManager::NormalizeText(const OptText& text) {
  if (!charFoldMap) BuildCharMap();
  if (charFoldMap->empty()) return text;
  if (!text) {
    Debug::LogError("A null text cannot be folded");
    return std::nullopt;
  }
  std::u32string folded = engine::intl::CodePoints(*text);
  for (char32_t& c : folded) {
    if (auto it = charFoldMap->find(c); it != charFoldMap->end()) c = it->second;
  }
  return engine::intl::FromCodePoints(folded);
}

// ---- search ----

OptText DataManager::SearchKeyOf(const OptText& text) {
  if (!text) return std::nullopt;
  if (!charFoldMap) BuildCharMap();
  return FoldedKey(*text, *charFoldMap, asciiFold_);
}

WordSearchIndex& DataManager::Index() {
  // Words changed behind the data manager's back (a list edited directly) are indexed again.
  if (searchIndex_.size() != words.size()) searchIndex_.Build();
  return searchIndex_;
}

bool DataManager::CanSearchWords(const OptText& query) const {
  if (!isReady) {
    Debug::LogWarning("Word search before the data are ready");
    return false;
  }
  if (words.empty()) {
    Debug::LogWarning("Word search without loaded words");
    return false;
  }
  if (!query) {
    Debug::LogError("Word search without a query");
    return false;
  }
  return true;
}

WordList DataManager::SearchWords(const OptText& query, std::size_t limit) {
  if (!CanSearchWords(query)) return {};
  const OptText key = SearchKeyOf(query);
  return Index().Find(key.value_or(""), nullptr, limit);
}

std::unordered_multimap<int, int> DataManager::CategoriesByWord() const {
  std::unordered_multimap<int, int> byWord;
  byWord.reserve(wordCategoryLinks.size());
  for (const auto& link : wordCategoryLinks) byWord.emplace(link.wordId, link.categoryId);
  return byWord;
}

bool DataManager::PassesFilters(const WordEntry& word, const std::unordered_multimap<int, int>* categoriesOfWord,
                                InitialMemo* initials) const {
  if (letterFilterOn) {
    if (Empty(word.text)) return false;
    // The initial is the text's first character upper-cased with the invariant culture; its
    // answer depends on that character only, so a scan asks the map once per distinct initial.
    const char32_t first = engine::intl::FirstLetterStart(*word.text);
    auto passes = [&] {
      auto it = letterFilter.find(engine::intl::ToUpperInvariant(engine::intl::FromCodePoint(first)));
      return it != letterFilter.end() && it->second;
    };
    bool enabled;
    if (initials == nullptr) {
      enabled = passes();
    } else if (auto known = initials->find(first); known != initials->end()) {
      enabled = known->second;
    } else {
      enabled = initials->emplace(first, passes()).first->second;
    }
    if (!enabled) return false;
  }
  if (categoryFilterOn && categoriesOfWord != nullptr) {
    auto [first, last] = categoriesOfWord->equal_range(word.id);
    bool enabled = false;
    for (auto it = first; it != last && !enabled; ++it) enabled = IsCategoryEnabled(it->second);
    if (!enabled) return false;
  }
  return true;
}

std::function<bool(const WordEntry&)> DataManager::FilteredKeep() {
  auto byWord = std::make_shared<const std::unordered_multimap<int, int>>(
      categoryFilterOn ? CategoriesByWord() : std::unordered_multimap<int, int>{});
  auto initials = std::make_shared<InitialMemo>();
  return [this, byWord, initials](const WordEntry& word) {
    if (Empty(word.text) || Empty(word.searchKey)) return false;
    return PassesFilters(word, byWord.get(), initials.get());
  };
}

WordList DataManager::SearchWordsFiltered(const OptText& query, std::size_t limit) {
  if (!isReady || Empty(query)) return {};
  const OptText key = SearchKeyOf(query);
  return Index().Find(key.value_or(""), FilteredKeep(), limit);
}

WordList DataManager::Search(const OptText& query, std::size_t limit) {
  return letterFilterOn || categoryFilterOn ? SearchWordsFiltered(query, limit) : SearchWords(query, limit);
}

WordSearchIndex::Hits DataManager::SearchHits(const OptText& query) {
  if (letterFilterOn || categoryFilterOn) {
    if (!isReady || Empty(query)) return {};
    return Index().FindHits(SearchKeyOf(query).value_or(""), FilteredKeep());
  }
  if (!CanSearchWords(query)) return {};
  return Index().FindHits(SearchKeyOf(query).value_or(""), nullptr);
}

// ---- filters ----

void DataManager::SetLetterFilter(const OptText& letter, bool enabled) {
  if (Empty(letter)) return;
  letterFilter[engine::intl::ToUpperInvariant(*letter)] = enabled;
  for (const auto& [name, record] : letters) {
    if (!record || record->baseLetter != letter || name.empty()) continue;
    auto it = letterFilter.find(engine::intl::ToUpperInvariant(name));
    if (it == letterFilter.end()) continue;
    it->second = enabled;
    return;  // only the first variant follows its base letter
  }
}

void DataManager::SetCategoryFilter(int categoryId, bool enabled) { categoryFilter[categoryId] = enabled; }

bool DataManager::IsCategoryEnabled(int categoryId) const {
  auto it = categoryFilter.find(categoryId);
  return it == categoryFilter.end() || it->second;
}

// ---- random words ----

WordPtr DataManager::GetRandomWord() {
  if (!isReady) {
    Debug::LogWarning("Random word before the data are ready");
    return nullptr;
  }
  if (words.empty()) return nullptr;
  if (!letterFilterOn && !categoryFilterOn)
    return words[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(words.size())))];
  const auto byWord = categoryFilterOn ? CategoriesByWord() : std::unordered_multimap<int, int>{};
  InitialMemo initials;
  WordList candidates;
  for (const auto& word : words) {
    if (word && !Empty(word->text) && PassesFilters(*word, &byWord, &initials)) candidates.push_back(word);
  }
  if (candidates.empty()) return nullptr;
  return candidates[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(candidates.size())))];
}

WordPtr DataManager::GetRandomWordForLetter(std::string_view letter) {
  if (!isReady) {
    Debug::LogWarning("Random word before the data are ready");
    return nullptr;
  }
  if (letter.empty()) return nullptr;
  auto it = wordsByInitial.find(engine::intl::LetterKey(letter, engine::Culture::Current()));
  if (it == wordsByInitial.end() || it->second.empty()) return nullptr;
  const WordList& list = it->second;
  return list[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
}

WordPtr DataManager::GetRandomWordForLetter(char32_t letter) {
  return GetRandomWordForLetter(engine::intl::FromCodePoint(letter));
}

}  // namespace wp
