#pragma once
// Ordering and equality of texts: culture-sensitive (ICU collation) and ordinal.
//
// Culture-sensitive comparison is the culture's default collation at full strength: accents and
// letter case count ("a" < "á" < "b", "a" < "A"), canonically equivalent texts are equal ("a"
// followed by a combining acute equals "á"). Collators are built once per culture and cached;
// the cache is not thread-safe: call these from the main thread only.
//
// Fast path for large lists (100,000 words): compute SortKey once per word, sort by it with
// plain byte comparison (std::string's operator< compares like memcmp), and for a prefix query
// take PrefixKeyRange(query): every word that StartsWith the query has its key inside the range,
// which two binary searches (lower_bound of lower, upper_bound of upper) find in the sorted keys.
// The range is decided at the primary level (base letters), so it may also hold words that differ
// from the query in accents or case only: confirm each of those with StartsWith.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/text/Culture.h"

namespace engine::intl {

// <0, 0 or >0. Culture-sensitive.
int Compare(std::string_view a, std::string_view b, const Culture& culture = Culture::Current());
// Whether s begins with prefix under the culture's collation. A match ends on a character
// boundary of s and takes whole collation units: "ábaco" starts with "á" (composed or not) but
// not with "a"; under cs "chata" starts with "ch" but not with "c" (ch is one letter there).
// Characters that the collation ignores (a soft hyphen) may come before the match. The empty
// prefix is a prefix of every text. Cost: linear in s; the search built for a prefix is kept for
// the next call, so testing many texts against one prefix in a row is the cheap order.
bool StartsWith(std::string_view s, std::string_view prefix, const Culture& culture = Culture::Current());

// StartsWith for one prefix against many texts, with the same answers, remembered by the texts'
// leading characters where those decide them alone: when the prefix and the text's first
// characters are printable ASCII and no contraction of the culture begins with two such characters,
// each of those characters is a collation unit of its own, so the answer depends only on the text's
// first (prefix length + 1) characters. Other texts are tested as StartsWith does. Main thread.
class PrefixTester {
 public:
  PrefixTester(std::string_view prefix, const Culture& culture);
  bool Test(std::string_view s);
  // Whether a text whose first (prefix length + 1) characters are printable ASCII gets its answer
  // from those characters alone (then Test of them answers for the whole text).
  bool DecidedByLead() const { return remember_; }

 private:
  std::string prefix_;
  Culture culture_;
  std::size_t length_ = 0;  // of the prefix, when it is printable ASCII and the culture allows
  bool remember_ = false;
  std::map<std::string, bool, std::less<>> known_;  // leading characters -> answer
};

// Collation key bytes: sign(Compare(a, b)) == sign(SortKey(a).compare(SortKey(b))) under the same
// culture. Keys hold no zero byte. Valid only for the culture (and ICU version) that made them.
std::string SortKey(std::string_view s, const Culture& culture = Culture::Current());

// Makes the same keys as SortKey with a collator of its own, so that a maker can work on another
// thread than the one that made it (one thread at a time per maker). Construct on the main thread.
class SortKeyMaker {
 public:
  explicit SortKeyMaker(const Culture& culture);
  ~SortKeyMaker();
  SortKeyMaker(const SortKeyMaker&) = delete;
  SortKeyMaker& operator=(const SortKeyMaker&) = delete;
  std::string Make(std::string_view s) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

struct PrefixKeyRange {
  std::string lower;
  std::string upper;
  bool Contains(std::string_view key) const { return key >= lower && key <= upper; }
};
// Bounds of the sort keys of the texts that start with prefix at the primary level (see above).
PrefixKeyRange PrefixRange(std::string_view prefix, const Culture& culture = Culture::Current());

// Code point order (which is the byte order of UTF-8).
int CompareOrdinal(std::string_view a, std::string_view b);
// Code point order after simple case folding of each character ("Straße" and "STRASSE" differ).
int CompareOrdinalIgnoreCase(std::string_view a, std::string_view b);
bool EqualsOrdinalIgnoreCase(std::string_view a, std::string_view b);

// Sorts items by the culture's comparison of key(item), keeping the order of equal keys. The key
// projection is called once per item; it returns something convertible to std::string_view.
template <class T, class Projection>
void StableSort(std::vector<T>& items, Projection key, const Culture& culture = Culture::Current()) {
  std::vector<std::pair<std::string, std::size_t>> keys;
  keys.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    keys.emplace_back(SortKey(std::string_view(key(std::as_const(items[i]))), culture), i);
  }
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<T> sorted;
  sorted.reserve(items.size());
  for (const auto& entry : keys) sorted.push_back(std::move(items[entry.second]));
  items.swap(sorted);
}

}  // namespace engine::intl
