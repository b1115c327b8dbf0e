// The wordpacks executable: folders and run options from the command line, the log file, the
// scenes, then the frame loop until the window closes (or the screenshot is written).

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/Scenes.h"
#include "content/packs/CrashLeftovers.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/io/Application.h"
#include "engine/io/Files.h"
#include "engine/io/FolderLock.h"
#include "engine/io/Log.h"
#include "engine/net/WebRequest.h"
#include "engine/render/Run.h"
#include "screens/learning/SoundToggle.h"
#include "wp_version/Version.h"

namespace {

void PrintUsage(std::FILE* to) {
  std::fprintf(to,
               "usage: wordpacks [--data-dir DIR] [--cache-dir DIR] [--config-dir DIR] [--assets-dir DIR]\n"
               "                 [--screenshot FILE.png [--frames N]] [--headless [--frames N]] [--size WxH]\n"
               "                 [--scene NAME]   (open a stand-alone scene, e.g. a database sample)\n"
               "       wordpacks --help | --version\n");
}

void PrintHelp() {
  PrintUsage(stdout);
  std::printf(
      "\n"
      "Learn letters and words with downloadable content packs.\n"
      "\n"
      "  --data-dir DIR     installed packs, your own words and media, the log (default\n"
      "                     $XDG_DATA_HOME/wordpacks)\n"
      "  --cache-dir DIR    scratch files (default $XDG_CACHE_HOME/wordpacks)\n"
      "  --config-dir DIR   settings.json and the preferences (default $XDG_CONFIG_HOME/wordpacks)\n"
      "  --assets-dir DIR   the program's own pictures, texts and fonts (default: share/wordpacks\n"
      "                     beside the installed program)\n"
      "  --screenshot FILE  draw N frames (--frames, default 1) without a display, write the last as PNG\n"
      "  --headless         run without drawing\n"
      "  --size WxH         window or screenshot size (default 1280x800)\n"
      "  --scene NAME       open a stand-alone scene instead of the start scene\n"
      "  --help, --version  print this, or the version, and exit\n");
}

// Removes "--scene NAME" (or "--scene=NAME") from the leftover arguments and returns NAME.
std::string TakeSceneOption(engine::ParsedRunOptions& run) {
  std::string scene;
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < run.rest.size(); ++i) {
    const std::string& arg = run.rest[i];
    if (arg == "--scene") {
      if (i + 1 < run.rest.size()) {
        scene = run.rest[++i];
      } else {
        run.error = "--scene needs a scene name";
      }
    } else if (arg.rfind("--scene=", 0) == 0) {
      scene = arg.substr(8);
    } else {
      kept.push_back(arg);
    }
  }
  run.rest = std::move(kept);
  return scene;
}

}  // namespace

int main(int argc, char** argv) {
  engine::Application::SetAllocatorPolicy();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      PrintHelp();
      return 0;
    }
    if (arg == "--version") {
      std::printf("wordpacks %s\n", wp::kVersionText);
      return 0;
    }
  }
  std::vector<std::string> rest = engine::Application::ParseCommandLine(argc, argv);
  engine::ParsedRunOptions run = engine::ParseRunOptions(rest);
  std::string firstScene = TakeSceneOption(run);
  app::RegisterScenes();
  if (!firstScene.empty() && !engine::SceneManager::IsRegistered(firstScene)) {
    run.error = "no scene named " + firstScene;
  }
  if (!run.error.empty() || !run.rest.empty()) {
    if (!run.error.empty()) {
      std::fprintf(stderr, "wordpacks: %s\n", run.error.c_str());
    }
    for (const std::string& arg : run.rest) {
      std::fprintf(stderr, "wordpacks: unknown argument %s\n", arg.c_str());
    }
    PrintUsage(stderr);
    return 2;
  }

  // One instance per data folder: a second one would replace the working database under the
  // first one's feet. Taken before anything is written there (the log file included).
  const std::string dataFolder = engine::Application::persistentDataPath();
  std::string lockError;
  const auto instanceLock = engine::FolderLock::TryAcquire(dataFolder, &lockError);
  if (!instanceLock) {
    std::fprintf(stderr, "wordpacks: another instance is already running on the data folder %s (%s)\n",
                 dataFolder.c_str(), lockError.c_str());
    // Started from a desktop, nobody reads the terminal: a box says it there as well.
    (void)engine::ShowErrorMessage(run.options, run.options.title,
                                   "Another instance of " + run.options.title +
                                       " is already running on the data folder " + dataFolder +
                                       ". Use that one, or close it and start again.");
    return 1;
  }

  engine::Debug::SetLogFile(engine::Path::Combine(dataFolder, "wordpacks.log"));
  engine::Debug::Log(std::string("wordpacks ") + wp::kVersionText + ", assets in " + engine::Application::assetsPath());
  // What an interrupted run left behind goes before anything is loaded.
  (void)wp::RemoveCrashLeftovers(dataFolder, engine::Application::configPath());
  wp::SoundToggle::ApplySavedSound();

  // Transfers advance once per frame, before the behaviours' updates see their results.
  engine::World::Get().AddHook(engine::FramePhase::Early, [] { engine::WebRequest::PollAll(); });

  if (firstScene.empty()) {
    engine::SceneManager::LoadScene(0);
  } else {
    engine::SceneManager::LoadScene(firstScene);
  }
  return engine::RunApplication(run.options);
}
