#include <gtest/gtest.h>
#include <imgui.h>

#include <set>
#include <string>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "TestScene.h"
#include "engine/core/EventSystem.h"
#include "engine/render/Fonts.h"
#include "engine/render/Run.h"
#include "engine/render/Surface.h"
#include "engine/ui/UISystem.h"
#include "tests/support/engine/core/Harness.h"

using namespace engine;
using rendertest::Frame;
using rendertest::kHeight;
using rendertest::kWidth;

namespace {

Frame Render(int w = kWidth, int h = kHeight) { return Frame{w, h, Offscreen::RenderFrame(w, h)}; }

std::vector<std::uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(OffscreenTest, ScreenshotShowsTheButtonTheAccentedLabelAndThePicture) {
  testkit::Harness h;
  Screen::SetSize(kWidth, kHeight);
  rendertest::TestScene scene;
  {
    BuildScope scope;
    scene = rendertest::BuildTestScene();
  }
  h.Step();

  const std::string path = (std::filesystem::path(::testing::TempDir()) / "wordpacks-render-scene.png").string();
  std::filesystem::remove(path);
  ASSERT_TRUE(Offscreen::RenderScreenshot(kWidth, kHeight, path));
  Texture2D png(0, 0);
  ASSERT_TRUE(png.LoadImage(ReadAll(path)));
  EXPECT_EQ(png.width(), kWidth);
  EXPECT_EQ(png.height(), kHeight);

  Frame frame{kWidth, kHeight, std::vector<std::uint8_t>(png.pixels())};
  const ui::Theme& theme = ui::theme();
  auto hex = [](Color c) {
    auto b = [](float v) { return static_cast<std::uint32_t>(v * 255.0f + 0.5f); };
    return (b(c.r) << 16) | (b(c.g) << 8) | b(c.b);
  };
  // The button: its fill left of the caption, white caption pixels inside, nothing beside it.
  EXPECT_TRUE(frame.Near(28, 42, hex(theme.primary), 14));
  int light = 0;
  for (int y = 24; y < 60; ++y) {
    for (int x = 24; x < 196; ++x) light += frame.At(x, y)[0] > 200 && frame.At(x, y)[2] > 200 ? 1 : 0;
  }
  EXPECT_GT(light, 30) << "caption not drawn";
  EXPECT_TRUE(frame.Near(320, 42, hex(theme.background)));

  // The label: dark glyph pixels across the whole measured width, and none beyond it.
  const float measured = MeasureText(rendertest::kAccented, 24).width;
  ASSERT_GT(measured, 200.0f);
  int rightmost = -1;
  for (int y = 100; y < 140; ++y) {
    for (int x = 20; x < 620; ++x) {
      if (frame.CountDark(x, y, x + 1, y + 1) > 0) rightmost = std::max(rightmost, x);
    }
  }
  EXPECT_GT(frame.CountDark(20, 100, 620, 140), 400);
  EXPECT_NEAR(rightmost, 20.0f + measured, 4.0f) << "drawn text does not match the measured width";
  // Each script's third: Latin, Greek and Cyrillic all left ink.
  const int third = static_cast<int>(measured / 3.0f);
  for (int part = 0; part < 3; ++part) {
    EXPECT_GT(frame.CountDark(20 + part * third, 100, 20 + (part + 1) * third, 140), 60) << "part " << part;
  }

  // The picture.
  EXPECT_TRUE(frame.Near(80, 220, 0xff00ff, 2));
  EXPECT_TRUE(frame.Near(600, 380, hex(theme.background)));
}

TEST(OffscreenTest, FontsHoldLatinGreekAndCyrillicInEveryFace) {
  ASSERT_TRUE(render::EnsureContext());
  const std::string letters = "ÁñúőșŁǵΕλάКиёї";
  std::set<int> faces;
  for (bool bold : {false, true}) {
    for (bool italic : {false, true}) {
      const render::ShapedText& shaped = render::Fonts::Shape(letters, bold, italic);
      EXPECT_EQ(shaped.missing, 0) << "bold " << bold << " italic " << italic;
      ASSERT_FALSE(shaped.glyphs.empty());
      // The whole run comes from one face of the project's own font.
      for (const render::ShapedGlyph& g : shaped.glyphs) EXPECT_EQ(g.face, shaped.glyphs.front().face);
      faces.insert(shaped.glyphs.front().face);
    }
  }
  EXPECT_EQ(faces.size(), 4u) << "every style has a face of its own";
  // Bold is a face of its own: the same text is wider.
  EXPECT_GT(MeasureText("Кириллица", 20, true).width, MeasureText("Кириллица", 20).width);
}

TEST(OffscreenTest, MasksFillsGroupsAspectAndTextureChanges) {
  testkit::Harness h;
  Screen::SetSize(kWidth, kHeight);
  Image* clipped = nullptr;
  RawImage* raw = nullptr;
  std::shared_ptr<Texture2D> texture = rendertest::SolidTexture(4, 4, 0, 255, 0);
  {
    BuildScope scope;
    GameObject* root = ui::MakeCanvas("Canvas", {kWidth, kHeight})->gameObject();
    // A 100 x 100 mask with a child reaching far to its right.
    GameObject* mask = GameObject::Create("Mask", root);
    ui::Rect(mask)->Place({0, 0}, {20, 20}, {100, 100});
    mask->AddComponent<RectMask2D>();
    clipped = ui::MakePanel(mask, "Wide", {0, 0}, {0, 0}, Color{1, 0, 0, 1});
    ui::Rect(clipped->gameObject())->Place({0, 0}, {0, 0}, {400, 50});
    clipped->cornerRadius = 0;
    // Half of a blue bar.
    Image* bar = ui::MakePanel(root, "Bar", {0, 0}, {0, 0}, Color{0, 0, 1, 1});
    ui::Rect(bar->gameObject())->Place({0, 0}, {20, 200}, {200, 40});
    bar->cornerRadius = 0;
    bar->type = Image::Type::Filled;
    bar->SetFillAmount(0.5f);
    // A faded-out group.
    GameObject* group = GameObject::Create("Group", root);
    ui::Rect(group)->Place({0, 0}, {300, 200}, {100, 100});
    group->AddComponent<CanvasGroup>()->alpha = 0.0f;
    ui::MakePanel(group, "Hidden", {0, 0}, {1, 1}, Color{0, 0, 0, 1});
    // A 2:1 sprite kept in shape inside a square.
    Image* wide =
        ui::MakeImage(root, "Wide sprite",
                      Sprite::Create(rendertest::SolidTexture(20, 10, 255, 255, 0), Rect{0, 0, 20, 10}), {100, 100});
    ui::Rect(wide->gameObject())->Place({0, 0}, {450, 20}, {100, 100});
    wide->preserveAspect = true;
    raw = ui::MakeRawImage(root, "Raw", {60, 60});
    ui::Rect(raw->gameObject())->Place({0, 0}, {450, 250}, {60, 60});
    raw->texture = texture;
    // The right half of a red|blue texture.
    RawImage* half = ui::MakeRawImage(root, "Half", {60, 60});
    ui::Rect(half->gameObject())->Place({0, 0}, {550, 250}, {60, 60});
    half->texture = Texture2D::Create(2, 1);
    ASSERT_TRUE(half->texture->SetPixels({255, 0, 0, 255, 0, 0, 255, 255}));
    half->uvRect = {0.5f, 0.0f, 0.5f, 1.0f};
  }
  h.Step();
  const std::uint32_t background = 0xe9eef3;

  Frame frame = Render();
  ASSERT_FALSE(frame.rgba.empty());
  EXPECT_TRUE(frame.Near(60, 40, 0xff0000, 2));
  EXPECT_TRUE(frame.Near(200, 40, background)) << "the mask did not clip its child";
  EXPECT_TRUE(frame.Near(60, 220, 0x0000ff, 2));
  EXPECT_TRUE(frame.Near(180, 220, background)) << "fill amount ignored";
  EXPECT_TRUE(frame.Near(350, 250, background)) << "group alpha ignored";
  EXPECT_TRUE(frame.Near(500, 70, 0xffff00, 2));
  EXPECT_TRUE(frame.Near(500, 30, background)) << "aspect not preserved";
  EXPECT_TRUE(frame.Near(480, 280, 0x00ff00, 2));
  EXPECT_TRUE(frame.Near(555, 255, 0x0000ff, 2)) << "uvRect ignored";
  EXPECT_TRUE(frame.Near(605, 305, 0x0000ff, 2)) << "uvRect ignored";

  // New pixels in the same texture show in the next frame; so does a moved child.
  std::vector<std::uint8_t> blue(4 * 4 * 4, 0);
  for (std::size_t i = 0; i < blue.size(); i += 4) {
    blue[i + 2] = 255;
    blue[i + 3] = 255;
  }
  ASSERT_TRUE(texture->SetPixels(std::move(blue)));
  clipped->rectTransform()->anchoredPosition = {0, 60};
  frame = Render();
  EXPECT_TRUE(frame.Near(480, 280, 0x0000ff, 2)) << "texture change not uploaded";
  EXPECT_TRUE(frame.Near(60, 40, background));
  EXPECT_TRUE(frame.Near(60, 100, 0xff0000, 2));
}

TEST(OffscreenTest, CaretOfTheFocusedFieldIsDrawnOverItsText) {
  testkit::Harness h;
  Screen::SetSize(kWidth, kHeight);
  TextInputField* field = nullptr;
  {
    BuildScope scope;
    GameObject* root = ui::MakeCanvas("Canvas", {kWidth, kHeight})->gameObject();
    field = ui::MakeInputField(root, "Field", "type here");
    ui::Rect(field->gameObject())->Place({0, 0}, {20, 20}, {320, 44});
  }
  h.Step();
  field->SetText("abc");
  EventSystem::current().SetSelectedGameObject(field->gameObject());
  h.Step();
  ASSERT_TRUE(field->isFocused());
  const ScreenRect caret = field->caretRect();
  ASSERT_GT(caret.height, 0.0f);
  const Frame frame = Render();
  const int x0 = static_cast<int>(caret.x), y0 = static_cast<int>(caret.y);
  const int x1 = static_cast<int>(std::ceil(caret.xMax())), y1 = static_cast<int>(caret.yMax());
  EXPECT_GE(frame.CountDark(x0, y0, std::max(x1, x0 + 1), y1), static_cast<int>(caret.height * 0.8f));
}

TEST(OffscreenTest, UndrawableSizesAreRefusedAndLogged) {
  testkit::Harness h;
  Screen::SetSize(kWidth, kHeight);
  EXPECT_TRUE(Offscreen::RenderFrame(0, 100).empty());
  EXPECT_TRUE(Offscreen::RenderFrame(100, -5).empty());
  EXPECT_FALSE(Offscreen::RenderScreenshot(0, 0, ::testing::TempDir() + "never.png"));
  EXPECT_GE(h.log.Count(LogLevel::Error), 3);
  // A path that cannot be written fails after drawing.
  EXPECT_FALSE(Offscreen::RenderScreenshot(32, 32, "/nonexistent-folder/frame.png"));
}

}  // namespace

namespace {

TEST(OffscreenTest, ScrollViewShowsOnlyTheRowsInsideItsViewport) {
  testkit::Harness h;
  Screen::SetSize(kWidth, kHeight);
  ScrollRect* view = nullptr;
  {
    BuildScope scope;
    GameObject* root = ui::MakeCanvas("Canvas", {kWidth, kHeight})->gameObject();
    GameObject* box = GameObject::Create("Box", root);
    ui::Rect(box)->Place({0, 0}, {20, 20}, {300, 200});
    view = ui::MakeScrollView(box, "List");
    for (int i = 0; i < 50; ++i) {
      const Color color = i % 2 == 0 ? Color{1, 0, 0, 1} : Color{0, 0.5f, 0, 1};
      Image* row = ui::MakePanel(view->content->gameObject(), "Row", {0, 0}, {1, 0}, color);
      row->cornerRadius = 0;
      row->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 40;
      ui::MakeLabel(row->gameObject(), "Label", "Row " + std::to_string(i));
    }
  }
  h.Step();
  Frame frame = Render();
  ASSERT_FALSE(frame.rgba.empty());
  EXPECT_TRUE(frame.Near(60, 30, 0xff0000, 2)) << "first row not at the top";
  EXPECT_TRUE(frame.Near(60, 240, 0xe9eef3)) << "rows drawn below the viewport";
  EXPECT_TRUE(frame.Near(400, 30, 0xe9eef3)) << "rows drawn beside the viewport";

  view->SetVerticalNormalizedPosition(0.0f);
  h.Step();
  frame = Render();
  // At the bottom the last row (odd: green) ends at the viewport's bottom edge.
  EXPECT_TRUE(frame.Near(60, 210, 0x008000, 2));
  EXPECT_TRUE(frame.Near(60, 240, 0xe9eef3));
  ASSERT_TRUE(Offscreen::RenderScreenshot(
      kWidth, kHeight, (std::filesystem::path(::testing::TempDir()) / "wordpacks-render-list.png").string()));
}

}  // namespace

namespace {

// A frame is drawn again only when it would look different: a moved colour, new texture pixels,
// another size, or when forced.
TEST(OffscreenTest, DrawIfChangedSkipsFramesThatWouldLookTheSame) {
  testkit::Harness h;
  Screen::SetSize(kWidth, kHeight);
  rendertest::TestScene scene;
  {
    BuildScope scope;
    scene = rendertest::BuildTestScene();
  }
  h.Step();
  ASSERT_TRUE(render::EnsureContext());
  auto target = render::Target::Offscreen(kWidth, kHeight);
  ASSERT_NE(target, nullptr);
  UISystem::UpdateLayout();
  EXPECT_TRUE(target->DrawIfChanged(1.0 / 60, false)) << "the first frame is always drawn";
  EXPECT_FALSE(target->DrawIfChanged(1.0 / 60, false));
  EXPECT_TRUE(target->DrawIfChanged(1.0 / 60, true)) << "forced";

  scene.picture->color = Color{0.5f, 0.5f, 0.5f, 1.0f};
  UISystem::UpdateLayout();
  EXPECT_TRUE(target->DrawIfChanged(1.0 / 60, false)) << "a colour changed";
  EXPECT_FALSE(target->DrawIfChanged(1.0 / 60, false));

  // Same texture object, same geometry, new pixels (a video's next frame).
  std::vector<std::uint8_t> green(8 * 8 * 4, 0);
  for (std::size_t i = 1; i < green.size(); i += 4) green[i] = green[i + 2] = 255;
  ASSERT_TRUE(scene.picture->texture->SetPixels(green));
  EXPECT_TRUE(target->DrawIfChanged(1.0 / 60, false)) << "the texture's pixels changed";
  EXPECT_FALSE(target->DrawIfChanged(1.0 / 60, false));
  const std::vector<std::uint8_t> frame = target->ReadPixels();
  // The picture's centre (magenta before) now shows the green pixels, tinted grey.
  const std::size_t centre = (220 * static_cast<std::size_t>(kWidth) + 80) * 4;
  ASSERT_GT(frame.size(), centre + 2);
  EXPECT_LT(frame[centre], 10) << "what was drawn last is what the target holds";
  EXPECT_GT(frame[centre + 1], 100);
}

}  // namespace

namespace {

// Glyphs are rasterised when first drawn; a width does not depend on which sizes happen to be
// in the atlas when it is measured.
TEST(OffscreenTest, WidthsMeasureTheSameBeforeAndAfterTheirSizeIsDrawn) {
  ASSERT_TRUE(render::EnsureContext());
  testkit::Harness h;
  Screen::SetSize(kWidth, kHeight);
  rendertest::TestScene scene;
  {
    BuildScope scope;
    scene = rendertest::BuildTestScene();
  }
  h.Step();
  for (const float size : {13.0f, 31.0f, 40.0f}) {
    const float before = render::Fonts::Measure(rendertest::kAccented, size, true, true).width;
    scene.label->fontSize = size;
    scene.label->fontStyle = FontStyle::BoldAndItalic;
    const std::size_t glyphsBefore = render::Fonts::glyphCount();
    ASSERT_FALSE(Render().rgba.empty());
    EXPECT_GT(render::Fonts::glyphCount(), glyphsBefore) << "the new size was rasterised";
    EXPECT_NEAR(render::Fonts::Measure(rendertest::kAccented, size, true, true).width, before, 0.05f);
  }
}

}  // namespace

namespace {

// A window resized step by step draws its text at a new pixel size at every step: each is
// rasterised at that size, and the glyphs no longer drawn go, so the atlas does not grow with
// every step.
TEST(OffscreenTest, ResizingStepByStepKeepsTheAtlasBounded) {
  ASSERT_TRUE(render::EnsureContext());
  testkit::Harness h;
  Screen::SetSize(kWidth, kHeight);
  rendertest::TestScene scene;
  {
    BuildScope scope;
    scene = rendertest::BuildTestScene();
  }
  h.Step();
  const float width = render::Fonts::Measure(rendertest::kAccented, 20, false, false).width;
  scene.label->wrap = false;
  constexpr int kSteps = 60;
  std::size_t drawnGlyphs = 0;  // glyph and size pairs drawn over all steps
  std::size_t mostPages = 0;
  for (int step = 0; step < kSteps; ++step) {
    scene.label->fontSize = 40.0f + 2.0f * static_cast<float>(step);
    for (const bool bold : {false, true}) {
      scene.label->fontStyle = bold ? FontStyle::Bold : FontStyle::Normal;
      drawnGlyphs += render::Fonts::Shape(rendertest::kAccented, bold, false).glyphs.size();
      const Frame frame = Render();
      ASSERT_FALSE(frame.rgba.empty());
      // Every step still shows the label's text, at its full measured width.
      EXPECT_GT(frame.CountDark(20, 100, 620, 140), 200) << "step " << step;
    }
    mostPages = std::max(mostPages, render::Fonts::pageCount());
  }
  EXPECT_LT(render::Fonts::glyphCount(), drawnGlyphs / 2) << "every size ever drawn stays in the atlas";
  EXPECT_LE(render::Fonts::pageCount(), mostPages);
  EXPECT_NEAR(render::Fonts::Measure(rendertest::kAccented, 20, false, false).width, width, 0.05f);
}

}  // namespace
