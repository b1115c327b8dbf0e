#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/io/Log.h"
#include "engine/io/Settings.h"
#include "engine/media/ImageWrite.h"
#include "engine/media/RenderTexture.h"
#include "engine/media/Texture2D.h"

namespace engine {
namespace {

std::vector<std::uint8_t> ReadFixture(const std::string& name) {
  std::ifstream in(std::string(WP_FIXTURES_DIR) + "/media/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Channel(std::uint32_t rgba, int index) { return static_cast<int>((rgba >> (24 - 8 * index)) & 0xFF); }

TEST(Texture2DTest, DecodesPngExactly) {
  auto texture = Texture2D::Create(2, 2);
  ASSERT_TRUE(texture->LoadImage(ReadFixture("rgba_3x2.png")));
  EXPECT_EQ(texture->width(), 3);
  EXPECT_EQ(texture->height(), 2);
  ASSERT_EQ(texture->pixels().size(), 3u * 2u * 4u);
  // Row 0 is the top of the picture.
  EXPECT_EQ(texture->GetPixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(texture->GetPixel(1, 0), 0x00FF00FFu);
  EXPECT_EQ(texture->GetPixel(2, 0), 0x0000FFFFu);
  EXPECT_EQ(texture->GetPixel(0, 1), 0xFFFFFFFFu);
  EXPECT_EQ(texture->GetPixel(1, 1), 0x000000FFu);
  EXPECT_EQ(texture->GetPixel(2, 1), 0x0A141E80u);
}

TEST(Texture2DTest, DecodesJpegToItsSizeAndColour) {
  auto texture = Texture2D::Create(2, 2);
  ASSERT_TRUE(texture->LoadImage(ReadFixture("blue_4x3.jpg")));
  EXPECT_EQ(texture->width(), 4);
  EXPECT_EQ(texture->height(), 3);
  const int expected[] = {0x30, 0x60, 0xC0, 0xFF};
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(Channel(texture->GetPixel(x, y), c), expected[c], 6) << x << "," << y;
      }
    }
  }
}

TEST(Texture2DTest, FailedDecodeLeavesTextureUnchanged) {
  struct Case {
    const char* label;
    std::vector<std::uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {"damaged png", ReadFixture("damaged.png")},
      {"empty", {}},
      {"text", {'h', 'e', 'l', 'l', 'o'}},
      {"video", ReadFixture("clip_h264.mp4")},
  };
  for (const Case& c : cases) {
    auto texture = Texture2D::Create(2, 2);
    ASSERT_TRUE(texture->SetPixels(std::vector<std::uint8_t>(16, 7)));
    const std::uint64_t version = texture->version();
    EXPECT_FALSE(texture->LoadImage(c.bytes)) << c.label;
    EXPECT_EQ(texture->width(), 2) << c.label;
    EXPECT_EQ(texture->height(), 2) << c.label;
    EXPECT_EQ(texture->pixels(), std::vector<std::uint8_t>(16, 7)) << c.label;
    EXPECT_EQ(texture->version(), version) << c.label;
  }
}

std::vector<std::uint8_t> ReadHostile(const std::string& name) {
  std::ifstream in(std::string(WP_FIXTURES_DIR) + "/hostile/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Pictures whose headers claim more pixels than the limits allow, or that are in a format the
// application does not accept (each of them decodes with the full decoder).
TEST(Texture2DTest, RefusesOtherFormatsAndPicturesOverTheLimits) {
  for (const char* name : {"huge.pnm", "huge.tga", "wide.png", "many_pixels.png", "many_pixels.jpg"}) {
    SCOPED_TRACE(name);
    auto texture = Texture2D::Create(2, 2);
    EXPECT_FALSE(texture->LoadImage(ReadHostile(name)));
    EXPECT_EQ(texture->width(), 2);
    EXPECT_EQ(texture->height(), 2);
  }
}

TEST(Texture2DTest, LimitsApplyToWidthHeightAndPixelCount) {
  const auto picture = ReadFixture("rgba_3x2.png");  // 3 x 2
  struct Case {
    int maxSide;
    std::int64_t maxPixels;
    bool decodes;
  };
  for (const Case& c : {Case{3, 6, true}, Case{2, 6, false}, Case{3, 5, false}, Case{100, 100, true}}) {
    SCOPED_TRACE(std::to_string(c.maxSide) + " " + std::to_string(c.maxPixels));
    auto texture = Texture2D::Create(2, 2);
    EXPECT_EQ(texture->LoadImage(picture, ImageLimits{c.maxSide, c.maxPixels}), c.decodes);
  }
  // Without limits given, the settings' limits apply.
  Settings::SetForTests(ImageLimits::kMaxSideSetting, "2");
  auto texture = Texture2D::Create(2, 2);
  EXPECT_FALSE(texture->LoadImage(picture));
  Settings::ClearOverrides();
  EXPECT_TRUE(texture->LoadImage(picture));
}

TEST(Texture2DTest, PngWithAnEmptyFirstDataChunkDecodesExactly) {
  auto texture = Texture2D::Create(0, 0);
  ASSERT_TRUE(texture->LoadImage(ReadHostile("empty_first_idat.png")));
  ASSERT_EQ(texture->width(), 2);
  ASSERT_EQ(texture->height(), 2);
  EXPECT_EQ(texture->GetPixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(texture->GetPixel(1, 0), 0x00FF00FFu);
  EXPECT_EQ(texture->GetPixel(0, 1), 0x0000FFFFu);
  EXPECT_EQ(texture->GetPixel(1, 1), 0x0A141E80u);
}

TEST(Texture2DTest, VersionGrowsOnEveryPixelChangeOnly) {
  auto texture = Texture2D::Create(2, 1);
  EXPECT_EQ(texture->pixels(), std::vector<std::uint8_t>(8, 0));
  std::uint64_t version = texture->version();

  EXPECT_TRUE(texture->SetPixels(std::vector<std::uint8_t>(8, 1)));
  EXPECT_GT(texture->version(), version);
  version = texture->version();

  EXPECT_FALSE(texture->SetPixels(std::vector<std::uint8_t>(7, 1)));  // wrong size
  EXPECT_FALSE(texture->SetPixels(1, 1, std::vector<std::uint8_t>(8, 1)));
  EXPECT_EQ(texture->version(), version);
  EXPECT_EQ(texture->width(), 2);

  EXPECT_TRUE(texture->SetPixels(1, 1, {1, 2, 3, 4}));
  EXPECT_GT(texture->version(), version);
  EXPECT_EQ(texture->GetPixel(0, 0), 0x01020304u);
  version = texture->version();

  EXPECT_TRUE(texture->LoadImage(ReadFixture("rgba_3x2.png")));
  EXPECT_GT(texture->version(), version);
}

TEST(SpriteTest, WholeTextureWithCentredPivotByDefault) {
  auto texture = Texture2D::Create(3, 2);
  auto sprite = Sprite::Create(texture, Rect{0, 0, 3, 2});
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->texture(), texture);
  EXPECT_EQ(sprite->rect(), (Rect{0, 0, 3, 2}));
  EXPECT_EQ(sprite->pivot(), (Vector2{0.5f, 0.5f}));
  EXPECT_FLOAT_EQ(sprite->pixelsPerUnit(), 100.0f);
  // Identity, not content: two sprites over the same rectangle are different sprites.
  EXPECT_NE(Sprite::Create(texture, Rect{0, 0, 3, 2}), sprite);
}

TEST(SpriteTest, RefusesRectanglesOutsideTheTextureAndMissingTextures) {
  LogCapture log;
  auto texture = Texture2D::Create(3, 2);
  EXPECT_EQ(Sprite::Create(texture, Rect{1, 0, 3, 2}), nullptr);
  EXPECT_EQ(Sprite::Create(texture, Rect{0, 0, 3, 2.5f}), nullptr);
  EXPECT_EQ(Sprite::Create(texture, Rect{-1, 0, 1, 1}), nullptr);
  EXPECT_EQ(Sprite::Create(nullptr, Rect{0, 0, 1, 1}), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error), 4);
  EXPECT_NE(Sprite::Create(texture, Rect{1, 1, 2, 1}, {0, 0}, 50.0f), nullptr);
}

TEST(WritePngTest, RoundTripsThroughTheDecoder) {
  const std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 12, 34, 56, 255};
  const std::string path =
      (std::filesystem::temp_directory_path() / ("wp_media_write_" + std::to_string(::getpid()) + ".png")).string();
  ASSERT_TRUE(WritePng(path, 2, 2, rgba));
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto texture = Texture2D::Create(0, 0);
  ASSERT_TRUE(texture->LoadImage(bytes));
  EXPECT_EQ(texture->width(), 2);
  EXPECT_EQ(texture->height(), 2);
  EXPECT_EQ(texture->pixels(), rgba);
  std::filesystem::remove(path);

  EXPECT_FALSE(WritePng(path, 2, 3, rgba));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(WritePng("/nonexistent-folder/x.png", 2, 2, rgba));
}

TEST(RenderTextureTest, CreateReleaseDestroy) {
  RenderTexture target(64, 48, 0);
  EXPECT_FALSE(target.IsCreated());
  EXPECT_EQ(target.texture(), nullptr);

  ASSERT_TRUE(target.Create());
  ASSERT_TRUE(target.IsCreated());
  const auto texture = target.texture();
  EXPECT_EQ(texture->width(), 64);
  EXPECT_EQ(texture->height(), 48);
  EXPECT_TRUE(target.Create());
  EXPECT_EQ(target.texture(), texture);  // creating twice keeps the texture

  target.Release();
  EXPECT_FALSE(target.IsCreated());
  EXPECT_TRUE(target.Create());  // a released target can be made again
  EXPECT_TRUE(target.IsAlive());

  target.Destroy();
  EXPECT_FALSE(target.IsAlive());
  EXPECT_FALSE(target.IsCreated());
  EXPECT_FALSE(target.Create());

  RenderTexture empty(0, 10, 0);
  EXPECT_FALSE(empty.Create());
}

}  // namespace
}  // namespace engine
