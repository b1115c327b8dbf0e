// Frame cost of the interface without drawing: a canvas holding a scroll view of 1,000 rows (a
// button with a label and a check box each), laid out and hit-tested every frame.
//
//   LayoutOneThousandRows            a full layout of the canvas (what every frame cost before
//                                    layout learned to skip an unchanged canvas): the baseline
//   UnchangedLayoutOneThousandRows   the frame's layout step when nothing changed: the check alone
//   ChangedLayoutOneThousandRows     the same step after one label's text changed: check and layout
//
//   wp_engine_ui_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include "engine/core/Input.h"
#include "engine/core/World.h"
#include "engine/ui/Builders.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UISystem.h"

using namespace engine;

namespace {

ScrollRect* BuildRows(int count) {
  World::Get().Reset();
  Screen::SetSize(1280, 800);
  BuildScope scope;
  Canvas* canvas = ui::MakeCanvas("Canvas");
  Image* panel = ui::MakePanel(canvas->gameObject(), "panel", {0.1f, 0.1f}, {0.9f, 0.9f});
  ScrollRect* scroll = ui::MakeScrollView(panel->gameObject(), "rows");
  for (int i = 0; i < count; ++i) {
    auto* row = GameObject::Create("row", scroll->content->gameObject());
    ui::Rect(row);
    row->AddComponent<LayoutElement>()->preferredHeight = 48;
    auto* group = row->AddComponent<HorizontalLayoutGroup>();
    group->spacing = 8;
    group->childAlignment = TextAnchor::MiddleLeft;
    group->childForceExpandHeight = false;
    ui::MakeToggle(row, "check", "");
    ui::MakeButton(row, "open", "Row " + std::to_string(i));
    ui::MakeLabel(row, "note", "A note of <b>some</b> length")
        ->gameObject()
        ->AddComponent<LayoutElement>()
        ->flexibleWidth = 1;
  }
  return scroll;
}

void BM_LayoutOneThousandRows(benchmark::State& state) {
  ScrollRect* scroll = BuildRows(1000);
  World::Get().Step(1.0 / 60);
  RectTransform* content = scroll->content.Get();
  for (auto _ : state) LayoutRebuilder::ForceRebuildLayoutImmediate(content);
  World::Get().Reset();
}
BENCHMARK(BM_LayoutOneThousandRows)->Unit(benchmark::kMillisecond);

void BM_UnchangedLayoutOneThousandRows(benchmark::State& state) {
  BuildRows(1000);
  World::Get().Step(1.0 / 60);
  for (auto _ : state) UISystem::UpdateLayout();
  World::Get().Reset();
}
BENCHMARK(BM_UnchangedLayoutOneThousandRows)->Unit(benchmark::kMillisecond);

void BM_ChangedLayoutOneThousandRows(benchmark::State& state) {
  ScrollRect* scroll = BuildRows(1000);
  World::Get().Step(1.0 / 60);
  TextBase* note = scroll->content->gameObject()->GetChild(0)->GetComponentInChildren<TextLabel>(true);
  int n = 0;
  for (auto _ : state) {
    note->text = (++n % 2) ? "A note of <b>other</b> length" : "A note of <b>some</b> length";
    UISystem::UpdateLayout();
  }
  World::Get().Reset();
}
BENCHMARK(BM_ChangedLayoutOneThousandRows)->Unit(benchmark::kMillisecond);

void BM_PointerEventsOneThousandRows(benchmark::State& state) {
  BuildRows(1000);
  World::Get().Step(1.0 / 60);
  float y = 200;
  for (auto _ : state) {
    Input::FeedMouseMove({640, y});
    Input::FeedScroll(-0.1f);
    Input::BeginFrame();
    UISystem::ProcessInput();
    y = y > 600 ? 200 : y + 7;
  }
  World::Get().Reset();
}
BENCHMARK(BM_PointerEventsOneThousandRows)->Unit(benchmark::kMillisecond);

// A whole headless frame: input, behaviours, layout.
void BM_FrameOneThousandRows(benchmark::State& state) {
  BuildRows(1000);
  World::Get().Step(1.0 / 60);
  float y = 200;
  for (auto _ : state) {
    Input::FeedMouseMove({640, y});
    Input::FeedScroll(-0.1f);
    World::Get().Step(1.0 / 60);
    y = y > 600 ? 200 : y + 7;
  }
  World::Get().Reset();
}
BENCHMARK(BM_FrameOneThousandRows)->Unit(benchmark::kMillisecond);

}  // namespace
