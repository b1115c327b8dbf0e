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

// One build's collation keys of one kind, made side by side and read by position: the bytes of
// every key in one block, so that a million keys cost two allocations that leave no holes when
// they are freed.
struct Keys {
  std::string bytes;
  std::vector<std::size_t> ends;  // ends[i]: one past key i in bytes

  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends[i - 1];
    return std::string_view(bytes).substr(begin, ends[i] - begin);
  }
  void Append(std::string_view key) {
    bytes.append(key);
    ends.push_back(bytes.size());
  }
  // Appends the other's keys after these.
  void Join(const Keys& other) {
    const std::size_t base = bytes.size();
    bytes.append(other.bytes);
    for (const std::size_t end : other.ends) ends.push_back(base + end);
  }
};

// The first eight bytes of a key as a number that orders like the bytes (zero-padded).
std::uint64_t Head(std::string_view key) {
  std::uint64_t head = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    head = (head << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
  }
  return head;
}

// Orders positions by (key, position). The sort moves (head, position) pairs held side by side, so
// most comparisons touch no key: with a million words, following every comparison to its two
// keys costs more than making the keys.
void SortByKey(const Keys& keys, std::vector<std::uint32_t>& positions) {
  struct Item {
    std::uint64_t head;
    std::uint32_t position;
  };
  std::vector<Item> items;
  items.reserve(positions.size());
  for (const std::uint32_t p : positions) items.push_back({Head(keys[p]), p});
  std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    if (a.head != b.head) return a.head < b.head;
    const int order = keys[a.position].compare(keys[b.position]);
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
  const std::size_t n = words.size();
  table.count = n;
  const std::size_t parts = makers.size();
  std::vector<Keys> searchKeys(parts), textKeys(parts);
  auto makeRange = [&](std::size_t part, std::size_t first, std::size_t last) {
    const Maker& maker = *makers[part];
    Keys& search = searchKeys[part];
    Keys& text = textKeys[part];
    search.ends.reserve(last - first);
    text.ends.reserve(last - first);
    for (std::size_t i = first; i < last; ++i) {
      const WordEntry* word = words[i].get();
      search.Append(word && word->searchKey ? maker.Make(*word->searchKey) : std::string());
      text.Append(word ? maker.Make(word->text.value_or("")) : std::string());
    }
  };
  {
    std::vector<std::thread> helpers;
    for (std::size_t part = 1; part < parts; ++part) {
      helpers.emplace_back(makeRange, part, n * part / parts, n * (part + 1) / parts);
    }
    makeRange(0, 0, n / parts);
    for (auto& helper : helpers) helper.join();
  }
  for (std::size_t part = 1; part < parts; ++part) {
    searchKeys.front().Join(searchKeys[part]);
    textKeys.front().Join(textKeys[part]);
    searchKeys[part] = Keys{};
    textKeys[part] = Keys{};
  }
  // Null records (a list edited by hand) are left out.
  std::vector<std::uint32_t> positions;
  positions.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    if (words[i]) positions.push_back(i);
  }
  table.bySearch = positions;
  table.byText = std::move(positions);
  auto sortBySearch = [&] { SortByKey(searchKeys.front(), table.bySearch); };
  std::thread helper;
  if (parts > 1)
    helper = std::thread(sortBySearch);
  else
    sortBySearch();
  SortByKey(textKeys.front(), table.byText);
  if (helper.joinable()) helper.join();
  table.searchLeads.reserve(table.bySearch.size());
  for (const std::uint32_t p : table.bySearch) table.searchLeads.push_back(LeadOf(*words[p]));
  Rank(table);
  return table;
}

void WordSearchIndex::Rank(Table& table) {
  std::vector<std::uint32_t> rank(table.count, 0);  // position -> its place in byText
  for (std::uint32_t i = 0; i < table.byText.size(); ++i) rank[table.byText[i]] = i;
  table.searchRanks.resize(table.bySearch.size());
  for (std::size_t i = 0; i < table.bySearch.size(); ++i) table.searchRanks[i] = rank[table.bySearch[i]];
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

void WordSearchIndex::Build() {
  FinishBuild();
  const engine::Culture culture = engine::Culture::Current();
  table_ = MakeTable(list_, culture, *MakersFor(culture, list_.size()));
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
  return table_.count;
}

std::string WordSearchIndex::SearchSortKey(const WordEntry& word) const {
  return word.searchKey ? engine::intl::SortKey(*word.searchKey, table_.culture) : std::string();
}

std::string WordSearchIndex::TextSortKey(const WordEntry& word) const {
  return engine::intl::SortKey(word.text.value_or(""), table_.culture);
}

// Puts a word's position into both orders; the binary searches make the keys they compare.
void WordSearchIndex::Insert(std::uint32_t position) {
  const auto& words = list_;
  const WordEntry& word = *words[position];
  auto place = [&](std::vector<std::uint32_t>& order, std::string (WordSearchIndex::*keyOf)(const WordEntry&) const) {
    const std::string key = (this->*keyOf)(word);
    auto at = std::lower_bound(order.begin(), order.end(), position, [&](std::uint32_t a, std::uint32_t b) {
      const int c = (this->*keyOf)(*words[a]).compare(key);
      return c != 0 ? c < 0 : a < b;
    });
    const auto index = at - order.begin();
    order.insert(at, position);
    return index;
  };
  const auto at = place(table_.bySearch, &WordSearchIndex::SearchSortKey);
  table_.searchLeads.insert(table_.searchLeads.begin() + at, LeadOf(word));
  place(table_.byText, &WordSearchIndex::TextSortKey);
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
  const bool appended = !list_.empty() && list_.back() == word && table_.count + 1 == list_.size();
  if (!appended || engine::Culture::Current() != table_.culture) {
    Build();  // the list changed some other way too, or the orders are another culture's
    return;
  }
  Insert(static_cast<std::uint32_t>(table_.count++));
}

void WordSearchIndex::Remove(const WordEntry* word) {
  FinishBuild();
  const auto& words = list_;
  auto it = std::find_if(words.begin(), words.end(), [word](const WordPtr& w) { return w.get() == word; });
  if (it == words.end() || table_.count != words.size()) return;
  const auto position = static_cast<std::uint32_t>(it - words.begin());
  Unlink(position);
  --table_.count;
  for (auto* order : {&table_.bySearch, &table_.byText}) {
    for (auto& p : *order) p -= p > position ? 1 : 0;
  }
}

void WordSearchIndex::Rekey(const WordPtr& word) {
  if (!word) return;
  FinishBuild();
  const auto& words = list_;
  if (table_.count != words.size()) {
    Build();  // the list changed behind the index's back
    return;
  }
  auto it = std::find(words.begin(), words.end(), word);
  if (it == words.end()) return;
  const auto position = static_cast<std::uint32_t>(it - words.begin());
  Unlink(position);
  Insert(position);
}

void WordSearchIndex::Prepare() {
  FinishBuild();
  if (engine::Culture::Current() != table_.culture || table_.count != list_.size()) Build();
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
  const auto& words = list_;
  const auto& order = table_.bySearch;
  auto first = order.cbegin();
  auto last = order.cend();
  if (!key.empty()) {
    const engine::intl::PrefixKeyRange range = engine::intl::PrefixRange(key, table_.culture);
    first = std::lower_bound(order.cbegin(), order.cend(), range.lower,
                             [&](std::uint32_t p, const std::string& k) { return SearchSortKey(*words[p]) < k; });
    last = std::upper_bound(first, order.cend(), range.upper,
                            [&](const std::string& k, std::uint32_t p) { return k < SearchSortKey(*words[p]); });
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
  const WordList& words = index_->list_;
  if (*nth >= table.byText.size() || table.byText[*nth] >= words.size()) return nullptr;
  return words[table.byText[*nth]];
}

WordSearchIndex::Hits WordSearchIndex::FindHits(std::string_view key,
                                                const std::function<bool(const WordEntry&)>& keep) {
  Prepare();
  const auto [first, last] = RangeOf(key);
  const auto& words = list_;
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
      return prefix.Test(*words[table_.bySearch[i]]->searchKey);
    }
    if (view == lastLead && !lastLead.empty()) return lastAnswer;
    lastAnswer = prefix.Test(view);
    lastLead = view;
    return lastAnswer;
  };
  for (std::size_t i = first; i < last; ++i) {
    bool accepted;
    if (keep) {
      const WordEntry& word = *words[table_.bySearch[i]];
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
  const auto& words = list_;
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
  // Ranks are unique, so ordering by rank alone keeps equal texts in list order.
  std::vector<std::uint32_t> ranks;
  ranks.reserve(static_cast<std::size_t>(last - first));
  WordList result;
  if (limit == kAll) {
    for (auto it = first; it != last; ++it) {
      if (accepts(*words[*it])) ranks.push_back(table_.searchRanks[static_cast<std::size_t>(it - order.cbegin())]);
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
      if (accepts(*words[table_.byText[candidate]])) accepted.push_back(candidate);
    }
    ranks.swap(accepted);
    result.reserve(ranks.size());
  }
  for (const std::uint32_t r : ranks) result.push_back(words[table_.byText[r]]);
  return result;
}

}  // namespace wp
