#include <gtest/gtest.h>

#include "engine/io/Log.h"
#include "engine/media/Resources.h"

namespace engine {
namespace {

TEST(ResourcesTest, LoadsTheDefaultPictureWithOrWithoutExtension) {
  for (const char* path : {"default/picture", "default/picture.png"}) {
    auto sprite = Resources::LoadSprite(path);
    ASSERT_NE(sprite, nullptr) << path << " in " << Resources::AssetsFolder();
    ASSERT_NE(sprite->texture(), nullptr);
    EXPECT_EQ(sprite->texture()->width(), 256);
    EXPECT_EQ(sprite->texture()->height(), 256);
    EXPECT_EQ(sprite->rect(), (Rect{0, 0, 256, 256}));
    EXPECT_EQ(sprite->pivot(), (Vector2{0.5f, 0.5f}));
    EXPECT_FLOAT_EQ(sprite->pixelsPerUnit(), 100.0f);
    // A rounded tile: transparent corners, an opaque middle.
    EXPECT_EQ(sprite->texture()->GetPixel(0, 0) & 0xFF, 0u);
    EXPECT_EQ(sprite->texture()->GetPixel(128, 128) & 0xFF, 0xFFu);
  }
  // Every call makes a new object.
  EXPECT_NE(Resources::LoadTexture("default/picture"), Resources::LoadTexture("default/picture"));
}

TEST(ResourcesTest, MissingResourceIsNullWithAnError) {
  for (const char* path : {"default/no-such-picture", "", "default"}) {
    LogCapture log;
    EXPECT_EQ(Resources::LoadSprite(path), nullptr) << path;
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << path << log.Dump();
  }
}

}  // namespace
}  // namespace engine
