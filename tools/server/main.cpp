// wordpacks-server: serves a pack folder to the application until SIGINT or SIGTERM.

#include <csignal>
#include <cstdlib>
#include <iostream>

#include "engine/io/Log.h"
#include "tools/server/PackServer.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = tools::ParseServerOptions(args, std::getenv(std::string(tools::kCredentialEnvironment).c_str()));
  if (parsed.help) {
    std::cout << tools::ServerUsage();
    return 0;
  }
  if (parsed.version) {
    std::cout << tools::ServerVersionText() << "\n";
    return 0;
  }
  if (!parsed.options) {
    std::cerr << "wordpacks-server: " << parsed.error << "\n\n" << tools::ServerUsage();
    return 2;
  }

  // Blocked before any thread starts, so every server thread inherits the mask and the signals
  // reach only the sigwait below.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  const std::string host = parsed.options->host;
  const std::string root = parsed.options->root.string();
  tools::PackServer server(std::move(*parsed.options));
  if (const std::string error = server.Bind(); !error.empty()) {
    engine::Debug::LogError("wordpacks-server: " + error);
    return 1;
  }
  server.Start();
  engine::Debug::Log("wordpacks-server: serving " + root + " on http://" + host + ":" + std::to_string(server.port()));

  int received = 0;
  sigwait(&signals, &received);
  engine::Debug::Log("wordpacks-server: stopping");
  server.Stop();
  return 0;
}
