#include "content/data/WordSearchIndex.h"

#include <algorithm>

#include "engine/text/Collation.h"

namespace wp {
namespace {

constexpr auto kBySearchKey = [](const auto& a, const auto& b) { return a.searchSortKey < b.searchSortKey; };

}  // namespace

void WordSearchIndex::Clear() {
  entries_.clear();
  sorted_ = false;  // words added from now on are sorted once, by the next Find
  nextSequence_ = 0;
}

WordSearchIndex::Entry WordSearchIndex::MakeEntry(const WordPtr& word, std::uint64_t sequence) const {
  Entry entry;
  entry.sequence = sequence;
  entry.word = word;
  if (word->searchKey) entry.searchSortKey = engine::Text::SortKey(*word->searchKey, culture_);
  entry.textSortKey = engine::Text::SortKey(word->text.value_or(""), culture_);
  return entry;
}

void WordSearchIndex::Add(const WordPtr& word) {
  if (!word) return;
  Entry entry = MakeEntry(word, nextSequence_++);
  if (sorted_) {
    entries_.insert(std::upper_bound(entries_.begin(), entries_.end(), entry, kBySearchKey), std::move(entry));
  } else {
    entries_.push_back(std::move(entry));
  }
}

void WordSearchIndex::Remove(const WordEntry* word) {
  std::erase_if(entries_, [word](const Entry& e) { return e.word.get() == word; });
}

void WordSearchIndex::Rekey(const WordPtr& word) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->word != word) continue;
    const std::uint64_t sequence = it->sequence;
    entries_.erase(it);
    Entry entry = MakeEntry(word, sequence);
    if (sorted_) {
      entries_.insert(std::upper_bound(entries_.begin(), entries_.end(), entry, kBySearchKey),
                      std::move(entry));
    } else {
      entries_.push_back(std::move(entry));
    }
    return;
  }
}

void WordSearchIndex::Prepare() {
  const engine::Culture current = engine::Culture::Current();
  if (current != culture_) {
    culture_ = current;
    for (auto& entry : entries_) entry = MakeEntry(entry.word, entry.sequence);
    sorted_ = false;
  }
  if (!sorted_) {
    std::stable_sort(entries_.begin(), entries_.end(), kBySearchKey);
    sorted_ = true;
  }
}

WordList WordSearchIndex::Find(std::string_view key, const std::function<bool(const WordEntry&)>& keep) {
  Prepare();
  auto first = entries_.cbegin();
  auto last = entries_.cend();
  if (!key.empty()) {
    const engine::Text::PrefixKeyRange range = engine::Text::PrefixRange(key, culture_);
    first = std::lower_bound(entries_.cbegin(), entries_.cend(), range.lower,
                             [](const Entry& e, const std::string& k) { return e.searchSortKey < k; });
    last = std::upper_bound(first, entries_.cend(), range.upper,
                            [](const std::string& k, const Entry& e) { return k < e.searchSortKey; });
  }
  std::vector<const Entry*> hits;
  for (auto it = first; it != last; ++it) {
    const WordEntry& word = *it->word;
    if (!word.searchKey) continue;
    if (!key.empty() && !engine::Text::StartsWith(*word.searchKey, key, culture_)) continue;
    if (keep && !keep(word)) continue;
    hits.push_back(&*it);
  }
  std::sort(hits.begin(), hits.end(), [](const Entry* a, const Entry* b) {
    if (int c = a->textSortKey.compare(b->textSortKey); c != 0) return c < 0;
    return a->sequence < b->sequence;
  });
  WordList result;
  result.reserve(hits.size());
  for (const Entry* hit : hits) result.push_back(hit->word);
  return result;
}

}  // namespace wp
