// The raw bytes of one connection through the pack web service's request handling (a socket pair,
// no network): the service answers with an HTTP status or closes; it never crashes, never holds
// more than its limits, and never answers 200 or 206 to a request that does not carry the
// credential.

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "tests/fuzz/FuzzSupport.h"
#include "tools/server/PackServer.h"

namespace fs = std::filesystem;

namespace {
constexpr std::string_view kCredential = "fuzz-credential-3d";

tools::PackServer& Server() {
  static const fuzzing::ProcessFolder scratch("wordpacks-fuzz-server");
  static const fs::path root = [] {
    const fs::path folder = scratch.path();
    fs::create_directories(folder / "packs");
    const std::string list = R"([{"name":"Animals","idText":"animals","sizeBytes":10}])";
    fuzzing::WriteBytes(folder / "packs.json", reinterpret_cast<const std::uint8_t*>(list.data()), list.size());
    const std::string archive = "0123456789";
    fuzzing::WriteBytes(folder / "packs" / "animals", reinterpret_cast<const std::uint8_t*>(archive.data()),
                        archive.size());
    return folder;
  }();
  static const std::unique_ptr<tools::PackServer> server = [] {
    tools::PackServerOptions options;
    options.port = 0;
    options.root = root;
    options.credential = std::string(kCredential);
    options.headDeadline = std::chrono::milliseconds(300);
    auto made = std::make_unique<tools::PackServer>(options);
    fuzzing::Require(made->Bind().empty(), "the service binds");
    made->Start();
    return made;
  }();
  return *server;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::QuietLog();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string answer = Server().AnswerRawRequest(bytes);
  if (answer.empty()) return 0;  // closed without an answer: an incomplete head
  fuzzing::Require(answer.starts_with("HTTP/1."), "an answer starts with a status line");
  const std::string status = answer.substr(answer.find(' ') + 1, 3);
  if (status == "200" || status == "206") {
    fuzzing::Require(bytes.find(std::string("Bearer ") + std::string(kCredential)) != std::string_view::npos,
                     "only a request with the credential gets the list or an archive");
  }
  return 0;
}
