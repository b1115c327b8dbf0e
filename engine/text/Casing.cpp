/*
 * Changes the case of UTF-8 text and normalises it, through ICU. Full casing hands the whole text
 * to one ICU call, which may change its length; simple casing unpacks the text to code points,
 * maps each by itself and packs them again. The single-character functions use the same
 * per-character mapping as simple casing, so the two agree. When an ICU call on a text fails, the
 * error is logged and the caller gets the sanitised input unchanged.
 */
#include "engine/text/Casing.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

#include "engine/io/Log.h"
#include "engine/text/CodePoints.h"
#include "engine/text/IcuSupport.h"

namespace engine::intl {
namespace {

constexpr char32_t kDottedCapitalI = 0x0130;
constexpr char32_t kDotlessSmallI = 0x0131;

// The per-character ICU functions take no locale, so simple casing needs this test to apply the
// Turkic i rules itself.
bool HasTurkicI(const Culture& culture) {
  const std::string language = culture.language();
  return language == "tr" || language == "az";
}

enum class Direction { Upper, Lower };

char32_t MapOne(char32_t c, Direction direction, bool turkic) {
  if (turkic) {
    if (direction == Direction::Upper && c == U'i') return kDottedCapitalI;
    if (direction == Direction::Lower && c == U'I') return kDotlessSmallI;
  }
  const auto mapped =
      direction == Direction::Upper ? u_toupper(static_cast<UChar32>(c)) : u_tolower(static_cast<UChar32>(c));
  return static_cast<char32_t>(mapped);
}

std::string MapFull(std::string_view s, const Culture& culture, Direction direction) {
  const std::string text = text_detail::Sanitized(s);
  // ICU picks the language's special rules by this locale name, so full casing doesn't need
  // HasTurkicI.
  const std::string locale = text_detail::IcuLocale(culture).getName();
  std::string out;
  // A starting size, not a limit: "İ" is two bytes but can lower-case to three (i and U+0307).
  out.reserve(text.size());
  icu::StringByteSink<std::string> sink(&out);
  UErrorCode status = U_ZERO_ERROR;
  const icu::StringPiece piece(text.data(), static_cast<int32_t>(text.size()));
  if (direction == Direction::Upper) {
    icu::CaseMap::utf8ToUpper(locale.c_str(), 0, piece, sink, nullptr, status);
  } else {
    icu::CaseMap::utf8ToLower(locale.c_str(), 0, piece, sink, nullptr, status);
  }
  if (U_FAILURE(status)) {
    Debug::LogError(std::string("Text: case mapping failed: ") + u_errorName(status));
    // Returns the input rather than out, which may hold only part of the result.
    return text;
  }
  return out;
}

std::string MapSimple(std::string_view s, const Culture& culture, Direction direction) {
  std::u32string codePoints = CodePoints(s);
  // Looked up once, as the culture is the same for every character.
  const bool turkic = HasTurkicI(culture);
  for (char32_t& c : codePoints) c = MapOne(c, direction, turkic);
  return FromCodePoints(codePoints);
}

// The caller chooses the form by passing the ICU getter, NFC or NFD.
std::string Normalized(std::string_view s, const icu::Normalizer2* (*instance)(UErrorCode&)) {
  const std::string text = text_detail::Sanitized(s);
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = instance(status);
  std::string out;
  // The getter's result is used only if it succeeded. The check below then catches a failure of
  // either the getter or the normalisation.
  if (U_SUCCESS(status)) {
    icu::StringByteSink<std::string> sink(&out);
    normalizer->normalizeUTF8(0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink, nullptr,
                              status);
  }
  if (U_FAILURE(status)) {
    Debug::LogError(std::string("Text: normalisation failed: ") + u_errorName(status));
    return text;
  }
  return out;
}

}  // namespace

std::string ToUpper(std::string_view s, const Culture& culture) { return MapFull(s, culture, Direction::Upper); }
std::string ToLower(std::string_view s, const Culture& culture) { return MapFull(s, culture, Direction::Lower); }
std::string ToUpperInvariant(std::string_view s) { return ToUpper(s, Culture::Invariant()); }
std::string ToLowerInvariant(std::string_view s) { return ToLower(s, Culture::Invariant()); }

std::string ToUpperSimple(std::string_view s, const Culture& culture) {
  return MapSimple(s, culture, Direction::Upper);
}
std::string ToLowerSimple(std::string_view s, const Culture& culture) {
  return MapSimple(s, culture, Direction::Lower);
}

char32_t ToUpper(char32_t c, const Culture& culture) { return MapOne(c, Direction::Upper, HasTurkicI(culture)); }
char32_t ToLower(char32_t c, const Culture& culture) { return MapOne(c, Direction::Lower, HasTurkicI(culture)); }
char32_t ToUpperInvariant(char32_t c) { return MapOne(c, Direction::Upper, false); }
char32_t ToLowerInvariant(char32_t c) { return MapOne(c, Direction::Lower, false); }

std::string Normalize(std::string_view s) { return Normalized(s, &icu::Normalizer2::getNFCInstance); }

std::string RemoveDiacritics(std::string_view s) {
  // Decomposing comes first because the filter sees single code points: "Á" as U+00C1 is a letter
  // and would be kept, but as U+0041 U+0301 it loses the mark and leaves "A".
  std::u32string codePoints = CodePoints(Normalized(s, &icu::Normalizer2::getNFDInstance));
  std::erase_if(codePoints, [](char32_t c) { return u_charType(static_cast<UChar32>(c)) == U_NON_SPACING_MARK; });
  return Normalize(FromCodePoints(codePoints));
}

std::string CapitalizeFirst(std::string_view s, const Culture& culture) {
  if (s.empty()) return std::string();
  // A text that isn't empty yields at least one code point, even if ill-formed, so front() is
  // valid.
  std::u32string chars = CodePoints(s);
  chars.front() = ToUpper(chars.front(), culture);
  return FromCodePoints(chars);
}

}  // namespace engine::intl
