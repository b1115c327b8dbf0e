#include <gtest/gtest.h>

#include "engine/filebrowser/FileFilter.h"

using namespace engine;

TEST(FileFilterTest, ExtensionsMatchTheEndOfTheNameIgnoringCaseAndLeadingDots) {
  struct Case {
    const char* file;
    std::vector<std::string> extensions;
    bool matches;
  };
  const Case cases[] = {
      {"photo.png", {"png"}, true},       {"PHOTO.PNG", {".png"}, true},
      {"photo.jpeg", {"jpg"}, false},     {"archive.tar.gz", {"tar.gz"}, true},
      {"archive.gz", {"tar.gz"}, false},  {"png", {"png"}, false},  // the bare name is not an extension
      {"mypng", {"png"}, false},                                    // nor is an ending without its dot
      {".png", {"png"}, false},                                     // a hidden file with no extension
      {"clip.mp4", {"png", "MP4"}, true},
  };
  for (const Case& c : cases) {
    const FileFilter filter("Some", c.extensions);
    EXPECT_EQ(filter.Admits(c.file), c.matches) << c.file;
  }
}

TEST(FileFilterTest, ExtensionsAreNormalizedOnceAndTheCaptionListsThem) {
  const FileFilter filter("Pictures", {".JPG", "png", "jpg", ""});
  EXPECT_EQ(filter.extensions, (std::vector<std::string>{"jpg", "png"}));
  EXPECT_EQ(filter.Caption(), "Pictures (.jpg, .png)");
  const FileFilter all("All files", std::vector<std::string>{});
  EXPECT_TRUE(all.admitsEverything());
  EXPECT_TRUE(all.Admits("anything.at.all"));
  EXPECT_EQ(all.Caption(), "All files");
}

TEST(FileFilterTest, ExcludedExtensionsWinOverEveryFilter) {
  FilterChoices choices;
  choices.filters = {FileFilter("All files", std::vector<std::string>{}), FileFilter("Temp", "tmp")};
  choices.excluded = {"tmp", "meta"};
  EXPECT_FALSE(choices.Lists("a.tmp", 0));
  EXPECT_FALSE(choices.Lists("a.tmp", 1));
  EXPECT_FALSE(choices.Lists("b.META", 0));
  EXPECT_TRUE(choices.Lists("c.txt", 0));
  EXPECT_FALSE(choices.Lists("c.txt", 1));
}
