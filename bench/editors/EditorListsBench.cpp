// The editors' word list and the file dialog with long lists, drawn offscreen at 1280 x 800 frame
// by frame as the application runs:
//
//   wp_editor_lists_bench words WORDS DATA_DIR   the word editor on a pack made by
//                                                `wp_large_bench generate` (the letter "a")
//     rows            words listed for the letter
//     show_ms         the letter chosen in the drop-down, then the frame that shows its list,
//                     drawn (median of 5, each after another letter)
//     click_ms        a word row switched on, then the frame that shows the word, drawn (median of 9)
//     show_update_ms, click_update_ms  the same without the drawing (update and layout only)
//     frame_ms        a frame with the list shown, nothing changing (mostly drawing)
//   wp_editor_lists_bench files COUNT            the load dialog over a folder of COUNT files
//     open_ms         the dialog opened, then its first frame, drawn (median of 5)
//     click_ms        a click on an entry, then the frame that shows it chosen, drawn (median of 9)
//     click_update_ms the same without the drawing: the click and the frame's update and layout
//     frame_ms        a frame with the dialog shown, nothing changing (mostly drawing)

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "content/data/DataManager.h"
#include "content/data/PackPaths.h"
#include "content/root/RootBuilder.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/filebrowser/FileBrowser.h"
#include "engine/filebrowser/FileBrowserDialog.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/render/Surface.h"
#include "engine/ui/Builders.h"
#include "engine/ui/Canvas.h"
#include "screens/editors/EditorScreens.h"
#include "screens/editors/WordEditor.h"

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

struct Window {
  Window() {
    engine::Debug::SetStderrEnabled(false);
    engine::Screen::SetSize(1280, 800);
    engine::World::Get().Reset();
    target = engine::render::EnsureContext() ? engine::render::Target::Offscreen(1280, 800) : nullptr;
  }
  ~Window() {
    target.reset();
    engine::World::Get().Reset();
  }
  void Frame() {
    engine::World::Get().Step(kFrame);
    (void)target->Draw();
  }
  // Runs the action and the frame after it: the time with the drawing, and the time without.
  std::pair<double, double> Timed(const std::function<void()>& action) {
    const auto start = Clock::now();
    action();
    engine::World::Get().Step(kFrame);
    const double update = MsSince(start);
    (void)target->Draw();
    return {MsSince(start), update};
  }
  double IdleFrame() {
    std::vector<double> frames;
    for (int i = 0; i < 60; ++i) {
      const auto start = Clock::now();
      Frame();
      frames.push_back(MsSince(start));
    }
    return Median(frames);
  }
  std::unique_ptr<engine::render::Target> target;
};

int Words(int words, const std::string& dir) {
  engine::ApplicationPaths appPaths;
  appPaths.dataDir = dir;
  appPaths.cacheDir = dir + "/.cache";
  appPaths.configDir = dir + "/.config";
  engine::Application::SetPaths(appPaths);
  Window window;
  if (!window.target) return 1;
  wp::EditorScreens screens;
  engine::SceneManager::ClearRegistry();
  engine::SceneManager::Register("Boot", [] { wp::BuildPersistentRoot(); });
  engine::SceneManager::Register("Edit", [&screens] {
    engine::Canvas* canvas = engine::ui::MakeCanvas("Canvas", {1280, 800});
    engine::GameObject* page = engine::GameObject::Create("EditorsPage", canvas->gameObject());
    engine::ui::Rect(page)->Place({0, 0}, {0, 64}, {1280, 736});
    screens = wp::BuildEditorScreens(page);
  });
  engine::SceneManager::LoadScene("Boot");
  window.Frame();
  const std::string folder = "pack_Large" + std::to_string(words) + "_1";
  wp::PackPaths::Instance()->activePackFolder = folder;
  wp::DataManager& data = *wp::DataManager::Instance();
  data.InstallDatabase(dir + "/" + folder + "/database/" + folder + ".db");
  if (!data.IsReady()) return 1;
  engine::SceneManager::LoadScene("Edit");
  for (int i = 0; i < 3; ++i) window.Frame();

  wp::WordEditor& editor = *screens.wordEditor;
  engine::TextDropdown& letters = *editor.letterDropdown;
  int letterA = -1;
  for (int i = 0; i < letters.optionCount(); ++i) {
    if (letters.OptionText(i) == "A") letterA = i;
  }
  if (letterA < 0 || letters.optionCount() < 2) return 1;
  const int other = letterA == 0 ? 1 : 0;
  std::vector<double> shows, showUpdates;
  for (int i = 0; i < 5; ++i) {
    letters.SetValue(other);
    window.Frame();
    const auto [drawn, update] = window.Timed([&] { letters.SetValue(letterA); });
    shows.push_back(drawn);
    showUpdates.push_back(update);
  }
  engine::VirtualList& list = *editor.wordList;
  std::vector<double> clicks, clickUpdates;
  for (std::size_t i = 0; i < 9; ++i) {
    engine::GameObject* row = list.RowOf(i % 5);
    auto* item = row ? row->GetComponent<wp::WordListItem>() : nullptr;
    if (!item) return 1;
    const auto [drawn, update] = window.Timed([&] { item->toggle->SetIsOn(true); });
    clicks.push_back(drawn);
    clickUpdates.push_back(update);
  }
  std::printf("rows %zu\nshow_ms %.2f\nshow_update_ms %.2f\nclick_ms %.2f\nclick_update_ms %.2f\nframe_ms %.2f\n",
              list.count(), Median(shows), Median(showUpdates), Median(clicks), Median(clickUpdates),
              window.IdleFrame());
  return 0;
}

int Files(int count) {
  char pattern[] = "/tmp/wp-bench-files-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::filesystem::path folder = pattern;
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "picture%06d.png", i);
    std::ofstream(folder / name) << "x";
  }
  int status = 0;
  {
    Window window;
    if (!window.target) return 1;
    engine::ui::MakeCanvas("Screen", {1280, 800});
    window.Frame();
    std::vector<double> opens;
    engine::FileBrowserDialog* dialog = nullptr;
    for (int i = 0; i < 5; ++i) {
      if (dialog) {
        dialog->Cancel();
        window.Frame();
      }
      const auto start = Clock::now();
      if (!engine::FileBrowser::ShowLoadDialog([](const std::vector<std::string>&) {}, [] {}, engine::PickMode::Files,
                                               engine::Selection::Single, folder.string(), std::nullopt, "Choose",
                                               "Load")) {
        status = 1;
        break;
      }
      dialog = engine::FileBrowser::openDialog();
      window.Frame();
      opens.push_back(MsSince(start));
    }
    std::vector<double> clicks, clickUpdates;
    for (int i = 0; dialog && status == 0 && i < 9; ++i) {
      const std::string name = dialog->entries()[static_cast<std::size_t>(2 + i)].name;  // a new entry each time
      const auto [drawn, update] = window.Timed([&] { dialog->ClickEntry(name); });
      clicks.push_back(drawn);
      clickUpdates.push_back(update);
    }
    if (status == 0) {
      std::printf("entries %zu\nopen_ms %.2f\nclick_ms %.2f\nclick_update_ms %.2f\nframe_ms %.2f\n",
                  dialog->entries().size(), Median(opens), Median(clicks), Median(clickUpdates), window.IdleFrame());
    }
  }
  std::filesystem::remove_all(folder);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "words") return Words(std::stoi(args[1]), args[2]);
  if (args.size() == 2 && args[0] == "files") return Files(std::stoi(args[1]));
  std::fprintf(stderr, "usage: wp_editor_lists_bench words WORDS DATA_DIR | files COUNT\n");
  return 2;
}
