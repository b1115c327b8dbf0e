/*
 * Turns a pack's language codes and byte count into display text, and shortens a text until a
 * caller's test accepts it. The public functions are independent of each other and keep no state
 * between calls; measuring is left entirely to the callback that ShortenToFit receives.
 */
#include "screens/start/PackListRowText.h"

#include <cmath>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "engine/text/Casing.h"
#include "engine/text/CodePoints.h"
#include "engine/text/Culture.h"
#include "engine/text/Format.h"

namespace wp {

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

std::string CapitalFirst(const std::string& text, const engine::Culture& culture) {
  std::u32string points = engine::intl::CodePoints(text);
  if (points.empty()) return text;
  points[0] = engine::intl::ToUpper(points[0], culture);
  return engine::intl::FromCodePoints(points);
}

// Falls back to the code itself when either tag is rejected or the lookup gives an empty name.
std::string LanguageName(const std::string& code, const std::string& inLanguage) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale language = icu::Locale::forLanguageTag(code, status);
  if (U_FAILURE(status) || language.isBogus()) return code;
  status = U_ZERO_ERROR;
  const icu::Locale display = icu::Locale::forLanguageTag(inLanguage, status);
  if (U_FAILURE(status)) return code;
  icu::UnicodeString name;
  language.getDisplayName(display, name);
  std::string text;
  name.toUTF8String(text);
  return text.empty() ? code : text;
}

}  // namespace

std::string LanguageNames(const std::vector<std::string>& codes, std::string_view inLanguage) {
  const std::string shownIn(inLanguage);
  const engine::Culture culture(shownIn);
  std::string names;
  for (const std::string& code : codes) {
    if (code.empty()) continue;
    // Tests the text so far, not the position, so {"", "en"} gets no leading separator.
    if (!names.empty()) names += ", ";
    names += CapitalFirst(LanguageName(code, shownIn), culture);
  }
  return names;
}

std::string DownloadSizeText(std::int64_t bytes, std::string_view inLanguage) {
  if (bytes <= 0) return {};
  const engine::Culture culture{std::string(inLanguage)};
  if (bytes < 1000) return std::to_string(bytes) + " B";
  constexpr const char* kUnits[] = {"kB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes) / 1000.0;
  std::size_t unit = 0;
  // Moves up a unit when the rounded value would read 1000.
  while (unit + 1 < std::size(kUnits) && value >= 999.5) {
    value /= 1000.0;
    ++unit;
  }
  // The limit is 9.95 because that value would already round to 10.0: 9940000 gives 9.9 MB,
  // 9950000 gives 10 MB.
  const double shown = value < 9.95 ? std::round(value * 10.0) / 10.0 : std::round(value);
  return engine::intl::FormatFloat(shown, culture) + " " + kUnits[unit];
}

std::string ShortenToFit(const std::string& text, const std::function<bool(const std::string&)>& fits) {
  if (fits(text)) return text;
  // The ends of the words: the candidates are text[0, end) + "…".
  std::vector<std::size_t> ends;
  // Cutting at a space cannot split a character, since that byte never occurs inside a longer
  // UTF-8 sequence.
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == ' ' && text[i - 1] != ' ') ends.push_back(i);
  }
  std::string best(kEllipsis);
  std::size_t low = 0;
  std::size_t high = ends.size();
  // Ends before low have fitted, those from high on have failed. "One two three" has the ends 3
  // and 7: "One two…" is tried first, and "One…" only if that fails.
  while (low < high) {
    const std::size_t middle = (low + high) / 2;
    std::string candidate = text.substr(0, ends[middle]);
    while (!candidate.empty() && (candidate.back() == ',' || candidate.back() == ';' || candidate.back() == ':'))
      candidate.pop_back();
    candidate += kEllipsis;
    if (fits(candidate)) {
      best = std::move(candidate);
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return best;
}

}  // namespace wp
