#include "content/data/WordSearchIndex.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "engine/text/Collation.h"

namespace wp {
namespace {

using Maker = engine::intl::SortKeyMaker;

// Below this many words one thread makes every key: starting threads would cost more than it saves.
constexpr std::size_t kWordsPerExtraThread = 5000;
constexpr unsigned kMaxKeyThreads = 4;

// The first eight bytes of a key as a number that orders like the bytes (zero-padded).
std::uint64_t Head(const std::string& key) {
  std::uint64_t head = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    head = (head << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
  }
  return head;
}

// Orders positions by (key, position). The sort moves (head, position) pairs held side by side, so
// most comparisons touch no record: with a million words, following every comparison to its two
// keys costs more than making the keys.
template <class Entries, class Key>
void SortByKey(const Entries& entries, std::vector<std::uint32_t>& positions, Key key) {
  struct Item {
    std::uint64_t head;
    std::uint32_t position;
  };
  std::vector<Item> items;
  items.reserve(positions.size());
  for (const std::uint32_t p : positions) items.push_back({Head(entries[p].*key), p});
  std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    if (a.head != b.head) return a.head < b.head;
    const int order = (entries[a.position].*key).compare(entries[b.position].*key);
    return order != 0 ? order < 0 : a.position < b.position;
  });
  for (std::size_t i = 0; i < items.size(); ++i) positions[i] = items[i].position;
}

}  // namespace

struct WordSearchIndex::KeyMakers {
  std::vector<std::unique_ptr<Maker>> makers;
};

// Made here, on the main thread, as collators must be.
std::shared_ptr<const WordSearchIndex::KeyMakers> WordSearchIndex::MakersFor(const engine::Culture& culture,
                                                                             std::size_t words) {
  const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t wanted = std::max<std::size_t>(1, words / kWordsPerExtraThread);
  const std::size_t count = std::min<std::size_t>({wanted, hardware, kMaxKeyThreads});
  auto result = std::make_shared<KeyMakers>();
  for (std::size_t i = 0; i < count; ++i) result->makers.push_back(std::make_unique<Maker>(culture));
  return result;
}

WordSearchIndex::~WordSearchIndex() { FinishBuild(); }

WordSearchIndex::Table WordSearchIndex::MakeTable(const WordList& words, const engine::Culture& culture,
                                                  const KeyMakers& keyMakers) {
  const auto& makers = keyMakers.makers;
  Table table;
  table.culture = culture;
  table.entries.resize(words.size());
  auto makeRange = [&](const Maker& maker, std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) {
      Entry& entry = table.entries[i];
      entry.word = words[i];
      if (!entry.word) continue;
      if (entry.word->searchKey) entry.searchSortKey = maker.Make(*entry.word->searchKey);
      entry.textSortKey = maker.Make(entry.word->text.value_or(""));
    }
  };
  {
    const std::size_t n = words.size();
    const std::size_t parts = makers.size();
    std::vector<std::thread> helpers;
    for (std::size_t part = 1; part < parts; ++part) {
      helpers.emplace_back(makeRange, std::cref(*makers[part]), n * part / parts, n * (part + 1) / parts);
    }
    makeRange(*makers.front(), 0, n / parts);
    for (auto& helper : helpers) helper.join();
  }
  // Null records (a list edited by hand) are left out.
  std::vector<std::uint32_t> positions;
  positions.reserve(words.size());
  for (std::uint32_t i = 0; i < table.entries.size(); ++i) {
    if (table.entries[i].word) positions.push_back(i);
  }
  table.bySearch = positions;
  table.byText = std::move(positions);
  auto sortBySearch = [&] { SortByKey(table.entries, table.bySearch, &Entry::searchSortKey); };
  std::thread helper;
  if (makers.size() > 1)
    helper = std::thread(sortBySearch);
  else
    sortBySearch();
  SortByKey(table.entries, table.byText, &Entry::textSortKey);
  if (helper.joinable()) helper.join();
  table.searchLeads.reserve(table.bySearch.size());
  for (const std::uint32_t p : table.bySearch) table.searchLeads.push_back(LeadOf(*table.entries[p].word));
  Rank(table);
  return table;
}

void WordSearchIndex::Rank(Table& table) {
  table.rank.assign(table.entries.size(), 0);
  for (std::uint32_t i = 0; i < table.byText.size(); ++i) table.rank[table.byText[i]] = i;
  table.searchRanks.resize(table.bySearch.size());
  for (std::size_t i = 0; i < table.bySearch.size(); ++i) table.searchRanks[i] = table.rank[table.bySearch[i]];
  table.ranked = true;
}

void WordSearchIndex::Clear() {
  FinishBuild();
  table_ = Table{};
  table_.culture = engine::Culture::Current();
}

std::shared_ptr<void> WordSearchIndex::ClearAndTake() {
  FinishBuild();
  auto old = std::make_shared<Table>(std::move(table_));
  table_ = Table{};
  table_.culture = engine::Culture::Current();
  return old;
}

void WordSearchIndex::Build(const WordList& words) {
  FinishBuild();
  const engine::Culture culture = engine::Culture::Current();
  table_ = MakeTable(words, culture, *MakersFor(culture, words.size()));
}

void WordSearchIndex::StartBuild(WordList words) {
  FinishBuild();
  const engine::Culture culture = engine::Culture::Current();
  const std::size_t count = words.size();
  pending_ = std::async(std::launch::async, [words = std::move(words), culture, makers = MakersFor(culture, count)] {
    return MakeTable(words, culture, *makers);
  });
}

void WordSearchIndex::FinishBuild() {
  if (pending_.valid()) table_ = pending_.get();
}

bool WordSearchIndex::Building() const {
  return pending_.valid() && pending_.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

std::size_t WordSearchIndex::size() {
  FinishBuild();
  return table_.bySearch.size();
}

WordSearchIndex::Entry WordSearchIndex::MakeEntry(const WordPtr& word) const {
  Entry entry;
  entry.word = word;
  if (word->searchKey) entry.searchSortKey = engine::intl::SortKey(*word->searchKey, table_.culture);
  entry.textSortKey = engine::intl::SortKey(word->text.value_or(""), table_.culture);
  return entry;
}

// Puts an entry's position into both orders.
void WordSearchIndex::Insert(std::uint32_t position) {
  const auto& entries = table_.entries;
  const Entry& entry = entries[position];
  auto place = [&](std::vector<std::uint32_t>& order, std::string Entry::*key) {
    auto at = std::lower_bound(order.begin(), order.end(), position, [&](std::uint32_t a, std::uint32_t b) {
      const int c = (entries[a].*key).compare(entry.*key);
      return c != 0 ? c < 0 : a < b;
    });
    const auto index = at - order.begin();
    order.insert(at, position);
    return index;
  };
  const auto at = place(table_.bySearch, &Entry::searchSortKey);
  table_.searchLeads.insert(table_.searchLeads.begin() + at, LeadOf(*entry.word));
  place(table_.byText, &Entry::textSortKey);
  table_.ranked = false;  // renumbered by the next Find
}

// Takes an entry's position out of both orders.
void WordSearchIndex::Unlink(std::uint32_t position) {
  auto& bySearch = table_.bySearch;
  if (auto at = std::find(bySearch.begin(), bySearch.end(), position); at != bySearch.end()) {
    table_.searchLeads.erase(table_.searchLeads.begin() + (at - bySearch.begin()));
    bySearch.erase(at);
  }
  std::erase(table_.byText, position);
  table_.ranked = false;
}

void WordSearchIndex::Add(const WordPtr& word) {
  if (!word) return;
  FinishBuild();
  Prepare();
  const auto position = static_cast<std::uint32_t>(table_.entries.size());
  table_.entries.push_back(MakeEntry(word));
  table_.rank.push_back(0);
  Insert(position);
}

void WordSearchIndex::Remove(const WordEntry* word) {
  FinishBuild();
  auto& entries = table_.entries;
  auto it = std::find_if(entries.begin(), entries.end(), [word](const Entry& e) { return e.word.get() == word; });
  if (it == entries.end()) return;
  const auto position = static_cast<std::uint32_t>(it - entries.begin());
  Unlink(position);
  entries.erase(it);
  for (auto* order : {&table_.bySearch, &table_.byText}) {
    for (auto& p : *order) p -= p > position ? 1 : 0;
  }
  table_.rank.resize(entries.size());
}

void WordSearchIndex::Rekey(const WordPtr& word) {
  if (!word) return;
  FinishBuild();
  auto& entries = table_.entries;
  auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.word == word; });
  if (it == entries.end()) return;
  const auto position = static_cast<std::uint32_t>(it - entries.begin());
  Unlink(position);
  *it = MakeEntry(word);
  Insert(position);
}

void WordSearchIndex::Prepare() {
  FinishBuild();
  if (engine::Culture::Current() != table_.culture) {
    WordList words;
    words.reserve(table_.entries.size());
    for (const auto& entry : table_.entries) words.push_back(entry.word);
    Build(words);
  }
  if (!table_.ranked) Rank(table_);
}

WordSearchIndex::Lead WordSearchIndex::LeadOf(const WordEntry& word) {
  Lead lead;
  if (!word.searchKey) return lead;
  const std::string& key = *word.searchKey;
  const std::size_t copied = std::min(key.size(), kLeadBytes);
  std::copy_n(key.begin(), copied, lead.bytes);
  lead.size = static_cast<std::uint8_t>(key.size() > kLeadBytes ? kLeadBytes + 1 : key.size());
  return lead;
}

std::pair<std::size_t, std::size_t> WordSearchIndex::RangeOf(std::string_view key) const {
  const auto& entries = table_.entries;
  const auto& order = table_.bySearch;
  auto first = order.cbegin();
  auto last = order.cend();
  if (!key.empty()) {
    const engine::intl::PrefixKeyRange range = engine::intl::PrefixRange(key, table_.culture);
    first = std::lower_bound(order.cbegin(), order.cend(), range.lower,
                             [&](std::uint32_t p, const std::string& k) { return entries[p].searchSortKey < k; });
    last = std::upper_bound(first, order.cend(), range.upper,
                            [&](const std::string& k, std::uint32_t p) { return k < entries[p].searchSortKey; });
  }
  return {static_cast<std::size_t>(first - order.cbegin()), static_cast<std::size_t>(last - order.cbegin())};
}

WordPtr WordSearchIndex::Hits::At(std::size_t position) {
  if (index_ == nullptr || position >= ranks_.size()) return nullptr;
  const auto nth = ranks_.begin() + static_cast<std::ptrdiff_t>(position);
  if (placed_ != position) std::nth_element(ranks_.begin(), nth, ranks_.end());
  placed_ = position;
  const Table& table = index_->table_;
  // A list kept past a change of the index answers null rather than reading past its orders.
  if (*nth >= table.byText.size() || table.byText[*nth] >= table.entries.size()) return nullptr;
  return table.entries[table.byText[*nth]].word;
}

WordSearchIndex::Hits WordSearchIndex::FindHits(std::string_view key,
                                                const std::function<bool(const WordEntry&)>& keep) {
  Prepare();
  const auto [first, last] = RangeOf(key);
  const auto& entries = table_.entries;
  engine::intl::PrefixTester prefix(key, table_.culture);
  Hits hits;
  hits.index_ = this;
  hits.ranks_.reserve(last - first);
  // The lead decides the prefix test when it holds the whole key, or the key's first (query + 1)
  // bytes in printable ASCII where the tester answers from those; neighbours in search order
  // mostly share those bytes, so the last answer is kept for the next.
  const std::size_t decisive = key.size() + 1;
  const bool byLead = prefix.DecidedByLead() && decisive <= kLeadBytes;
  std::string_view lastLead;
  bool lastAnswer = false;
  auto testLead = [&](const Lead& lead, std::size_t i) {
    if (lead.size == kNoKey) return false;
    if (key.empty()) return true;
    std::string_view view(lead.bytes, std::min<std::size_t>(lead.size, kLeadBytes));
    const std::string_view start = view.substr(0, decisive);
    if (byLead && std::all_of(start.begin(), start.end(), [](char c) { return c >= 0x20 && c < 0x7f; })) {
      view = start;
    } else if (lead.size > kLeadBytes) {
      return prefix.Test(*entries[table_.bySearch[i]].word->searchKey);
    }
    if (view == lastLead && !lastLead.empty()) return lastAnswer;
    lastAnswer = prefix.Test(view);
    lastLead = view;
    return lastAnswer;
  };
  for (std::size_t i = first; i < last; ++i) {
    bool accepted;
    if (keep) {
      const WordEntry& word = *entries[table_.bySearch[i]].word;
      accepted = word.searchKey && (key.empty() || prefix.Test(*word.searchKey)) && keep(word);
    } else {
      accepted = testLead(table_.searchLeads[i], i);
    }
    if (accepted) hits.ranks_.push_back(table_.searchRanks[i]);
  }
  return hits;
}

WordList WordSearchIndex::Find(std::string_view key, const std::function<bool(const WordEntry&)>& keep,
                               std::size_t limit) {
  Prepare();
  const auto& entries = table_.entries;
  const auto& order = table_.bySearch;
  const auto [begin, end] = RangeOf(key);
  const auto first = order.cbegin() + static_cast<std::ptrdiff_t>(begin);
  const auto last = order.cbegin() + static_cast<std::ptrdiff_t>(end);
  engine::intl::PrefixTester prefix(key, table_.culture);
  auto accepts = [&](const WordEntry& word) {
    if (!word.searchKey) return false;
    if (!key.empty() && !prefix.Test(*word.searchKey)) return false;
    return !keep || keep(word);
  };
  const auto& rank = table_.rank;
  // Ranks are unique, so ordering by rank alone keeps equal texts in list order.
  std::vector<std::uint32_t> ranks;
  ranks.reserve(static_cast<std::size_t>(last - first));
  WordList result;
  if (limit == kAll) {
    for (auto it = first; it != last; ++it) {
      if (accepts(*entries[*it].word)) ranks.push_back(rank[*it]);
    }
    std::sort(ranks.begin(), ranks.end());
    result.reserve(ranks.size());
  } else {
    // The candidates leave a heap in text order and are tested only until enough are accepted;
    // their ranks are copied in one sweep, without visiting the records.
    const auto from = table_.searchRanks.begin() + (first - order.cbegin());
    ranks.assign(from, from + (last - first));
    std::make_heap(ranks.begin(), ranks.end(), std::greater<>());
    std::vector<std::uint32_t> accepted;
    for (auto end = ranks.end(); end != ranks.begin() && accepted.size() < limit; --end) {
      std::pop_heap(ranks.begin(), end, std::greater<>());
      const std::uint32_t candidate = *(end - 1);
      if (accepts(*entries[table_.byText[candidate]].word)) accepted.push_back(candidate);
    }
    ranks.swap(accepted);
    result.reserve(ranks.size());
  }
  for (const std::uint32_t r : ranks) result.push_back(entries[table_.byText[r]].word);
  return result;
}

}  // namespace wp
