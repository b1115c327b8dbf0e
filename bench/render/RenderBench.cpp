// Frames of a long list: a canvas with a scroll view of 1,000 rows (a panel and a label each) at
// 1280 x 800, drawn with the software renderer. The view scrolls a little every frame, so layout,
// clipping and the drawing of the visible rows all count.
//
//   BM_ScrollListFrame        one frame of screenshot mode: World::Step (input, updates, layout)
//                             and drawing into the offscreen surface
//   BM_ScrollListRenderFrame  Offscreen::RenderFrame: layout, drawing and reading the pixels back
//
//   wp_engine_render_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/World.h"
#include "engine/render/Run.h"
#include "engine/render/Surface.h"
#include "engine/ui/Builders.h"

namespace {

using namespace engine;

constexpr int kWidth = 1280;
constexpr int kHeight = 800;

ScrollRect* BuildList(int rows) {
  World::Get().Reset();
  Screen::SetSize(kWidth, kHeight);
  BuildScope scope;
  GameObject* root = ui::MakeCanvas("Canvas")->gameObject();
  ScrollRect* view = ui::MakeScrollView(root, "List");
  GameObject* content = view->content->gameObject();
  for (int i = 0; i < rows; ++i) {
    Image* row = ui::MakePanel(content, "Row " + std::to_string(i), {0, 0}, {1, 0}, ui::theme().surface);
    row->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 40;
    ui::MakeLabel(row->gameObject(), "Label", "Row " + std::to_string(i) + ": Ábaco ñandú Ελληνικά Кириллица");
  }
  return view;
}

void Scroll(ScrollRect* view, int frame) {
  view->SetVerticalNormalizedPosition(1.0f - static_cast<float>(frame % 100) / 100.0f);
}

void BM_ScrollListFrame(benchmark::State& state) {
  if (!render::EnsureContext()) {
    state.SkipWithError("no fonts");
    return;
  }
  ScrollRect* view = BuildList(1000);
  std::unique_ptr<render::Target> target = render::Target::Offscreen(kWidth, kHeight);
  if (!target) {
    state.SkipWithError("no offscreen target");
    return;
  }
  World& world = World::Get();
  world.Step(1.0 / 60.0);
  int frame = 0;
  for (auto _ : state) {
    Scroll(view, frame++);
    world.Step(1.0 / 60.0);
    benchmark::DoNotOptimize(target->Draw());
  }
  target.reset();
  world.Reset();
}
BENCHMARK(BM_ScrollListFrame)->Unit(benchmark::kMillisecond);

void BM_ScrollListRenderFrame(benchmark::State& state) {
  ScrollRect* view = BuildList(1000);
  World::Get().Step(1.0 / 60.0);
  int frame = 0;
  for (auto _ : state) {
    Scroll(view, frame++);
    std::vector<std::uint8_t> pixels = Offscreen::RenderFrame(kWidth, kHeight);
    benchmark::DoNotOptimize(pixels.data());
  }
  World::Get().Reset();
}
BENCHMARK(BM_ScrollListRenderFrame)->Unit(benchmark::kMillisecond);

}  // namespace
