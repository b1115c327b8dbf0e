#pragma once
// A local date and time without a time zone, with microsecond resolution. The zero value
// (0001-01-01 00:00:00) stands for "no time". Its fixed text form, used by the database kit and
// JSON, is "yyyy-MM-dd HH:mm:ss.ffffff".

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class DateTime {
 public:
  constexpr DateTime() = default;
  static DateTime FromMicros(std::int64_t micros) {
    DateTime d;
    d.micros_ = micros;
    return d;
  }
  static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                            int microsecond = 0);
  // The current local time.
  static DateTime Now();

  // Microseconds since 0001-01-01 00:00:00.
  std::int64_t micros() const { return micros_; }
  bool IsZero() const { return micros_ == 0; }

  int year() const;
  int month() const;
  int day() const;
  int hour() const;
  int minute() const;
  int second() const;
  int microsecond() const;

  // The fixed text form "yyyy-MM-dd HH:mm:ss.ffffff".
  std::string ToString() const;
  // Formats with the tokens yyyy, MM, dd, HH, mm, ss, fff (milliseconds), ffffff; other characters as they are.
  std::string Format(std::string_view pattern) const;
  // Reads the fixed form; also "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss[.f...]" and "yyyy-MM-dd".
  static std::optional<DateTime> Parse(std::string_view text);

  DateTime AddSeconds(double seconds) const;

  friend auto operator<=>(const DateTime&, const DateTime&) = default;
  friend bool operator==(const DateTime&, const DateTime&) = default;

 private:
  std::int64_t micros_ = 0;
};

}  // namespace engine
