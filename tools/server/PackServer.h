#pragma once
// The pack web service: answers the application's pack list and pack archive requests from one
// folder. Every request must carry the credential header; the credential is never logged.
//
// Folder layout: <root>/packs.json holds a pack list in its JSON form ({"packs": [ ... ]}); each
// pack's archive is <root>/<idText>.zip.
//
//   GET <listPath>        200, the JSON array of the list's pack objects, members kept as written
//   GET <itemPath><id>    200, the archive of pack <id> (one plain file name, no folders)
//   without the header    401 (checked from the headers, before any body is read)
//   with a body           413 (the service takes no body)
// Every connection carries one request and is closed after its answer.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

inline constexpr std::string_view kCredentialHeader = "Authorization";
inline constexpr std::string_view kCredentialPrefix = "Bearer ";
inline constexpr std::string_view kCredentialEnvironment = "WORDPACKS_SERVER_CREDENTIAL";
inline constexpr std::string_view kListFileName = "packs.json";
inline constexpr std::string_view kArchiveSuffix = ".zip";

struct PackServerOptions {
  std::string host = "127.0.0.1";
  int port = 8080;  // 0 picks a free port (see PackServer::port)
  std::filesystem::path root;
  std::string credential;
  std::string listPath = "/packs";
  std::string itemPath = "/packs/";
  // Every connection holds one worker while it is open, idle or not: with more workers than the
  // idle connections a client keeps, a request never waits for one, and the timeouts bound how
  // long a silent or slow client holds its worker.
  int workers = 128;
  int listenBacklog = 512;
  std::chrono::seconds readTimeout{5};
  std::chrono::seconds writeTimeout{5};
  std::chrono::seconds keepAliveTimeout{2};
};

struct ParsedOptions {
  std::optional<PackServerOptions> options;  // absent on an error or when help was asked for
  std::string error;                         // never holds the credential
  bool help = false;
};

// Reads the command line (without the program name). The credential comes from --credential or,
// without it, from environmentCredential (the value of WORDPACKS_SERVER_CREDENTIAL, or null); a
// missing or empty credential is an error.
ParsedOptions ParseServerOptions(const std::vector<std::string>& args, const char* environmentCredential);
std::string ServerUsage();

// Whether name can be used as one file name inside a folder: not empty, not "." or "..", no
// separator, no control character.
bool IsPlainFileName(std::string_view name);

// Compares in a time that depends only on expected's length.
bool ConstantTimeEquals(std::string_view expected, std::string_view given);

class PackServer {
 public:
  explicit PackServer(PackServerOptions options);
  ~PackServer();
  PackServer(const PackServer&) = delete;
  PackServer& operator=(const PackServer&) = delete;

  // Checks the options and binds the listening socket, never sharing the port with another
  // listener. Returns an error text, empty on success; a port in use says so.
  [[nodiscard]] std::string Bind();
  // The bound port, valid after a successful Bind.
  int port() const;

  // Serves until Stop() is called from another thread; returns at once without a successful Bind.
  void Run();
  // Serves on a background thread; returns once requests are being accepted. Does nothing
  // without a successful Bind or when already serving.
  void Start();
  // Stops serving and waits for the background thread; safe to call more than once.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tools
