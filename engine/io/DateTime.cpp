#include "engine/io/DateTime.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace engine {
namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::int64_t kMicrosPerDay = 86'400LL * kMicrosPerSecond;

// Days from 0001-01-01 to 1970-01-01 in the proleptic Gregorian calendar.
constexpr std::int64_t kEpochDays = 719'162;

std::int64_t DaysFromCivil(int y, unsigned m, unsigned d) {
  const auto ymd = std::chrono::year_month_day{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
  return std::chrono::sys_days{ymd}.time_since_epoch().count() + kEpochDays;
}

std::chrono::year_month_day CivilFromDays(std::int64_t days) {
  return std::chrono::year_month_day{std::chrono::sys_days{std::chrono::days{days - kEpochDays}}};
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second, int microsecond) {
  const std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  return FromMicros(days * kMicrosPerDay + ((hour * 60LL + minute) * 60LL + second) * kMicrosPerSecond + microsecond);
}

DateTime DateTime::Now() {
  const auto now = std::chrono::system_clock::now();
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(FloorDiv(micros, kMicrosPerSecond));
  std::tm local{};
  localtime_r(&seconds, &local);
  return FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                   static_cast<int>(micros - static_cast<std::int64_t>(seconds) * kMicrosPerSecond));
}

int DateTime::year() const { return static_cast<int>(CivilFromDays(FloorDiv(micros_, kMicrosPerDay)).year()); }
int DateTime::month() const {
  return static_cast<int>(static_cast<unsigned>(CivilFromDays(FloorDiv(micros_, kMicrosPerDay)).month()));
}
int DateTime::day() const {
  return static_cast<int>(static_cast<unsigned>(CivilFromDays(FloorDiv(micros_, kMicrosPerDay)).day()));
}
int DateTime::hour() const {
  return static_cast<int>((micros_ - FloorDiv(micros_, kMicrosPerDay) * kMicrosPerDay) / (3600 * kMicrosPerSecond));
}
int DateTime::minute() const { return static_cast<int>((micros_ / (60 * kMicrosPerSecond)) % 60); }
int DateTime::second() const { return static_cast<int>((micros_ / kMicrosPerSecond) % 60); }
int DateTime::microsecond() const { return static_cast<int>(micros_ % kMicrosPerSecond); }

std::string DateTime::ToString() const { return Format("yyyy-MM-dd HH:mm:ss.ffffff"); }

std::string DateTime::Format(std::string_view pattern) const {
  std::string out;
  char buf[16];
  auto starts = [&](std::size_t i, std::string_view token) { return pattern.substr(i, token.size()) == token; };
  for (std::size_t i = 0; i < pattern.size();) {
    if (starts(i, "yyyy")) {
      std::snprintf(buf, sizeof buf, "%04d", year());
      out += buf;
      i += 4;
    } else if (starts(i, "ffffff")) {
      std::snprintf(buf, sizeof buf, "%06d", microsecond());
      out += buf;
      i += 6;
    } else if (starts(i, "fff")) {
      std::snprintf(buf, sizeof buf, "%03d", microsecond() / 1000);
      out += buf;
      i += 3;
    } else if (starts(i, "MM")) {
      std::snprintf(buf, sizeof buf, "%02d", month());
      out += buf;
      i += 2;
    } else if (starts(i, "dd")) {
      std::snprintf(buf, sizeof buf, "%02d", day());
      out += buf;
      i += 2;
    } else if (starts(i, "HH")) {
      std::snprintf(buf, sizeof buf, "%02d", hour());
      out += buf;
      i += 2;
    } else if (starts(i, "mm")) {
      std::snprintf(buf, sizeof buf, "%02d", minute());
      out += buf;
      i += 2;
    } else if (starts(i, "ss")) {
      std::snprintf(buf, sizeof buf, "%02d", second());
      out += buf;
      i += 2;
    } else {
      out += pattern[i];
      ++i;
    }
  }
  return out;
}

std::optional<DateTime> DateTime::Parse(std::string_view text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char sep = ' ';
  std::string str(text);
  int consumed = 0;
  const int n = std::sscanf(str.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &y, &mo, &d, &sep, &h, &mi, &s, &consumed);
  if (n == 3 && str.size() == 10) {
    h = mi = s = 0;
    consumed = 10;
  } else if (n != 7 || (sep != ' ' && sep != 'T')) {
    return std::nullopt;
  }
  if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return std::nullopt;
  int micros = 0;
  std::size_t i = static_cast<std::size_t>(consumed);
  if (i < str.size() && str[i] == '.') {
    ++i;
    int digits = 0;
    while (i < str.size() && str[i] >= '0' && str[i] <= '9') {
      if (digits < 6) micros = micros * 10 + (str[i] - '0');
      ++digits;
      ++i;
    }
    if (digits == 0) return std::nullopt;
    for (int k = digits; k < 6; ++k) micros *= 10;
  }
  if (i != str.size()) return std::nullopt;
  const auto ymd = std::chrono::year_month_day{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(mo)},
                                               std::chrono::day{static_cast<unsigned>(d)}};
  if (!ymd.ok()) return std::nullopt;
  return FromParts(y, mo, d, h, mi, s, micros);
}

DateTime DateTime::AddSeconds(double seconds) const {
  return FromMicros(micros_ + static_cast<std::int64_t>(seconds * static_cast<double>(kMicrosPerSecond)));
}

}  // namespace engine
