// The cost of shaped text below the frame: measuring a run layout asks for again (the shaping
// cache's hit), and shaping runs never seen before (a cache miss each: BiDi, font choice,
// HarfBuzz), for a Latin line and lines in Arabic, Devanagari and Japanese.
//
//   BM_MeasureKnownRun/script   Fonts::Measure of the same run, shaped once before
//   BM_ShapeNewRun/script       Fonts::Measure of a run not measured before (the text gains a
//                               number each time)
//
//   wp_engine_shaping_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/render/Fonts.h"
#include "engine/render/Surface.h"

namespace {

using namespace engine;

const std::vector<std::string>& Lines() {
  static const std::vector<std::string> lines = {
      "Row 12: Ábaco ñandú Ελληνικά Кириллица",
      "\xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8 \xD9\x82\xD9\x84\xD9\x85 \xD8\xA8\xD9\x8A\xD8\xAA 12",
      "\xE0\xA4\x95\xE0\xA4\xBF\xE0\xA4\xA4\xE0\xA4\xBE\xE0\xA4\xAC \xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7\xE0\xA4\xAE"
      "\xE0\xA4\xBE 12",
      "\xE3\x81\xAD\xE3\x81\x93 \xE3\x81\x84\xE3\x81\xAC \xE6\x9C\xAC 12",
  };
  return lines;
}

void BM_MeasureKnownRun(benchmark::State& state) {
  if (!render::EnsureContext()) {
    state.SkipWithError("no fonts");
    return;
  }
  const std::string& line = Lines()[static_cast<std::size_t>(state.range(0))];
  benchmark::DoNotOptimize(render::Fonts::Measure(line, 18, false, false));
  for (auto _ : state) benchmark::DoNotOptimize(render::Fonts::Measure(line, 18, false, false));
}
BENCHMARK(BM_MeasureKnownRun)->DenseRange(0, 3)->Unit(benchmark::kNanosecond);

void BM_ShapeNewRun(benchmark::State& state) {
  if (!render::EnsureContext()) {
    state.SkipWithError("no fonts");
    return;
  }
  const std::string& line = Lines()[static_cast<std::size_t>(state.range(0))];
  benchmark::DoNotOptimize(render::Fonts::Measure(line, 18, false, false));  // fonts opened
  long n = 0;
  for (auto _ : state) {
    const std::string text = line + " " + std::to_string(n++);
    benchmark::DoNotOptimize(render::Fonts::Measure(text, 18, false, false));
  }
}
BENCHMARK(BM_ShapeNewRun)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
