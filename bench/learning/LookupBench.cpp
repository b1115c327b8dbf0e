// The frame in which a typed letter shows a word, on a 100,000-word generated pack, against the
// same frame with nothing typed. Both run the whole pack scene (lookup, media panel, layout of the
// canvases); compare their CPU times for the letter's own cost.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "content/data/DataManager.h"
#include "content/data/PackPaths.h"
#include "content/root/RootBuilder.h"
#include "content/testing/PackGenerator.h"
#include "content/testing/ScratchFolders.h"
#include "engine/core/Input.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/io/Log.h"
#include "screens/learning/PackScreens.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// One loaded pack scene for the whole run (generating and loading the pack takes seconds).
struct Scene {
  Scene() {
    engine::Debug::SetStderrEnabled(false);
    engine::World::Get().Reset();
    engine::SceneManager::ClearRegistry();
    engine::SceneManager::Register("Boot", [] { wp::BuildPersistentRoot(); });
    engine::SceneManager::Register("Pack", [this] { screens = wp::BuildPackScreens(); });
    Load("Boot");
    wp::testdata::PackSpec spec;
    spec.words = 100000;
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

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void BM_FrameWithoutLetter(benchmark::State& state) {
  TheScene();
  for (auto _ : state) engine::World::Get().Step(kFrame);
}

void BM_FrameWithTypedLetter(benchmark::State& state) {
  Scene& scene = TheScene();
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
  TheScene();
  for (auto _ : state) benchmark::DoNotOptimize(wp::DataManager::Instance()->Search(std::string("C")));
}

BENCHMARK(BM_FrameWithoutLetter)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameWithTypedLetter)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SearchForOneLetter)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
