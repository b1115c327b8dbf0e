// The frame in which a typed letter shows a word, on generated packs of 10,000, 100,000 and
// 1,000,000 words (the benchmark's argument), against the same frame with nothing typed. Both run
// the whole pack scene (lookup, media panel, layout of the canvases); compare their CPU times for
// the letter's own cost.
//
//   SearchFieldKeystroke/n  one letter typed into the lookup's search field (its suggestions made
//                           and laid out) against an idle frame just before it, in main-thread CPU
//                           time; above_idle_ms is the keystroke's own cost (median of the runs)
//   KeyboardLetterKeystroke/n  the same for a letter typed on the keyboard outside the field (a
//                           random word of that letter shown), measured the same way
//
//   BM_SearchForOneLetter / BM_PickForOneLetter  the letter's search as it was (the full sorted list)
//                           and as a typed letter now asks it (hits counted, one picked); the
//                           Filtered pair the same with the letter filter on
//
// WP_BENCH_MAX_WORDS=100000 leaves the largest pack out.

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/data/DataManager.h"
#include "content/data/PackPaths.h"
#include "content/root/RootBuilder.h"
#include "engine/core/Input.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/io/Log.h"
#include "engine/ui/InputField.h"
#include "screens/learning/PackScreens.h"
#include "tests/support/content/PackGenerator.h"
#include "tests/support/content/ScratchFolders.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// One loaded pack scene at a time (generating and loading a pack takes seconds).
struct Scene {
  explicit Scene(int words) {
    engine::Debug::SetStderrEnabled(false);
    engine::World::Get().Reset();
    engine::SceneManager::ClearRegistry();
    engine::SceneManager::Register("Boot", [] { wp::BuildPersistentRoot(); });
    engine::SceneManager::Register("Pack", [this] { screens = wp::BuildPackScreens(); });
    Load("Boot");
    wp::testdata::PackSpec spec;
    spec.words = words;
    spec.pictures = wp::testdata::FileMode::Shared;
    spec.videos = wp::testdata::FileMode::NamesOnly;
    const auto pack = wp::testdata::GeneratePack(folders.dataPath(), spec);
    wp::PackPaths::Instance()->activePackFolder = pack.folderName;
    wp::DataManager::Instance()->InstallDatabase(pack.databasePath);
    Load("Pack");
    for (int i = 0; i < 3; ++i) engine::World::Get().Step(kFrame);
  }
  ~Scene() { engine::World::Get().Reset(); }
  static void Load(const char* name) {
    engine::SceneManager::LoadScene(name);
    engine::World::Get().Step(kFrame);
  }

  wp::testdata::ScratchFolders folders;
  wp::PackScreens screens;
};

// The scene is dropped by main, while the world it lives in still exists: a static owner would
// tear it down after the world's own static is gone.
std::unique_ptr<Scene>& CurrentScene() {
  static std::unique_ptr<Scene> scene;
  return scene;
}

Scene& TheScene(int words) {
  static int loaded = 0;
  auto& scene = CurrentScene();
  if (!scene || loaded != words) {
    scene.reset();
    scene = std::make_unique<Scene>(words);
    loaded = words;
  }
  return *scene;
}

Scene& TheScene(const benchmark::State& state) { return TheScene(static_cast<int>(state.range(0))); }

void BM_FrameWithoutLetter(benchmark::State& state) {
  TheScene(state);
  for (auto _ : state) engine::World::Get().Step(kFrame);
}

void BM_FrameWithTypedLetter(benchmark::State& state) {
  Scene& scene = TheScene(state);
  const char* letters[] = {"c", "s", "a", "n"};
  int i = 0;
  for (auto _ : state) {
    engine::Input::FeedText(letters[i++ % 4]);
    engine::World::Get().Step(kFrame);
  }
  if (!scene.screens.lookup->currentEntry) state.SkipWithError("no word was shown");
}

// The search alone, to tell its share of the letter's frame.
void BM_SearchForOneLetter(benchmark::State& state) {
  TheScene(state);
  for (auto _ : state) benchmark::DoNotOptimize(wp::DataManager::Instance()->Search(std::string("C")));
}

// What a typed letter asks of the data now: its hits counted and one of them picked out.
void BM_PickForOneLetter(benchmark::State& state) {
  TheScene(state);
  std::size_t position = 0;
  for (auto _ : state) {
    auto hits = wp::DataManager::Instance()->SearchHits(std::string("C"));
    position = (position * 31 + 7) % hits.size();
    benchmark::DoNotOptimize(hits.At(position));
  }
}

// The same with the letter filter on (one letter left out): the filter's test visits the records.
template <bool kPick>
void BM_FilteredForOneLetter(benchmark::State& state) {
  TheScene(state);
  wp::DataManager& data = *wp::DataManager::Instance();
  data.SetLetterFilter(std::string("b"), false);
  data.SetLetterFilterOn(true);
  std::size_t position = 0;
  for (auto _ : state) {
    if constexpr (kPick) {
      auto hits = data.SearchHits(std::string("C"));
      position = (position * 31 + 7) % hits.size();
      benchmark::DoNotOptimize(hits.At(position));
    } else {
      benchmark::DoNotOptimize(data.Search(std::string("C")));
    }
  }
  data.SetLetterFilterOn(false);
  data.SetLetterFilter(std::string("b"), true);
}

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

void SearchFieldKeystroke(benchmark::State& state) {
  Scene& scene = TheScene(state);
  engine::TextInputField* field = scene.screens.lookup->inputField.Get();
  if (field == nullptr) {
    state.SkipWithError("the lookup has no search field");
    return;
  }
  const char* letters[] = {"c", "s", "a", "n"};
  std::vector<double> idle, typed;
  int i = 0;
  for (auto _ : state) {
    field->SetText("");
    engine::World::Get().Step(kFrame);
    const double start = ThreadCpuMs();
    engine::World::Get().Step(kFrame);
    const double between = ThreadCpuMs();
    field->SetText(letters[i++ % 4]);  // raises the change a typed letter raises
    engine::World::Get().Step(kFrame);
    const double end = ThreadCpuMs();
    idle.push_back(between - start);
    typed.push_back(end - between);
  }
  if (scene.screens.lookup->suggestionButtons.empty()) state.SkipWithError("no suggestion was shown");
  state.counters["idle_frame_ms"] = Median(idle);
  state.counters["keystroke_frame_ms"] = Median(typed);
  state.counters["above_idle_ms"] = Median(typed) - Median(idle);
}

void KeyboardLetterKeystroke(benchmark::State& state) {
  Scene& scene = TheScene(state);
  const char* letters[] = {"c", "s", "a", "n"};
  std::vector<double> idle, typed;
  int i = 0;
  for (auto _ : state) {
    engine::World::Get().Step(kFrame);
    const double start = ThreadCpuMs();
    engine::World::Get().Step(kFrame);
    const double between = ThreadCpuMs();
    engine::Input::FeedText(letters[i++ % 4]);
    engine::World::Get().Step(kFrame);
    const double end = ThreadCpuMs();
    idle.push_back(between - start);
    typed.push_back(end - between);
  }
  if (!scene.screens.lookup->currentEntry) state.SkipWithError("no word was shown");
  state.counters["idle_frame_ms"] = Median(idle);
  state.counters["keystroke_frame_ms"] = Median(typed);
  state.counters["above_idle_ms"] = Median(typed) - Median(idle);
}

void Register() {
  std::vector<int> sizes = {10000, 100000, 1000000};
  if (const char* max = std::getenv("WP_BENCH_MAX_WORDS")) {
    std::erase_if(sizes, [limit = std::atol(max)](int n) { return n > limit; });
  }
  for (int n : sizes) {
    benchmark::RegisterBenchmark("SearchFieldKeystroke", SearchFieldKeystroke)
        ->Arg(n)
        ->Iterations(40)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("KeyboardLetterKeystroke", KeyboardLetterKeystroke)
        ->Arg(n)
        ->Iterations(40)
        ->Unit(benchmark::kMillisecond);
    using Function = void (*)(benchmark::State&);
    const std::pair<const char*, Function> frames[] = {
        {"BM_FrameWithoutLetter", BM_FrameWithoutLetter},
        {"BM_FrameWithTypedLetter", BM_FrameWithTypedLetter},
        {"BM_SearchForOneLetter", BM_SearchForOneLetter},
        {"BM_PickForOneLetter", BM_PickForOneLetter},
        {"BM_FilteredSearchForOneLetter", BM_FilteredForOneLetter<false>},
        {"BM_FilteredPickForOneLetter", BM_FilteredForOneLetter<true>}};
    for (const auto& [name, fn] : frames) {
      benchmark::RegisterBenchmark(name, fn)
          ->Arg(n)
          ->Unit(benchmark::kMicrosecond)
          ->Repetitions(5)
          ->ReportAggregatesOnly(true);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  CurrentScene().reset();
  return 0;
}
