/*
 * Loads pictures from a scratch data folder and from fixtures, and checks that a readable one
 * gives a sprite of its own while anything else gives the shared default sprite and a warning. The
 * tests write a file or pick a path, call LoadSprite, then compare pointers and count log lines.
 * Pointer equality is what tells the default sprite from a newly decoded one.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>

#include <string>
#include <vector>

#include "content/media/MediaFiles.h"
#include "engine/io/Files.h"
#include "engine/media/Resources.h"
#include "tests/support/content/ScratchFolders.h"
#include "tests/support/content/TestPictures.h"
#include "tests/support/engine/core/Harness.h"

using namespace engine;
using wp::MediaFiles;

namespace {

class MediaFilesTest : public ::testing::Test {
 protected:
  testkit::Harness h;
  wp::testdata::ScratchFolders folders;
};

TEST_F(MediaFilesTest, AnExistingPictureGivesANewSpriteOfItsSizeWithACentredPivot) {
  const std::string full = Path::Combine(folders.dataPath(), "red.png");
  ASSERT_TRUE(wp::testdata::WriteSolidPng(full, 5, 3, 0xFF0000));

  struct Case {
    const char* what;
    std::string path;
  };
  for (const Case& c : {Case{"full path", full}, Case{"relative to the data folder", "red.png"}}) {
    SCOPED_TRACE(c.what);
    const auto first = MediaFiles::LoadSprite(c.path);
    const auto second = MediaFiles::LoadSprite(c.path);
    ASSERT_TRUE(first && second);
    // Nothing is cached between loads: the same path twice gives two sprites with two textures, so
    // changing one leaves the other alone.
    EXPECT_NE(first, second);
    EXPECT_NE(first->texture(), second->texture());
    EXPECT_EQ(first->rect(), (Rect{0, 0, 5, 3}));
    EXPECT_EQ(first->pivot(), (Vector2{0.5f, 0.5f}));
    EXPECT_EQ(first->pixelsPerUnit(), 100.0f);
    // Column 4, row 2 is the last pixel of a 5 by 3 picture. The expected value is the red that
    // was written with a full alpha byte after it.
    EXPECT_EQ(first->texture()->GetPixel(4, 2), 0xFF0000FFu) << std::hex << first->texture()->GetPixel(4, 2);
    EXPECT_NE(first, MediaFiles::DefaultSprite());
  }
  EXPECT_EQ(h.log.Count(LogLevel::Warning), 0) << h.log.Dump();
}

TEST_F(MediaFilesTest, MissingFilesShareTheDefaultPictureLoadedOnceWithAWarningEach) {
  const auto first = MediaFiles::LoadSprite(Path::Combine(folders.dataPath(), "gone.png"));
  const auto second = MediaFiles::LoadSprite(std::string("also/gone.png"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);  // a second load from the resources would be a new object
  const auto fromResources = Resources::LoadSprite(MediaFiles::defaultSpritePath);
  ASSERT_NE(fromResources, nullptr);
  EXPECT_EQ(first->rect(), fromResources->rect());
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "gone.png"), 2);
  // Only the second path holds "/also/", so this also proves that a relative path is joined to the
  // data folder before it is reported.
  EXPECT_EQ(h.log.Count(LogLevel::Warning, folders.dataPath() + "/also/gone.png"), 1);
}

TEST_F(MediaFilesTest, EmptyNullAndFolderPathsGiveTheDefaultPicture) {
  const auto fallback = MediaFiles::DefaultSprite();
  ASSERT_NE(fallback, nullptr);
  // The folder has a picture's extension and does exist, so neither the name nor a bare existence
  // check is enough to reject it.
  ASSERT_TRUE(Directory::CreateDirectory(Path::Combine(folders.dataPath(), "folder.png")));
  EXPECT_EQ(MediaFiles::LoadSprite(std::string()), fallback);
  EXPECT_EQ(MediaFiles::LoadSprite(std::nullopt), fallback);
  EXPECT_EQ(MediaFiles::LoadSprite(std::string("folder.png")), fallback);
  // The empty path resolves to the data folder itself, which is named in the warning.
  EXPECT_EQ(h.log.Count(LogLevel::Warning, folders.dataPath()), 3);
}

TEST_F(MediaFilesTest, BytesThatDoNotDecodeGiveTheDefaultPictureWithTheWarning) {
  const std::vector<std::uint8_t> garbage = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3};
  const std::string truncated = Path::Combine(folders.dataPath(), "truncated.png");
  const std::string empty = Path::Combine(folders.dataPath(), "empty.png");
  ASSERT_TRUE(File::WriteAllBytes(truncated, garbage));
  ASSERT_TRUE(File::WriteAllBytes(empty, {}));

  // Three kinds of unreadable file: a stub of eleven bytes, one with no bytes, and a damaged
  // fixture.
  for (const std::string& path : {truncated, empty, std::string(WP_FIXTURES_DIR "/media/damaged.png")}) {
    SCOPED_TRACE(path);
    // Without this the warnings of earlier paths would stay in the log that a failing check dumps.
    h.log.Clear();
    EXPECT_EQ(MediaFiles::LoadSprite(path), MediaFiles::DefaultSprite());
    EXPECT_EQ(h.log.Count(LogLevel::Warning, path), 1) << h.log.Dump();
  }
}

// The value is the highest resident size the process has reached, in kilobytes on Linux. It never
// falls, so the difference between two readings is how far the peak rose in between.
long PeakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A 17-byte PNM and a 46-byte TGA whose headers claim about 250 and 180 million pixels, and PNG
// and JPEG headers over the side or pixel limit: refused from the header, without their memory.
TEST_F(MediaFilesTest, HostilePicturesGiveTheDefaultPictureQuicklyAndWithoutTheirMemory) {
  // Loaded before the first measurement, so that the time and memory of decoding the default
  // picture are not charged to the first hostile one.
  const auto fallback = MediaFiles::DefaultSprite();
  ASSERT_NE(fallback, nullptr);
  for (const char* name : {"huge.pnm", "huge.tga", "wide.png", "many_pixels.png", "many_pixels.jpg"}) {
    SCOPED_TRACE(name);
    const std::string path = std::string(WP_FIXTURES_DIR "/hostile/") + name;
    h.log.Clear();
    const long peakBefore = PeakResidentKilobytes();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(MediaFiles::LoadSprite(path), fallback);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // The bound is 8 MiB. A buffer for 180 million pixels would need some 180 MB even at one byte
    // each, so touching such a buffer would break it.
    EXPECT_LT(PeakResidentKilobytes() - peakBefore, 8 * 1024);
    EXPECT_EQ(h.log.Count(LogLevel::Warning, path), 1) << h.log.Dump();
  }
}

TEST_F(MediaFilesTest, AJpegDecodesLikeAPng) {
  const auto sprite = MediaFiles::LoadSprite(std::string(WP_FIXTURES_DIR "/media/blue_4x3.jpg"));
  ASSERT_NE(sprite, nullptr);
  EXPECT_NE(sprite, MediaFiles::DefaultSprite());
  // Only the size is compared, because JPEG is lossy and may shift the colours a little.
  EXPECT_EQ(sprite->rect(), (Rect{0, 0, 4, 3}));
}

}  // namespace
