#pragma once
// The data manager's prefix index over the words' search keys. Each word carries two collation
// keys: one of its search key (to find the range of keys a query's prefix can match) and one of its
// text (to order the hits). Keys belong to the culture that made them; a change of the current
// culture rebuilds them on the next Find.
//
// Cost: during a bulk load (after Clear) Add only appends; the next Find makes the keys of the new
// words and sorts once (about as much as one unindexed search). After that Add makes its keys at
// once and is O(n), and the next Find ranks the texts again (O(n log n)). Find is two binary
// searches, one culture prefix test per key in the range and a sort of the hits by text rank.
// Records are held, not owned: the index answers the records the data manager holds.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "content/records/ContentRecords.h"
#include "engine/text/Culture.h"

namespace wp {

class WordSearchIndex {
 public:
  // Empties the index; the words added next are sorted once, by the next Find.
  void Clear();
  // Appends the word after every word added before (the list order); reads text and searchKey.
  void Add(const WordPtr& word);
  // Removes that very record; nothing when it is not indexed.
  void Remove(const WordEntry* word);
  // Makes the keys again after the word's text or search key changed; keeps its list order.
  void Rekey(const WordPtr& word);
  std::size_t size() const { return entries_.size(); }

  // Every indexed word whose search key starts with key under the current culture's collation and
  // that keep accepts (null keep: all), ordered by text with the culture's comparison; words with
  // equal texts keep list order. The empty key matches every word with a search key.
  WordList Find(std::string_view key, const std::function<bool(const WordEntry&)>& keep);

 private:
  struct Entry {
    std::string searchSortKey;
    std::string textSortKey;
    std::uint64_t sequence = 0;
    WordPtr word;
    bool keyed = false;        // the two keys are made
    std::uint32_t textRank = 0;  // position of textSortKey among all entries' (equal keys, equal rank)
  };

  Entry MakeEntry(const WordPtr& word, std::uint64_t sequence) const;
  void MakeKeys(Entry& entry) const;
  void Prepare();

  std::vector<Entry> entries_;  // by searchSortKey once sorted_
  bool sorted_ = false;
  // The hits of a Find are ordered by textRank; an added or re-keyed word makes the next Find
  // rank every entry again (one sort of the text keys).
  bool ranked_ = false;
  std::uint64_t nextSequence_ = 0;
  engine::Culture culture_ = engine::Culture::Current();
};

}  // namespace wp
