#include "engine/io/DateTime.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(DateTimeTest, FixedTextRoundTrips) {
  const DateTime cases[] = {
      DateTime{},
      DateTime::FromParts(1, 1, 1, 0, 0, 0, 1),
      DateTime::FromParts(1999, 12, 31, 23, 59, 59, 999999),
      DateTime::FromParts(2000, 2, 29, 12, 0, 0),
      DateTime::FromParts(2024, 7, 1, 8, 5, 3, 42),
      DateTime::FromParts(9999, 12, 31, 23, 59, 59, 999999),
  };
  for (const auto& d : cases) {
    SCOPED_TRACE(d.ToString());
    const auto back = DateTime::Parse(d.ToString());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, d);
  }
  EXPECT_EQ(DateTime{}.ToString(), "0001-01-01 00:00:00.000000");
  EXPECT_EQ(DateTime::FromParts(2024, 7, 1, 8, 5, 3, 42).ToString(), "2024-07-01 08:05:03.000042");
}

TEST(DateTimeTest, ParseAcceptsTheShortFormsAndRefusesBadText) {
  EXPECT_EQ(DateTime::Parse("2024-07-01"), DateTime::FromParts(2024, 7, 1));
  EXPECT_EQ(DateTime::Parse("2024-07-01 08:05:03"), DateTime::FromParts(2024, 7, 1, 8, 5, 3));
  EXPECT_EQ(DateTime::Parse("2024-07-01T08:05:03.5"), DateTime::FromParts(2024, 7, 1, 8, 5, 3, 500000));
  for (const char* bad : {"", "2024-02-30", "2024-13-01 00:00:00", "2024-07-01 24:00:00", "2024-07-01 08:05:03.",
                          "2024-07-01 08:05:03x", "yesterday"}) {
    EXPECT_FALSE(DateTime::Parse(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace engine
