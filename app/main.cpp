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

namespace {

void PrintUsage() {
  std::fprintf(stderr,
               "usage: wordpacks [--data-dir DIR] [--cache-dir DIR] [--config-dir DIR] [--assets-dir DIR]\n"
               "                 [--screenshot FILE.png [--frames N]] [--headless [--frames N]] [--size WxH]\n"
               "                 [--scene NAME]   (open a stand-alone scene, e.g. a database sample)\n");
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
    PrintUsage();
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
