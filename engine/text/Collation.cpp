#include "engine/text/Collation.h"

#include <algorithm>
#include <map>
#include <memory>

#include <unicode/coll.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/usearch.h>
#include <unicode/uset.h>

#include "engine/io/Log.h"
#include "engine/text/CodePoints.h"
#include "engine/text/IcuSupport.h"

namespace engine::intl {
namespace {

using text_detail::ToUnicode;

// The culture's collator, built on first use; null when ICU cannot build one (then comparisons
// fall back to ordinal order).
icu::Collator* CollatorFor(const Culture& culture) {
  static std::map<std::string, std::unique_ptr<icu::Collator>> cache;
  auto found = cache.find(culture.name());
  if (found != cache.end()) return found->second.get();
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(text_detail::IcuLocale(culture), status));
  if (U_SUCCESS(status)) collator->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
  if (U_FAILURE(status)) {
    Debug::LogError("Text: no collator for culture '" + culture.name() + "': " + u_errorName(status));
    collator.reset();
  }
  return cache.emplace(culture.name(), std::move(collator)).first->second.get();
}

int Sign(int value) { return (value > 0) - (value < 0); }

// Sort key bytes including the terminating zero.
std::string RawSortKey(const icu::Collator& collator, std::string_view s) {
  const icu::UnicodeString text = ToUnicode(s);
  std::string key(32 + static_cast<std::size_t>(text.length()) * 4, '\0');
  auto* buffer = reinterpret_cast<uint8_t*>(key.data());
  int32_t needed = collator.getSortKey(text, buffer, static_cast<int32_t>(key.size()));
  if (needed > static_cast<int32_t>(key.size())) {
    key.resize(static_cast<std::size_t>(needed));
    needed = collator.getSortKey(text, reinterpret_cast<uint8_t*>(key.data()), needed);
  }
  key.resize(static_cast<std::size_t>(needed));
  return key;
}

std::string Bound(const std::string& rawKey, UColBoundMode mode) {
  const auto* source = reinterpret_cast<const uint8_t*>(rawKey.data());
  std::string bound(rawKey.size() + 8, '\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t needed = ucol_getBound(source, -1, mode, 1, reinterpret_cast<uint8_t*>(bound.data()),
                                 static_cast<int32_t>(bound.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    bound.resize(static_cast<std::size_t>(needed));
    status = U_ZERO_ERROR;
    needed = ucol_getBound(source, -1, mode, 1, reinterpret_cast<uint8_t*>(bound.data()), needed, &status);
  }
  if (U_FAILURE(status)) return {};
  bound.resize(static_cast<std::size_t>(needed));
  if (!bound.empty() && bound.back() == '\0') bound.pop_back();
  return bound;
}

// The search of the latest prefix and culture: a caller that tests many texts against one prefix
// (a word list against a query) builds the pattern once.
struct PrefixSearch {
  std::string cultureName;
  std::string prefix;
  icu::UnicodeString pattern;
  icu::UnicodeString text;
  UStringSearch* search = nullptr;

  PrefixSearch() = default;
  PrefixSearch(const PrefixSearch&) = delete;
  PrefixSearch& operator=(const PrefixSearch&) = delete;
  ~PrefixSearch() { usearch_close(search); }

  // The search over s; valid until the next call. s must not be empty.
  UStringSearch* Prepare(icu::Collator& collator, const std::string& culture, std::string_view newPrefix,
                         std::string_view s, UErrorCode& status) {
    text = ToUnicode(s);
    if (search != nullptr && culture == cultureName && newPrefix == prefix) {
      usearch_setText(search, text.getBuffer(), text.length(), &status);
      return search;
    }
    usearch_close(search);
    search = nullptr;
    cultureName = culture;
    prefix = std::string(newPrefix);
    pattern = ToUnicode(newPrefix);
    search = usearch_openFromCollator(pattern.getBuffer(), pattern.length(), text.getBuffer(), text.length(),
                                      collator.toUCollator(), nullptr, &status);
    if (U_FAILURE(status)) {
      usearch_close(search);
      search = nullptr;
    }
    return search;
  }
};

PrefixSearch& LastSearch() {
  static PrefixSearch last;
  return last;
}

}  // namespace

int Compare(std::string_view a, std::string_view b, const Culture& culture) {
  icu::Collator* collator = CollatorFor(culture);
  if (collator == nullptr) return CompareOrdinal(a, b);
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult result =
      collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                            icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
  if (U_FAILURE(status)) return CompareOrdinal(a, b);
  return static_cast<int>(result);
}

bool StartsWith(std::string_view s, std::string_view prefix, const Culture& culture) {
  // An empty or wholly ignorable prefix matches everything, and the search refuses empty texts.
  if (Compare(prefix, {}, culture) == 0) return true;
  if (s.empty()) return false;
  icu::Collator* collator = CollatorFor(culture);
  if (collator == nullptr) return text_detail::Sanitized(s).starts_with(text_detail::Sanitized(prefix));
  UErrorCode status = U_ZERO_ERROR;
  UStringSearch* search = LastSearch().Prepare(*collator, culture.name(), prefix, s, status);
  const int32_t first = U_SUCCESS(status) ? usearch_first(search, &status) : USEARCH_DONE;
  if (U_FAILURE(status) || first == USEARCH_DONE) return false;
  // The match may follow characters that the collation ignores (a soft hyphen, a joiner).
  const icu::UnicodeString& text = LastSearch().text;
  return first == 0 || collator->compare(text.tempSubString(0, first), icu::UnicodeString(), status) == UCOL_EQUAL;
}

std::string SortKey(std::string_view s, const Culture& culture) {
  icu::Collator* collator = CollatorFor(culture);
  if (collator == nullptr) return text_detail::Sanitized(s);
  std::string key = RawSortKey(*collator, s);
  if (!key.empty() && key.back() == '\0') key.pop_back();
  return key;
}

namespace {

bool PrintableAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

// Whether some contraction (or context) of the culture's collation begins with two printable ASCII
// characters ("ch" under cs, "aa" under da). Without one, a text whose first characters up to one
// past a prefix are printable ASCII has a collation unit boundary after each of them: a contraction
// that would span the prefix's end would have to begin with two of them (root's "l·" cannot). Cached
// per culture.
bool AsciiPairStartsContraction(const Culture& culture) {
  static std::map<std::string, bool> cache;
  if (auto found = cache.find(culture.name()); found != cache.end()) return found->second;
  auto printable = [](UChar c) { return c >= 0x20 && c <= 0x7e; };
  bool starts = true;  // unknown counts as yes
  if (icu::Collator* collator = CollatorFor(culture)) {
    UErrorCode status = U_ZERO_ERROR;
    USet* contractions = uset_openEmpty();
    ucol_getContractionsAndExpansions(collator->toUCollator(), contractions, nullptr, true, &status);
    if (U_SUCCESS(status)) {
      starts = false;
      UChar buffer[64];
      for (int32_t i = 0, n = uset_getItemCount(contractions); i < n && !starts; ++i) {
        UChar32 first = 0, last = 0;
        const int32_t length = uset_getItem(contractions, i, &first, &last, buffer, 64, &status);
        if (U_FAILURE(status))
          starts = true;  // a string too long for the buffer: be safe
        else if (length >= 2)
          starts = printable(buffer[0]) && printable(buffer[1]);
      }
    }
    uset_close(contractions);
  }
  return cache.emplace(culture.name(), starts).first->second;
}

}  // namespace

PrefixTester::PrefixTester(std::string_view prefix, const Culture& culture)
    : prefix_(prefix), culture_(culture), length_(prefix.size()) {
  remember_ = !prefix_.empty() && PrintableAscii(prefix_) && !AsciiPairStartsContraction(culture_);
}

bool PrefixTester::Test(std::string_view s) {
  if (!remember_) return StartsWith(s, prefix_, culture_);
  const std::string_view lead = s.substr(0, length_ + 1);
  if (!PrintableAscii(lead)) return StartsWith(s, prefix_, culture_);
  if (auto found = known_.find(lead); found != known_.end()) return found->second;
  const bool answer = StartsWith(lead, prefix_, culture_);
  known_.emplace(std::string(lead), answer);
  return answer;
}

struct SortKeyMaker::Impl {
  std::unique_ptr<icu::Collator> collator;  // null: ordinal keys, as SortKey without a collator
};

SortKeyMaker::SortKeyMaker(const Culture& culture) : impl_(std::make_unique<Impl>()) {
  if (icu::Collator* shared = CollatorFor(culture)) impl_->collator.reset(shared->clone());
}

SortKeyMaker::~SortKeyMaker() = default;

std::string SortKeyMaker::Make(std::string_view s) const {
  if (!impl_->collator) return text_detail::Sanitized(s);
  std::string key = RawSortKey(*impl_->collator, s);
  if (!key.empty() && key.back() == '\0') key.pop_back();
  return key;
}

PrefixKeyRange PrefixRange(std::string_view prefix, const Culture& culture) {
  icu::Collator* collator = CollatorFor(culture);
  // U+FFFF weighs FF FF; like ICU's own long upper bound, the whole range stops there.
  if (collator == nullptr || Compare(prefix, {}, culture) == 0) return {std::string(), std::string(2, '\xff')};
  const std::string raw = RawSortKey(*collator, prefix);
  return {Bound(raw, UCOL_BOUND_LOWER), Bound(raw, UCOL_BOUND_UPPER_LONG)};
}

int CompareOrdinal(std::string_view a, std::string_view b) { return Sign(a.compare(b)); }

int CompareOrdinalIgnoreCase(std::string_view a, std::string_view b) {
  const std::u32string left = CodePoints(a);
  const std::u32string right = CodePoints(b);
  const std::size_t common = std::min(left.size(), right.size());
  for (std::size_t i = 0; i < common; ++i) {
    const UChar32 x = u_foldCase(static_cast<UChar32>(left[i]), U_FOLD_CASE_DEFAULT);
    const UChar32 y = u_foldCase(static_cast<UChar32>(right[i]), U_FOLD_CASE_DEFAULT);
    if (x != y) return x < y ? -1 : 1;
  }
  return left.size() == right.size() ? 0 : (left.size() < right.size() ? -1 : 1);
}

bool EqualsOrdinalIgnoreCase(std::string_view a, std::string_view b) { return CompareOrdinalIgnoreCase(a, b) == 0; }

}  // namespace engine::intl
