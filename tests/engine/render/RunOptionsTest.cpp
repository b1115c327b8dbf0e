/*
 * Feeds argument lists to ParseRunOptions and compares the resulting options, the arguments left
 * over and whether an error was reported. The table covers the vector form, and a separate test
 * covers the argc and argv form.
 */
#include <gtest/gtest.h>

#include "engine/render/Run.h"

using namespace engine;

namespace {

// Rows fill these fields by position, so a new field in the middle shifts the values in every row.
// The error flag says only whether a message is expected, not its wording.
struct Case {
  const char* name;
  std::vector<std::string> args;
  int width, height;
  bool headless;
  std::string screenshot;
  int frames;
  std::vector<std::string> rest;
  bool error;
};

TEST(RunOptionsTest, ParsesEachOptionAndReportsMalformedOnes) {
  // A malformed value leaves its option at the default, and parsing goes on. A bad size changes
  // neither dimension: 0x400 still gives 1280 x 800. An option is not taken as the value of the
  // one before it, so --screenshot --headless reports an error and still turns headless on.
  const Case cases[] = {
      {"defaults", {}, 1280, 800, false, "", 0, {}, false},
      {"separate values",
       {"--screenshot", "a.png", "--frames", "5", "--size", "640x400"},
       640,
       400,
       false,
       "a.png",
       5,
       {},
       false},
      {"joined values", {"--screenshot=b.png", "--frames=2", "--size=320X200"}, 320, 200, false, "b.png", 2, {}, false},
      {"headless", {"--headless", "--frames", "3"}, 1280, 800, true, "", 3, {}, false},
      {"others kept in order",
       {"x", "--headless", "--verbose", "y"},
       1280,
       800,
       true,
       "",
       0,
       {"x", "--verbose", "y"},
       false},
      {"missing value at the end", {"--frames"}, 1280, 800, false, "", 0, {}, true},
      {"option instead of value", {"--screenshot", "--headless"}, 1280, 800, true, "", 0, {}, true},
      {"empty joined value", {"--screenshot="}, 1280, 800, false, "", 0, {}, true},
      {"negative frames", {"--frames", "-1"}, 1280, 800, false, "", 0, {}, true},
      {"frames not a number", {"--frames", "3x"}, 1280, 800, false, "", 0, {}, true},
      {"size without x", {"--size", "640"}, 1280, 800, false, "", 0, {}, true},
      {"zero size", {"--size", "0x400"}, 1280, 800, false, "", 0, {}, true},
      {"huge size", {"--size", "100000x10"}, 1280, 800, false, "", 0, {}, true},
      {"size with junk", {"--size", "64x48px"}, 1280, 800, false, "", 0, {}, true},
      {"flag with a value", {"--headless=yes"}, 1280, 800, false, "", 0, {}, true},
      {"good options survive a bad one", {"--size", "bad", "--frames", "4"}, 1280, 800, false, "", 4, {}, true},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message. The checks are EXPECTs, so one bad row does not hide the
    // ones after it.
    SCOPED_TRACE(c.name);
    const ParsedRunOptions p = ParseRunOptions(c.args);
    EXPECT_EQ(p.options.width, c.width);
    EXPECT_EQ(p.options.height, c.height);
    EXPECT_EQ(p.options.headless, c.headless);
    EXPECT_EQ(p.options.screenshotPath, c.screenshot);
    EXPECT_EQ(p.options.frames, c.frames);
    EXPECT_EQ(p.rest, c.rest);
    EXPECT_EQ(!p.error.empty(), c.error) << p.error;
  }
}

TEST(RunOptionsTest, ArgvFormSkipsTheProgramName) {
  // The count of 4 includes the program name, which would turn up in rest if it were not skipped.
  const char* argv[] = {"wordpacks", "--size", "800x600", "extra"};
  const ParsedRunOptions p = ParseRunOptions(4, argv);
  EXPECT_TRUE(p.error.empty());
  EXPECT_EQ(p.options.width, 800);
  EXPECT_EQ(p.options.height, 600);
  EXPECT_EQ(p.rest, std::vector<std::string>{"extra"});
}

}  // namespace
