// The word browser's letter list on a generated large pack (made by `wp_large_bench generate`),
// in the whole pack scene drawn offscreen at 1280 x 800, frame by frame as the application runs:
//
//   wp_browser_list_bench WORDS DATA_DIR
//
// prints "<name> <value>" lines:
//   rows               words listed for the letter "a" (with its variants)
//   search_ms          the letter's search alone (median of 5)
//   click_to_drawn_ms  the tile switched on, then the frame that shows the list, drawn (median of 5,
//                      each after another letter was shown)
//   beyond_search_ms   click_to_drawn_ms - search_ms: what showing the list costs
//   click_update_ms    the click and its frame without the drawing (search, update and layout)
//   frame_ms           a frame (update, layout, drawing) with the list shown, nothing changing
//   frame_without_list_ms  the same frame on the page before any letter was chosen (the baseline)
//   scroll_frame_ms    a frame while the list scrolls by about a view per frame
//   rows_made          rows the list has made by the end

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "content/data/DataManager.h"
#include "content/data/PackPaths.h"
#include "content/root/RootBuilder.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/render/Surface.h"
#include "engine/ui/VirtualList.h"
#include "screens/learning/PackScreens.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60.0;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

int Run(int words, const std::string& dir) {
  engine::ApplicationPaths appPaths;
  appPaths.dataDir = dir;
  appPaths.cacheDir = dir + "/.cache";
  appPaths.configDir = dir + "/.config";
  engine::Application::SetPaths(appPaths);
  engine::Debug::SetStderrEnabled(false);
  if (!engine::render::EnsureContext()) return 1;
  engine::Screen::SetSize(1280, 800);
  engine::World& world = engine::World::Get();
  world.Reset();
  wp::PackScreens screens;
  engine::SceneManager::ClearRegistry();
  engine::SceneManager::Register("Boot", [] { wp::BuildPersistentRoot(); });
  engine::SceneManager::Register("Pack", [&screens] { screens = wp::BuildPackScreens(); });
  engine::SceneManager::LoadScene("Boot");
  world.Step(kFrame);
  const std::string folder = "pack_Large" + std::to_string(words) + "_1";
  wp::PackPaths::Instance()->activePackFolder = folder;
  wp::DataManager& data = *wp::DataManager::Instance();
  data.InstallDatabase(dir + "/" + folder + "/database/" + folder + ".db");
  if (!data.IsReady()) return 1;
  engine::SceneManager::LoadScene("Pack");
  world.Step(kFrame);
  auto target = engine::render::Target::Offscreen(1280, 800);
  if (!target) return 1;
  auto frame = [&] {
    world.Step(kFrame);
    (void)target->Draw();
  };
  screens.tabs[wp::PackScreens::kBrowseTab]->SetIsOn(true);
  for (int i = 0; i < 3; ++i) frame();

  wp::WordBrowserScreen& browser = *screens.words.browser;
  std::vector<wp::ChoiceTile*> tiles;
  for (engine::GameObject* child : browser.choiceContainer->children())
    tiles.push_back(child->GetComponent<wp::ChoiceTile>());
  std::size_t letterA = 0, other = 1;
  for (std::size_t i = 0; i < browser.choices.size(); ++i) {
    if (browser.choices[i]->name == "a") letterA = i;
  }
  if (other == letterA) other = 0;
  if (tiles.size() <= std::max(letterA, other)) return 1;

  std::vector<double> bare;
  for (int i = 0; i < 60; ++i) {
    const auto start = Clock::now();
    frame();
    bare.push_back(MsSince(start));
  }
  std::vector<double> searches;
  for (int i = 0; i < 5; ++i) {
    const auto start = Clock::now();
    const auto found = data.SearchWords(browser.choices[letterA]->name);
    searches.push_back(MsSince(start));
  }
  std::vector<double> clicks, clickUpdates;
  for (int i = 0; i < 5; ++i) {
    tiles[other]->toggle->SetIsOn(true);
    frame();
    const auto start = Clock::now();
    tiles[letterA]->toggle->SetIsOn(true);
    world.Step(kFrame);
    clickUpdates.push_back(MsSince(start));
    (void)target->Draw();
    clicks.push_back(MsSince(start));
  }
  std::vector<double> idle;
  for (int i = 0; i < 60; ++i) {
    const auto start = Clock::now();
    frame();
    idle.push_back(MsSince(start));
  }
  engine::VirtualList& list = *browser.wordList;
  std::vector<double> scrolling;
  for (int i = 0; i < 120; ++i) {
    list.scrollRect->SetVerticalNormalizedPosition(1.0f - static_cast<float>(i) / 120.0f);
    const auto start = Clock::now();
    frame();
    scrolling.push_back(MsSince(start));
  }
  const double search = Median(searches);
  const double click = Median(clicks);
  std::printf(
      "rows %zu\nsearch_ms %.2f\nclick_to_drawn_ms %.2f\nbeyond_search_ms %.2f\nclick_update_ms %.2f\n"
      "frame_ms %.2f\nframe_without_list_ms %.2f\nscroll_frame_ms %.2f\nrows_made %zu\n",
      browser.shownWords().size(), search, click, click - search, Median(clickUpdates), Median(idle), Median(bare),
      Median(scrolling), list.rowCount());
  target.reset();
  world.Reset();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: wp_browser_list_bench WORDS DATA_DIR (a pack made by wp_large_bench generate)\n");
    return 2;
  }
  return Run(std::stoi(argv[1]), argv[2]);
}
