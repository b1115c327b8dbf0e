#include "engine/text/Letters.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>

#include "engine/text/Casing.h"
#include "engine/text/CodePoints.h"
#include "engine/text/IcuSupport.h"

namespace engine::intl {
namespace {

// A character break iterator per thread: creating one loads ICU's rules (tens of microseconds),
// and iterators are not thread-safe.
icu::BreakIterator* Iterator() {
  thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) made.reset();
    return made;
  }();
  return iterator.get();
}

// Boundaries over well-formed UTF-8, walked through UText so that offsets stay byte offsets.
std::vector<std::size_t> Boundaries(std::string_view text) {
  std::vector<std::size_t> out{0};
  if (text.empty()) return out;
  icu::BreakIterator* it = Iterator();
  UErrorCode status = U_ZERO_ERROR;
  UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  if (!it || U_FAILURE(status)) {
    if (ut) utext_close(ut);
    // Without ICU's rules every code point stands alone.
    for (std::size_t i = 0; i < text.size();) {
      std::size_t j = i + 1;
      while (j < text.size() && (static_cast<unsigned char>(text[j]) & 0xC0) == 0x80) ++j;
      out.push_back(j);
      i = j;
    }
    return out;
  }
  it->setText(ut, status);
  for (int32_t b = it->next(); b != icu::BreakIterator::DONE; b = it->next())
    out.push_back(static_cast<std::size_t>(b));
  utext_close(ut);
  if (out.back() != text.size()) out.push_back(text.size());
  return out;
}

}  // namespace

std::vector<std::size_t> LetterBoundaries(std::string_view s) { return Boundaries(s); }

std::vector<std::string> Letters(std::string_view s) {
  const std::string text = text_detail::Sanitized(s);
  const std::vector<std::size_t> bounds = Boundaries(text);
  std::vector<std::string> out;
  out.reserve(bounds.size() - 1);
  for (std::size_t i = 0; i + 1 < bounds.size(); ++i)
    out.emplace_back(text.substr(bounds[i], bounds[i + 1] - bounds[i]));
  return out;
}

std::string FirstLetter(std::string_view s) {
  // Fast path: a first code point followed by one below U+0300 (no mark, joiner or
  // extender there) is a letter on its own; most words start so.
  std::size_t second = 0;
  if (!s.empty()) {
    const auto lead = static_cast<unsigned char>(s[0]);
    second = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  }
  if (!s.empty() && s[0] != '\r' && second <= s.size() && text_detail::IsValidUtf8(s.substr(0, second))) {
    if (second == s.size()) return std::string(s);
    const auto next = static_cast<unsigned char>(s[second]);
    // U+0300 is 0xCC 0x80 in UTF-8: leads below 0xCC start code points below it.
    if (next < 0x80 || (next >= 0xC2 && next < 0xCC)) return std::string(s.substr(0, second));
  }
  const std::string text = text_detail::Sanitized(s.substr(0, std::min<std::size_t>(s.size(), 256)));
  const std::vector<std::size_t> bounds = Boundaries(text);
  return bounds.size() < 2 ? std::string() : text.substr(0, bounds[1]);
}

char32_t FirstLetterStart(std::string_view s) {
  if (s.empty()) return U'\0';
  const auto lead = static_cast<unsigned char>(s[0]);
  // An ASCII character followed by one below U+0300 (lead byte below 0xCC) stands alone.
  if (lead < 0x80 && lead != '\r' && (s.size() == 1 || static_cast<unsigned char>(s[1]) < 0xCC)) return lead;
  return CodePointAt(Composed(FirstLetter(s)), 0).value_or(U'\0');
}

std::string LetterKey(std::string_view s, const Culture& culture) {
  std::string first = FirstLetter(s);
  if (first.size() == 1) {  // ASCII ("i" may still leave it: a Turkish capital is dotted)
    const char32_t upper = ToUpper(static_cast<char32_t>(static_cast<unsigned char>(first[0])), culture);
    if (upper >= 0x80) return FromCodePoint(upper);
    first[0] = static_cast<char>(upper);
    return first;
  }
  std::u32string points = CodePoints(first);
  for (char32_t& c : points) c = ToUpper(c, culture);
  return Composed(FromCodePoints(points));
}

std::size_t LetterCount(std::string_view s) { return Boundaries(text_detail::Sanitized(s)).size() - 1; }

std::string Composed(std::string_view s) {
  bool ascii = true;
  for (char c : s) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return std::string(s);
  // Looked up once, behind a function-local static's guard: ICU's lazy set-up is invisible to the thread
  // checker, and loads run this on several workers at once.
  static const icu::Normalizer2* const nfc = [] {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* instance = icu::Normalizer2::getNFCInstance(status);
    return U_SUCCESS(status) ? instance : nullptr;
  }();
  UErrorCode status = U_ZERO_ERROR;
  const std::string text = text_detail::Sanitized(s);
  if (!nfc) return text;
  const icu::UnicodeString in = text_detail::ToUnicode(text);
  if (nfc->isNormalized(in, status) && U_SUCCESS(status)) return text;
  status = U_ZERO_ERROR;
  const icu::UnicodeString out = nfc->normalize(in, status);
  return U_SUCCESS(status) ? text_detail::ToUtf8(out) : text;
}

bool SameLetters(std::string_view a, std::string_view b) { return a == b || Composed(a) == Composed(b); }

bool IsRightToLeft(std::string_view s) {
  // Every right-to-left letter is at U+0590 or above (lead byte 0xD6 or above): most texts need
  // no look at ICU.
  bool mayBe = false;
  for (char c : s) mayBe = mayBe || static_cast<unsigned char>(c) >= 0xD6;
  if (!mayBe) return false;
  const icu::UnicodeString text = text_detail::ToUnicode(s);
  return ubidi_getBaseDirection(text.getBuffer(), text.length()) == UBIDI_RTL;
}

bool IsMark(char32_t c) { return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_M_MASK) != 0; }

bool IsWhiteSpaceLetter(std::string_view letter) {
  const std::u32string points = CodePoints(letter);
  if (points.empty()) return false;
  for (char32_t c : points) {
    if (!IsWhiteSpace(c)) return false;
  }
  return true;
}

}  // namespace engine::intl
