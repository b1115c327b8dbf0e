#include "engine/text/Format.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/io/Log.h"

namespace engine {
namespace {

TEST(ParseIntOrZero, TurnsBadInputIntoZero) {
  struct Row {
    const char* text;
    int value;
  };
  const Row rows[] = {
      {"42", 42},
      {"  42\t", 42},
      {"\u00A07\u3000", 7},
      {"-7", -7},
      {"+3", 3},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", 0},
      {"99999999999", 0},
      {"", 0},
      {"   ", 0},
      {"4x", 0},
      {"x4", 0},
      {"2.5", 0},
      {"1 2", 0},
      {"+", 0},
      {"-", 0},
      {"+-1", 0},
      {"--1", 0},
      {"٣", 0},
      {"0x10", 0},
      {"\xff", 0},
  };
  for (const Row& row : rows) EXPECT_EQ(intl::ParseIntOrZero(row.text), row.value) << row.text;
}

TEST(ParseFloatOrZero, ReadsTheInvariantFormOnly) {
  struct Row {
    const char* text;
    double value;
  };
  const Row rows[] = {
      {"1.5", 1.5}, {" -2e3 ", -2000}, {"+0.25", 0.25}, {".5", 0.5}, {"3", 3},    {"1,5", 0},
      {"inf", 0},   {"nan", 0},        {"1e999", 0},    {"", 0},     {"1.5x", 0}, {"0x1p3", 0},
  };
  for (const Row& row : rows) EXPECT_EQ(intl::ParseFloatOrZero(row.text), row.value) << row.text;
}

TEST(FormatFloat, ShortestRoundTripInTheCulture) {
  struct Row {
    double value;
    const char* culture;
    const char* text;
  };
  const Row rows[] = {
      {1.5, "en-US", "1.5"},
      {1.5, "de-DE", "1,5"},
      {1.5, "tr-TR", "1,5"},
      {0.1, "en-US", "0.1"},
      {-1234.5678, "en-US", "-1234.5678"},
      {-1234.5678, "de-DE", "-1234,5678"},
      {3, "en-US", "3"},
      {0, "de-DE", "0"},
      {100000, "en-US", "100000"},
      {0.0001, "de-DE", "0,0001"},
      {1e15, "en-US", "1E15"},
      {1.5e20, "de-DE", "1,5E20"},
      {2.5e-7, "en-US", "2.5E-7"},
      {1.0 / 3, "en-US", "0.3333333333333333"},
      {1.5, "", "1.5"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(intl::FormatFloat(row.value, Culture(row.culture)), row.text) << row.value << " " << row.culture;
  }
  // The float form keeps float digits rather than the double expansion of the float.
  EXPECT_EQ(intl::FormatFloat(0.1f, Culture("en-US")), "0.1");
  EXPECT_EQ(intl::FormatFloat(16777216.0f, Culture("de-DE")), "16777216");
  EXPECT_EQ(intl::FormatFloat(static_cast<double>(0.1f), Culture("en-US")), "0.10000000149011612");
}

TEST(FormatFloat, RoundTripsThroughTheInvariantParser) {
  for (double value : {0.1, 1.0 / 3, 123456789.125, -2.5e-3, 6.02214076e23, 5e-324}) {
    EXPECT_EQ(intl::ParseFloatOrZero(intl::FormatFloat(value, Culture::Invariant())), value) << value;
  }
}

TEST(FormatFloat, NonFiniteValuesDoNotFail) {
  EXPECT_EQ(intl::FormatFloat(std::numeric_limits<double>::quiet_NaN(), Culture("en-US")), "NaN");
  EXPECT_EQ(intl::FormatFloat(-std::numeric_limits<double>::infinity(), Culture("en-US")), "-∞");
}

TEST(FormatDateTime, ShortDateAndTimeOfTheCulture) {
  const DateTime value = DateTime::FromParts(2025, 1, 2, 15, 4, 5);
  EXPECT_EQ(intl::FormatDateTime(value, Culture("en-US")), "1/2/25, 3:04\u202FPM");
  EXPECT_EQ(intl::FormatDateTime(value, Culture("de-DE")), "02.01.25, 15:04");
  EXPECT_EQ(intl::FormatDateTime(value, Culture("tr-TR")), "2.01.2025 15:04");
  // Shown as the clock reading it is, also across a daylight-saving change and before 1970.
  EXPECT_EQ(intl::FormatDateTime(DateTime::FromParts(2024, 3, 31, 2, 30), Culture("de-DE")), "31.03.24, 02:30");
  EXPECT_EQ(intl::FormatDateTime(DateTime::FromParts(1969, 12, 31, 23, 59, 59, 999999), "yyyy-MM-dd HH:mm:ss.SSS",
                                 Culture("en-US")),
            "1969-12-31 23:59:59.999");
}

TEST(FormatDateTime, CustomPatternWithCultureNames) {
  const DateTime value = DateTime::FromParts(2025, 1, 2, 15, 4, 5, 678000);
  EXPECT_EQ(intl::FormatDateTime(value, "yyyyMMdd_HHmmss", Culture("tr-TR")), "20250102_150405");
  EXPECT_EQ(intl::FormatDateTime(value, "d MMMM yyyy", Culture("es-ES")), "2 enero 2025");
  EXPECT_EQ(intl::FormatDateTime(value, "d MMMM yyyy", Culture("tr-TR")), "2 Ocak 2025");
  // The first day of the calendar is a proleptic Gregorian date like DateTime's.
  EXPECT_EQ(intl::FormatDateTime(DateTime(), "yyyy-MM-dd HH:mm", Culture::Invariant()), "0001-01-01 00:00");
}

}  // namespace
}  // namespace engine
