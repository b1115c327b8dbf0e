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
  ranked_ = false;
  nextSequence_ = 0;
}

WordSearchIndex::Entry WordSearchIndex::MakeEntry(const WordPtr& word, std::uint64_t sequence) const {
  Entry entry;
  entry.sequence = sequence;
  entry.word = word;
  MakeKeys(entry);
  return entry;
}

void WordSearchIndex::MakeKeys(Entry& entry) const {
  const WordEntry& word = *entry.word;
  entry.searchSortKey = word.searchKey ? engine::intl::SortKey(*word.searchKey, culture_) : std::string();
  entry.textSortKey = engine::intl::SortKey(word.text.value_or(""), culture_);
  entry.keyed = true;
}

void WordSearchIndex::Add(const WordPtr& word) {
  if (!word) return;
  if (!sorted_) {
    // A bulk load: the keys are made by the next Find, so a load that is never searched pays nothing.
    Entry entry;
    entry.sequence = nextSequence_++;
    entry.word = word;
    entries_.push_back(std::move(entry));
    return;
  }
  Entry entry = MakeEntry(word, nextSequence_++);
  entries_.insert(std::upper_bound(entries_.begin(), entries_.end(), entry, kBySearchKey), std::move(entry));
  ranked_ = false;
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
    ranked_ = false;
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
    for (auto& entry : entries_) entry.keyed = false;
    sorted_ = false;
    ranked_ = false;
  }
  if (!sorted_) {
    for (auto& entry : entries_) {
      if (!entry.keyed) MakeKeys(entry);
    }
    std::stable_sort(entries_.begin(), entries_.end(), kBySearchKey);
    sorted_ = true;
  }
  if (!ranked_) {
    std::vector<Entry*> byText;
    byText.reserve(entries_.size());
    for (auto& entry : entries_) byText.push_back(&entry);
    std::sort(byText.begin(), byText.end(), [](const Entry* a, const Entry* b) { return a->textSortKey < b->textSortKey; });
    std::uint32_t rank = 0;
    for (std::size_t i = 0; i < byText.size(); ++i) {
      if (i > 0 && byText[i]->textSortKey != byText[i - 1]->textSortKey) ++rank;
      byText[i]->textRank = rank;
    }
    ranked_ = true;
  }
}

WordList WordSearchIndex::Find(std::string_view key, const std::function<bool(const WordEntry&)>& keep) {
  Prepare();
  auto first = entries_.cbegin();
  auto last = entries_.cend();
  if (!key.empty()) {
    const engine::intl::PrefixKeyRange range = engine::intl::PrefixRange(key, culture_);
    first = std::lower_bound(entries_.cbegin(), entries_.cend(), range.lower,
                             [](const Entry& e, const std::string& k) { return e.searchSortKey < k; });
    last = std::upper_bound(first, entries_.cend(), range.upper,
                            [](const std::string& k, const Entry& e) { return k < e.searchSortKey; });
  }
  std::vector<const Entry*> hits;
  for (auto it = first; it != last; ++it) {
    const WordEntry& word = *it->word;
    if (!word.searchKey) continue;
    if (!key.empty() && !engine::intl::StartsWith(*word.searchKey, key, culture_)) continue;
    if (keep && !keep(word)) continue;
    hits.push_back(&*it);
  }
  std::sort(hits.begin(), hits.end(), [](const Entry* a, const Entry* b) {
    if (a->textRank != b->textRank) return a->textRank < b->textRank;
    return a->sequence < b->sequence;
  });
  WordList result;
  result.reserve(hits.size());
  for (const Entry* hit : hits) result.push_back(hit->word);
  return result;
}

}  // namespace wp
