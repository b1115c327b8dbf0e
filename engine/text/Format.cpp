#include "engine/text/Format.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <system_error>

#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include "engine/io/Log.h"
#include "engine/text/CodePoints.h"
#include "engine/text/IcuSupport.h"

namespace engine::intl {
namespace {

// from_chars takes no leading '+'; one is accepted when a digit or '.' follows.
std::string_view WithoutPlus(std::string_view s) {
  if (s.size() >= 2 && s[0] == '+' && s[1] != '-' && s[1] != '+') return s.substr(1);
  return s;
}

// Formats the decimal text of a shortest round-trip digit string ("1.5e+20").
std::string FormatDigits(const char* digits, std::size_t length, const Culture& culture) {
  const std::string_view text(digits, length);
  const std::string_view exponentText = WithoutPlus(text.substr(text.find('e') + 1));
  int exponent = 0;
  std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
  auto formatter = icu::number::NumberFormatter::withLocale(text_detail::IcuLocale(culture))
                       .grouping(UNUM_GROUPING_OFF)
                       .precision(icu::number::Precision::unlimited());
  if (exponent >= 15 || exponent < -5) formatter = formatter.notation(icu::number::Notation::scientific());
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString out =
      formatter.formatDecimal(icu::StringPiece(digits, static_cast<int32_t>(length)), status).toString(status);
  if (U_FAILURE(status)) return std::string(text);
  return text_detail::ToUtf8(out);
}

std::string FormatSpecial(double value, const Culture& culture) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString out = icu::number::NumberFormatter::withLocale(text_detail::IcuLocale(culture))
                                     .formatDouble(value, status)
                                     .toString(status);
  if (U_FAILURE(status)) return std::isnan(value) ? "NaN" : (value < 0 ? "-Infinity" : "Infinity");
  return text_detail::ToUtf8(out);
}

template <class Float>
std::string FormatShortest(Float value, const Culture& culture) {
  if (std::isnan(value)) return FormatSpecial(std::numeric_limits<double>::quiet_NaN(), culture);
  if (std::isinf(value)) return FormatSpecial(static_cast<double>(value), culture);
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  return FormatDigits(buffer, static_cast<std::size_t>(result.ptr - buffer), culture);
}

// DateTime counts microseconds from 0001-01-01; ICU counts milliseconds from 1970-01-01.
constexpr std::int64_t kMicrosTo1970 = 719162LL * 86400LL * 1000000LL;

std::string FormatWith(icu::DateFormat* format, const DateTime& value) {
  if (format == nullptr) return value.ToString();
  std::unique_ptr<icu::DateFormat> owner(format);
  // Shown as it is: the local time is treated as a zone-free clock reading.
  format->adoptTimeZone(icu::TimeZone::getGMT()->clone());
  // DateTime's calendar is the proleptic Gregorian one, also before 1582.
  std::unique_ptr<icu::Calendar> calendar(format->getCalendar()->clone());
  if (auto* gregorian = dynamic_cast<icu::GregorianCalendar*>(calendar.get())) {
    UErrorCode status = U_ZERO_ERROR;
    gregorian->setGregorianChange(-std::numeric_limits<double>::max(), status);
    if (U_SUCCESS(status)) format->adoptCalendar(calendar.release());
  }
  const std::int64_t micros = value.micros() - kMicrosTo1970;
  const std::int64_t floorMillis = micros / 1000 - (micros % 1000 < 0 ? 1 : 0);
  const auto millis = static_cast<double>(floorMillis);
  icu::UnicodeString out;
  format->format(millis, out);
  return text_detail::ToUtf8(out);
}

}  // namespace

int ParseIntOrZero(std::string_view s) {
  const std::string text = Trim(s);
  const std::string_view digits = WithoutPlus(text);
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return 0;
  return value;
}

double ParseFloatOrZero(std::string_view s) {
  const std::string text = Trim(s);
  const std::string_view digits = WithoutPlus(text);
  double value = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
  if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) return 0;
  return value;
}

std::string FormatFloat(double value, const Culture& culture) { return FormatShortest(value, culture); }
std::string FormatFloat(float value, const Culture& culture) { return FormatShortest(value, culture); }

std::string FormatDateTime(const DateTime& value, const Culture& culture) {
  return FormatWith(icu::DateFormat::createDateTimeInstance(icu::DateFormat::kShort, icu::DateFormat::kShort,
                                                            text_detail::IcuLocale(culture)),
                    value);
}

std::string FormatDateTime(const DateTime& value, std::string_view pattern, const Culture& culture) {
  UErrorCode status = U_ZERO_ERROR;
  auto format =
      std::make_unique<icu::SimpleDateFormat>(text_detail::ToUnicode(pattern), text_detail::IcuLocale(culture), status);
  if (U_FAILURE(status)) {
    Debug::LogWarning("Text: date pattern '" + std::string(pattern) + "' is not valid: " + u_errorName(status));
    return value.ToString();
  }
  return FormatWith(format.release(), value);
}

}  // namespace engine::intl
