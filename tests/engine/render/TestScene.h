#pragma once
// The scene the render tests draw: a button, a label with accented Latin, Greek and Cyrillic
// letters, and a magenta picture, on a 640 x 400 canvas (scale 1 at that window size).

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/media/Texture2D.h"
#include "engine/ui/Builders.h"

namespace rendertest {

inline constexpr const char* kAccented = "Ábaco ñandú Ελληνικά Кириллица";
inline constexpr int kWidth = 640;
inline constexpr int kHeight = 400;

struct TestScene {
  engine::Button* button = nullptr;
  engine::TextLabel* label = nullptr;
  engine::RawImage* picture = nullptr;
};

inline std::shared_ptr<engine::Texture2D> SolidTexture(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  auto texture = engine::Texture2D::Create(w, h);
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w * h * 4));
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = r;
    rgba[i + 1] = g;
    rgba[i + 2] = b;
    rgba[i + 3] = 255;
  }
  if (!texture->SetPixels(std::move(rgba))) return nullptr;
  return texture;
}

// Builds the scene's objects at the root (call inside a scene builder or a BuildScope).
inline TestScene BuildTestScene() {
  using namespace engine;
  TestScene s;
  Canvas* canvas = ui::MakeCanvas("Canvas", {static_cast<float>(kWidth), static_cast<float>(kHeight)});
  GameObject* root = canvas->gameObject();
  s.button = ui::MakeButton(root, "Button", "Press");
  ui::Rect(s.button->gameObject())->Place({0, 0}, {20, 20}, {180, 44});
  s.label = ui::MakeLabel(root, "Label", kAccented, 24, TextAnchor::MiddleLeft);
  ui::Rect(s.label->gameObject())->Place({0, 0}, {20, 100}, {600, 40});
  s.picture = ui::MakeRawImage(root, "Picture", {120, 80});
  ui::Rect(s.picture->gameObject())->Place({0, 0}, {20, 180}, {120, 80});
  s.picture->texture = SolidTexture(8, 8, 255, 0, 255);
  return s;
}

// A drawn frame with pixel look-ups.
struct Frame {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;

  const std::uint8_t* At(int x, int y) const {
    return rgba.data() +
           (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  }
  // Within tolerance of 0xRRGGBB on each channel.
  bool Near(int x, int y, std::uint32_t rgb, int tolerance = 10) const {
    const std::uint8_t* p = At(x, y);
    const int want[3] = {static_cast<int>((rgb >> 16) & 0xff), static_cast<int>((rgb >> 8) & 0xff),
                         static_cast<int>(rgb & 0xff)};
    for (int c = 0; c < 3; ++c) {
      if (std::abs(p[c] - want[c]) > tolerance) return false;
    }
    return true;
  }
  // Pixels of the rectangle darker than the threshold (sum of channels / 3).
  int CountDark(int x0, int y0, int x1, int y1, int threshold = 110) const {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const std::uint8_t* p = At(x, y);
        if ((p[0] + p[1] + p[2]) / 3 < threshold) ++n;
      }
    }
    return n;
  }
};

}  // namespace rendertest
