// The wordpacks executable: folders and run options from the command line, the log file, the
// scenes, then the frame loop until the window closes (or the screenshot is written).

#include <cstdio>
#include <string>
#include <vector>

#include "app/Scenes.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/io/Application.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/net/WebRequest.h"
#include "engine/render/Run.h"

namespace {

void PrintUsage() {
  std::fprintf(stderr,
               "usage: wordpacks [--data-dir DIR] [--cache-dir DIR] [--config-dir DIR] [--assets-dir DIR]\n"
               "                 [--screenshot FILE.png [--frames N]] [--headless [--frames N]] [--size WxH]\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> rest = engine::Application::ParseCommandLine(argc, argv);
  engine::ParsedRunOptions run = engine::ParseRunOptions(rest);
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

  engine::Debug::SetLogFile(engine::Path::Combine(engine::Application::persistentDataPath(), "wordpacks.log"));

  // Transfers advance once per frame, before the behaviours' updates see their results.
  engine::World::Get().AddHook(engine::FramePhase::Early, [] { engine::WebRequest::PollAll(); });

  app::RegisterScenes();
  engine::SceneManager::LoadScene(0);
  return engine::RunApplication(run.options);
}
