#pragma once
// The data manager's prefix index over the words' search keys. Words are ordered twice, by the
// collation key of their search key (to find the range of words a query's prefix can match) and by
// the collation key of their text (to order the hits). Orders belong to the culture that made them;
// a change of the current culture makes them again on the next Find. The keys themselves are not
// kept (a million words would hold 200 MB of them): each binary search makes the keys it compares.
//
// Cost: Build makes two keys per word and sorts twice; with many words it shares the key making
// among a few worker threads, and StartBuild runs all of it on a thread of its own, so that the
// caller can go on loading (the index answers nothing else until it is finished). Add, Rekey and
// Remove make O(log n) keys and move O(n) 32-bit positions; the next Find then renumbers the text
// order once (O(n), no sort). Find is two binary searches (O(log n) keys made), one culture prefix
// test per word in the range and an ordering of the hits by text: a full sort, or with a limit a
// heap that stops after the first `limit` hits (O(range) plus O(limit log range)). FindHits counts
// the hits and picks one position at a time by partial selection (O(range) each, no sort); without
// a filter it reads only the index's own arrays, in order. Memory: 20 bytes a word (the
// positions of the two orders and their ranks, and the first bytes of each search key).
// The index holds no records: its positions are positions in the list it was made for (the data
// manager's words), which answers the records. Main thread only, except for the worker that
// StartBuild starts, which touches only its own copy of the list.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/records/ContentRecords.h"
#include "engine/text/Culture.h"

namespace wp {

class WordSearchIndex {
 public:
  // The index of this list, which its owner keeps and changes only as said below; the index
  // holds positions in it, not records. A list whose length no longer matches is indexed again.
  explicit WordSearchIndex(const WordList& list) : list_(list) {}
  WordSearchIndex(const WordSearchIndex&) = delete;
  WordSearchIndex& operator=(const WordSearchIndex&) = delete;
  ~WordSearchIndex();

  // Empties the index (a build still running is waited for and dropped).
  void Clear();
  // Clear that hands the old contents over instead of freeing them, so that the caller frees a
  // large index where it costs no frame (on a worker thread).
  std::shared_ptr<void> ClearAndTake();
  // Indexes the list as it is, with the current culture's keys.
  void Build();
  // Build on a worker thread from a copy of the list as it will be when the build is taken (every
  // other call waits for it first). Reads text and searchKey of each word; they must not change
  // until then (the data manager's load does not touch them). The copy is freed with the build.
  void StartBuild(WordList words);
  // Waits for a build StartBuild started; nothing when none runs.
  void FinishBuild();
  // Whether a build StartBuild started is still running (FinishBuild would wait for it).
  bool Building() const;

  // The word just appended to the list (its last element); its keys are made at once.
  void Add(const WordPtr& word);
  // That very record, which the owner erases from the list right after; nothing when it is not
  // in the list.
  void Remove(const WordEntry* word);
  // Makes the keys again after the word's text or search key changed; keeps its list order.
  void Rekey(const WordPtr& word);
  // The length of the list the index covers.
  std::size_t size();

  static constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();
  // Every indexed word whose search key starts with key under the current culture's collation and
  // that keep accepts (null keep: all), ordered by text with the culture's comparison; words with
  // equal texts keep list order. The empty key matches every word with a search key. With a
  // limit: the first `limit` of that list, found without ordering the rest.
  WordList Find(std::string_view key, const std::function<bool(const WordEntry&)>& keep, std::size_t limit = kAll);

  // Find's hits counted, not ordered: At(i) is Find(key, keep)[i], selected when asked (O(size),
  // no sort). Valid until the index changes.
  class Hits {
   public:
    std::size_t size() const { return ranks_.size(); }
    bool empty() const { return ranks_.empty(); }
    WordPtr At(std::size_t position);

   private:
    friend class WordSearchIndex;
    const WordSearchIndex* index_ = nullptr;
    std::vector<std::uint32_t> ranks_;  // unordered, except what At has placed
    std::size_t placed_ = kAll;         // the position the last At put in its place
  };
  // Without keep, the words' search keys are tested from the index's own copy of their first
  // bytes where those decide (the common case), so no record is visited: O(range).
  Hits FindHits(std::string_view key, const std::function<bool(const WordEntry&)>& keep);

 private:
  // The first bytes of a search key: size is the key's size up to kLeadBytes, kLeadBytes + 1 when
  // the key is longer, kNoKey for a word without a search key.
  static constexpr std::size_t kLeadBytes = 7;
  static constexpr std::uint8_t kNoKey = 0xff;
  struct Lead {
    char bytes[kLeadBytes] = {};
    std::uint8_t size = kNoKey;
  };
  static Lead LeadOf(const WordEntry& word);

  // Everything a build makes; positions are indices into the list. The collation
  // keys are not kept: a build makes them once to sort, and the binary searches of a Find, Add or
  // Rekey make the few they compare (about 2 log n).
  struct Table {
    engine::Culture culture;
    std::size_t count = 0;                   // the list's length the orders cover
    std::vector<std::uint32_t> bySearch;     // positions ordered by (search key's sort key, position)
    std::vector<Lead> searchLeads;           // lead of bySearch[i]'s search key
    std::vector<std::uint32_t> byText;       // positions ordered by (text's sort key, position)
    std::vector<std::uint32_t> searchRanks;  // rank of bySearch[i], when ranked (read in one sweep)
    bool ranked = false;
  };

  // One collator per thread that makes keys (at least one), made on the main thread.
  struct KeyMakers;
  static std::shared_ptr<const KeyMakers> MakersFor(const engine::Culture& culture, std::size_t words);
  static Table MakeTable(const WordList& words, const engine::Culture& culture, const KeyMakers& makers);
  static void Rank(Table& table);
  // The sort keys the orders are made of: empty for a word without a search key; the text's key
  // counts a null text as empty.
  std::string SearchSortKey(const WordEntry& word) const;
  std::string TextSortKey(const WordEntry& word) const;
  void Insert(std::uint32_t position);
  void Unlink(std::uint32_t position);
  void Prepare();
  // The range of bySearch that a key's prefix can match.
  std::pair<std::size_t, std::size_t> RangeOf(std::string_view key) const;

  const WordList& list_;
  Table table_;
  std::future<Table> pending_;
};

}  // namespace wp
