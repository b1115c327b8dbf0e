#pragma once
// The pack web service: answers the application's pack list and pack archive requests from one
// folder. Every request must carry the credential header; the credential is never logged.
//
// Folder layout (what the pack builder writes): <root>/packs.json holds the pack list, the JSON
// array of the pack objects (or that array under "packs"); each pack's archive is
// <root>/<itemPath without its leading '/'><idText> (packs/<idText>), or else <root>/<idText>.zip.
//
//   GET <listPath>        200, the JSON array of the list's pack objects, members kept as written
//   GET <itemPath><id>    200, the archive of pack <id> (one plain file name, no folders), with an
//                         ETag and a Last-Modified; one "Range: bytes=..." gets 206 and
//                         Content-Range, a range past the end 416, several ranges the whole archive;
//                         an If-Range that names another revision of the file gets the whole archive
//   HEAD                  the same heads without the bodies; other methods 405
//   without the header    401 (checked from the headers, before any body is read)
//   with a body           413 (the service takes no body)
//   a line over 8 KiB     414 (request line) or 431 (header line), then the connection is closed;
//                         the whole head may not exceed kMaxHeadBytes
// Every connection carries one request and is closed after its answer. Connections are served by
// a few threads polling every socket (epoll), never a thread each: a silent or slow client costs
// its socket and its bounded read buffer only, and one whose head is not complete within the head
// deadline is cut off, however steadily it trickles bytes.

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
  // Threads that poll the connections; each serves any number of them.
  int threads = 2;
  int listenBacklog = 512;
  // Open connections at most; further ones are closed as soon as they are accepted.
  int maxConnections = 4096;
  // Longest time from a connection's opening to the end of its request head.
  std::chrono::milliseconds headDeadline{std::chrono::seconds(10)};
  // Longest silence on a connection (while its head arrives or its answer is being sent).
  std::chrono::seconds idleTimeout{10};
};

// Limits on what a peer may make the service hold for one request.
inline constexpr std::size_t kMaxLineBytes = 8 * 1024;
inline constexpr std::size_t kMaxHeadBytes = 64 * 1024;

struct ParsedOptions {
  std::optional<PackServerOptions> options;  // absent on an error or when help was asked for
  std::string error;                         // never holds the credential
  bool help = false;
  bool version = false;
};

// Reads the command line (without the program name). The credential comes from --credential or,
// without it, from environmentCredential (the value of WORDPACKS_SERVER_CREDENTIAL, or null); a
// missing or empty credential is an error.
ParsedOptions ParseServerOptions(const std::vector<std::string>& args, const char* environmentCredential);
std::string ServerUsage();
// "wordpacks-server <version>".
std::string ServerVersionText();

// Whether name can be used as one file name inside a folder: not empty, not "." or "..", no
// separator, no control character.
bool IsPlainFileName(std::string_view name);

// Decodes every %XX of a request path once; anything else (a lone '%', a '+') stays as it is. A
// decoded NUL or line break stays in the text, for the identifier check to refuse.
std::string PercentDecode(std::string_view text);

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

  // Feeds bytes to the service as one connection's whole input, through a socket pair instead of
  // the listening socket, and returns everything the service answered before it closed the
  // connection. Needs a running service (Start); for the fuzz target and the tests of parsing.
  std::string AnswerRawRequest(std::string_view bytes);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tools
