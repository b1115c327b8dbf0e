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
// a filter it reads only the index's own arrays, in order. Memory: 36 bytes a word.
// Records are held, not owned: the index answers the records the data manager holds. Main thread
// only, except for the worker that StartBuild starts, which touches only its own copy of the list.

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
  WordSearchIndex() = default;
  WordSearchIndex(const WordSearchIndex&) = delete;
  WordSearchIndex& operator=(const WordSearchIndex&) = delete;
  ~WordSearchIndex();

  // Empties the index (a build still running is waited for and dropped).
  void Clear();
  // Clear that hands the old contents over instead of freeing them, so that the caller frees a
  // large index where it costs no frame (on a worker thread).
  std::shared_ptr<void> ClearAndTake();
  // Replaces the index by these words in list order, with the current culture's keys. Reads text
  // and searchKey of each word; they must not change until the build is finished.
  void Build(const WordList& words);
  // Build on a worker thread; every other call waits for it first. The words must not change
  // until then (the data manager's load does not touch them).
  void StartBuild(WordList words);
  // Waits for a build StartBuild started; nothing when none runs.
  void FinishBuild();
  // Whether a build StartBuild started is still running (FinishBuild would wait for it).
  bool Building() const;

  // Appends the word after every word added before (the list order); its keys are made at once.
  void Add(const WordPtr& word);
  // Removes that very record; nothing when it is not indexed.
  void Remove(const WordEntry* word);
  // Makes the keys again after the word's text or search key changed; keeps its list order.
  void Rekey(const WordPtr& word);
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

  // Everything a build makes; positions are indices into words (the list order). The collation
  // keys are not kept: a build makes them once to sort, and the binary searches of a Find, Add or
  // Rekey make the few they compare (about 2 log n), so a large index costs 36 bytes a word.
  struct Table {
    engine::Culture culture;
    WordList words;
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

  Table table_;
  std::future<Table> pending_;
};

}  // namespace wp
