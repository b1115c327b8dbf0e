/*
 * Serves a JSON pack list and pack archives from one folder over HTTP to clients that send the
 * configured credential. Bind checks the settings and claims the port, then Start hands the socket
 * to a libmicrohttpd thread pool. For a request the library calls Access, which lets Respond turn
 * the head into an Answer, queues it, and leaves a record for Completed to log and free. A sweeper
 * thread meanwhile cuts connections whose head is late, sharing pendingHeads with the library's
 * threads under headsMutex. Stop ends both and releases a waiting Run.
 */
#include "tools/server/PackServer.h"

#include <fcntl.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <unordered_map>

#include "engine/io/Log.h"

namespace fs = std::filesystem;

namespace tools {

// Accepts a name that stays one path component when it is appended to a folder. Since it runs on
// the decoded identifier, "a%2Fb" arrives here as "a/b" and is refused, and a decoded NUL, which
// would cut the path short in open, falls under the control characters.
bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) return false;
  }
  return true;
}

// Looks at every character of expected whatever given holds, so the time taken does not tell how
// many leading characters were right. An early return on the first difference would give that
// away.
bool ConstantTimeEquals(std::string_view expected, std::string_view given) {
  // Starting at 1 for unequal lengths refuses a given text that merely begins with the expected
  // one, such as "abcd" for "abc", which the loop alone would let pass. The volatile keeps the
  // compiler from ending the loop early.
  volatile unsigned char difference = expected.size() == given.size() ? 0 : 1;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const char other = i < given.size() ? given[i] : '\0';
    difference = difference | static_cast<unsigned char>(expected[i] ^ other);
  }
  return difference == 0;
}

namespace {

// The service takes no request body.
constexpr std::size_t kMaxBodyBytes = 4 * 1024;
// The read buffer of a connection grows to hold the head; beyond the head's own limit it needs
// room for the parsed header records and the answer's head.
constexpr std::size_t kConnectionMemoryBytes = kMaxHeadBytes + 16 * 1024;

using Headers = std::vector<std::pair<std::string, std::string>>;

// Header names compare without regard to case. The casts matter because tolower is undefined for a
// negative char.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Returns every value sent under the name, so callers can tell a repeated header from a single
// one. The views point into headers and must not outlive it.
std::vector<std::string_view> Values(const Headers& headers, std::string_view name) {
  std::vector<std::string_view> values;
  for (const auto& [key, value] : headers) {
    if (SameName(key, name)) values.push_back(value);
  }
  return values;
}

// Called by the library once per header; MHD_YES asks for the next one. A header without a value
// may come as a null pointer and is kept as an empty string.
MHD_Result CollectHeader(void* cls, MHD_ValueKind, const char* key, std::size_t keySize, const char* value,
                         std::size_t valueSize) {
  auto* headers = static_cast<Headers*>(cls);
  headers->emplace_back(std::string(key, keySize), value != nullptr ? std::string(value, valueSize) : std::string());
  return MHD_YES;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The whole text must be one unsigned decimal number: "12x", "-1", an empty text and a value
// beyond 64 bits all fail.
bool ParseNumber(std::string_view text, std::uint64_t& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// What one answer holds before it is handed to the library.
struct Answer {
  int status = 200;
  std::string contentType = "text/plain";
  std::string body;
  // Answer has no destructor that closes this, so code that drops an answer with an open file must
  // close it itself.
  int fd = -1;  // a file to send instead of the body, from offset, length bytes
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  Headers headers;

  static Answer Text(int status, std::string body) {
    Answer answer;
    answer.status = status;
    answer.body = std::move(body);
    return answer;
  }
};

// Uses gmtime_r with a local buffer because several connection threads may format dates at once.
// Time 0 gives "Thu, 01 Jan 1970 00:00:00 GMT".
std::string HttpDate(std::time_t time) {
  std::tm parts{};
  gmtime_r(&time, &parts);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
  return text;
}

// The first of the requested bytes and their count, or nullopt for the whole file. A single
// "bytes=" range is honoured; a malformed header or several ranges mean the whole file, as if no
// range had been asked for. Unsatisfiable sets the flag.
struct ByteRange {
  std::uint64_t first = 0;
  std::uint64_t count = 0;
};
// For a file of 1000 bytes, "bytes=0-99" gives first 0 and count 100, "bytes=500-" gives 500 and
// 500, and "bytes=900-2000" is cut to 900 and 100. A nullopt has two meanings, so the caller must
// look at unsatisfiable before it falls back to the whole file.
std::optional<ByteRange> ParseRange(std::string_view header, std::uint64_t size, bool& unsatisfiable) {
  unsatisfiable = false;
  constexpr std::string_view kUnit = "bytes=";
  if (header.size() < kUnit.size() || !SameName(header.substr(0, kUnit.size()), kUnit)) return std::nullopt;
  std::string_view spec = header.substr(kUnit.size());
  while (!spec.empty() && spec.front() == ' ') spec.remove_prefix(1);
  while (!spec.empty() && spec.back() == ' ') spec.remove_suffix(1);
  if (spec.find(',') != std::string_view::npos) return std::nullopt;
  const auto dash = spec.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::string_view from = spec.substr(0, dash);
  const std::string_view to = spec.substr(dash + 1);
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  if (from.empty()) {  // the last bytes
    if (!ParseNumber(to, last)) return std::nullopt;
    // Asking for the last 0 bytes, or for the end of an empty file, leaves nothing to send.
    if (last == 0 || size == 0) {
      unsatisfiable = true;
      return std::nullopt;
    }
    // A suffix longer than the file means all of it: of 1000 bytes, "-200" starts at 800 and
    // "-5000" at 0. Without the min the subtraction below would wrap around.
    const std::uint64_t count = std::min(last, size);
    return ByteRange{size - count, count};
  }
  if (!ParseNumber(from, first)) return std::nullopt;
  if (to.empty()) {
    // For an empty file size - 1 would wrap to the largest number. The value 0 is never used, as
    // the test of first against size then fails the range.
    last = size == 0 ? 0 : size - 1;
  } else if (!ParseNumber(to, last) || last < first) {
    return std::nullopt;
  }
  if (first >= size) {
    unsatisfiable = true;
    return std::nullopt;
  }
  last = std::min(last, size - 1);
  // Both ends are included, hence the 1: bytes 0 to 99 are 100 bytes.
  return ByteRange{first, last - first + 1};
}

// Per connection, from its opening: the fd and when its head must be complete.
struct ConnectionContext {
  int fd = -1;
};

// Per request, from the end of its head to its completion: what the log line names.
struct RequestRecord {
  std::string method;
  std::string path;
  int status = 0;
};

}  // namespace

// Decodes once, left to right, and does not look at its own output again, so "%2541" becomes "%41"
// and not "A". An escape that is cut short or not hexadecimal, such as "%4" or "%zz", is kept as
// written.
std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = HexDigit(text[i + 1]);
      const int low = HexDigit(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

struct PackServer::Impl {
  PackServerOptions options;
  std::string expectedHeader;  // prefix + credential
  int port = -1;
  int listenSocket = -1;  // owned until the daemon takes it over
  MHD_Daemon* daemon = nullptr;

  // Connections whose head is not complete yet, with their deadlines. An entry leaves when the head
  // is complete or the library closes the connection (before it closes the fd, so an fd in here is
  // always the connection's own).
  std::mutex headsMutex;
  std::unordered_map<int, std::chrono::steady_clock::time_point> pendingHeads;
  std::condition_variable sweepWake;
  // Guarded by headsMutex, like the map the sweeper walks.
  bool sweeping = false;
  std::thread sweeper;

  std::mutex runMutex;
  std::condition_variable runEnded;
  // Guarded by runMutex; Run waits for it to become false.
  bool running = false;

  // Wants exactly one credential header. With two there would be no telling which one counts, so
  // that is refused just like none.
  bool Authorized(const Headers& headers) const {
    const auto values = Values(headers, kCredentialHeader);
    if (values.size() != 1) return false;
    return ConstantTimeEquals(expectedHeader, values.front());
  }

  // The order of the checks is part of the behaviour. Size limits come first, then the credential,
  // and only then method and path, so a client without the credential gets 401 for existing and
  // unknown paths alike.
  Answer Respond(std::string_view method, std::string_view rawPath, const std::string& path,
                 const Headers& headers) const {
    if (rawPath.size() + method.size() > kMaxLineBytes) return Answer::Text(414, "request line too long\n");
    std::size_t headBytes = rawPath.size() + method.size();
    for (const auto& [name, value] : headers) {
      // The 2 counts the colon and space between name and value; the 4 below adds the line end to
      // them.
      if (name.size() + value.size() + 2 > kMaxLineBytes) return Answer::Text(431, "header line too long\n");
      headBytes += name.size() + value.size() + 4;
    }
    if (headBytes > kMaxHeadBytes) return Answer::Text(431, "request head too large\n");
    if (!Authorized(headers)) {
      Answer answer = Answer::Text(401, "unauthorized\n");
      answer.headers.emplace_back("WWW-Authenticate", "Bearer");
      return answer;
    }
    // No chunked body, and at most one Content-Length within the limit (the library has checked
    // that it is a number).
    const auto lengths = Values(headers, "Content-Length");
    // Stays 0 when there is no Content-Length. A number too large for 64 bits fails ParseNumber
    // and ends in the same 413 as one over the limit.
    std::uint64_t length = 0;
    if (!Values(headers, "Transfer-Encoding").empty() || lengths.size() > 1 ||
        (lengths.size() == 1 && (!ParseNumber(lengths.front(), length) || length > kMaxBodyBytes))) {
      return Answer::Text(413, "request body too large\n");
    }
    // HEAD runs through the same code as GET, and the library leaves out the body when it sends
    // the answer.
    if (method != "GET" && method != "HEAD") {
      Answer answer = Answer::Text(405, "method not allowed\n");
      answer.headers.emplace_back("Allow", "GET, HEAD");
      return answer;
    }
    if (path == options.listPath) return ServeList();
    // Everything after the prefix becomes the identifier, further slashes included; ServeArchive
    // turns those down with 400.
    if (path.starts_with(options.itemPath)) return ServeArchive(path.substr(options.itemPath.size()), headers);
    return Answer::Text(404, "not found\n");
  }

  // The list file is read for every request, so a new list is served without a restart. It holds
  // the array the application reads, or that array under "packs" (the older form).
  Answer ServeList() const {
    const fs::path file = options.root / kListFileName;
    std::ifstream in(file, std::ios::binary);
    // With exceptions off, bad JSON and a file that did not open both come back as a discarded
    // value, so the one test below catches them.
    nlohmann::ordered_json list = nlohmann::ordered_json::parse(in, nullptr, /*allow_exceptions=*/false);
    const bool wrapped = list.is_object() && list.contains("packs") && list["packs"].is_array();
    if (!in.is_open() || list.is_discarded() || !(list.is_array() || wrapped)) {
      // The file's path goes to the log only; the client gets a general message.
      engine::Debug::LogError("pack list " + file.string() + " is missing or is not a pack list");
      return Answer::Text(500, "pack list unavailable\n");
    }
    Answer answer;
    answer.contentType = "application/json";
    answer.body = wrapped ? list["packs"].dump() : list.dump();
    return answer;
  }

  // id is the percent-decoded rest of the path.
  Answer ServeArchive(const std::string& id, const Headers& headers) const {
    // Must come before any path is built, since the identifier is chosen by the client and goes
    // straight into a file name.
    if (!IsPlainFileName(id)) return Answer::Text(400, "invalid pack identifier\n");
    // The builder's layout (where the item path points below the folder), else <id>.zip.
    const fs::path asBuilt = options.root / options.itemPath.substr(1) / id;
    // O_NOFOLLOW makes open fail when the last component is a symbolic link, and O_CLOEXEC keeps
    // the descriptor out of child processes.
    int fd = ::open(asBuilt.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
      const fs::path file = options.root / (id + std::string(kArchiveSuffix));
      fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    }
    struct stat info {};
    // Asks the open descriptor and not the name, so type, size and time belong to the very file
    // that is sent even if the name is replaced meanwhile. A folder can be opened for reading too,
    // which is why the type is tested.
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      if (fd >= 0) ::close(fd);
      return Answer::Text(404, "no such pack\n");
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    // Changes whenever the file is replaced or rewritten: a resumed download that names an older
    // revision in If-Range gets the whole new archive.
    char tag[64];
    // Size and modification time in nanoseconds, both in hexadecimal: a file of 1000 bytes gets a
    // tag that begins with "3e8-. The quotes are part of the tag, so If-Range is compared with
    // them included.
    std::snprintf(tag, sizeof tag, "\"%llx-%llx\"", static_cast<unsigned long long>(size),
                  static_cast<unsigned long long>(info.st_mtim.tv_sec) * 1000000000ull +
                      static_cast<unsigned long long>(info.st_mtim.tv_nsec));
    const std::string lastModified = HttpDate(info.st_mtim.tv_sec);

    Answer answer;
    answer.contentType = "application/zip";
    // From here the answer carries the open file. Each return below either passes it on to Access
    // or closes it first, as the 416 does.
    answer.fd = fd;
    answer.length = size;
    answer.headers = {{"ETag", tag}, {"Last-Modified", lastModified}, {"Accept-Ranges", "bytes"}};

    const auto ranges = Values(headers, "Range");
    const auto ifRange = Values(headers, "If-Range");
    // Without If-Range the range counts as asked for the current file. With it, the tag or the
    // date must match exactly, or the client would join bytes of two different files.
    const bool sameRevision =
        ifRange.empty() || (ifRange.size() == 1 && (ifRange.front() == tag || ifRange.front() == lastModified));
    if (ranges.size() != 1 || !sameRevision) return answer;
    bool unsatisfiable = false;
    const auto range = ParseRange(ranges.front(), size, unsatisfiable);
    if (unsatisfiable) {
      ::close(fd);
      Answer refused = Answer::Text(416, "range not satisfiable\n");
      refused.headers = {{"Content-Range", "bytes */" + std::to_string(size)}, {"ETag", tag}};
      return refused;
    }
    if (!range) return answer;
    answer.status = 206;
    answer.offset = range->first;
    answer.length = range->count;
    // The last position is inclusive again: first 900 and count 100 of 1000 bytes give "bytes
    // 900-999/1000".
    answer.headers.emplace_back("Content-Range", "bytes " + std::to_string(range->first) + "-" +
                                                     std::to_string(range->first + range->count - 1) + "/" +
                                                     std::to_string(size));
    return answer;
  }

  // Takes the connection off the sweeper's list as soon as its head is complete, so that a long
  // download is not cut off by the head deadline.
  void HeadArrived(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (info == nullptr) return;
    const std::lock_guard lock(headsMutex);
    pendingHeads.erase(info->connect_fd);
  }

  // Cuts off the connections whose head is overdue; the library then sees them end and closes them.
  void Sweep() {
    // Held while shutdown is called, so ConnectionEvent cannot remove the entry, and the library
    // cannot close the descriptor and see its number reused, in between. The sweeper only shuts
    // the socket down; closing it stays with the library.
    std::unique_lock lock(headsMutex);
    while (sweeping) {
      const auto now = std::chrono::steady_clock::now();
      for (auto it = pendingHeads.begin(); it != pendingHeads.end();) {
        if (it->second <= now) {
          ::shutdown(it->first, SHUT_RDWR);
          it = pendingHeads.erase(it);
        } else {
          ++it;
        }
      }
      // Gives up the lock while it waits, so connections can come and go. An overdue head is cut
      // about 100 ms after its deadline at the latest, and Stop wakes the wait early.
      sweepWake.wait_for(lock, std::chrono::milliseconds(100));
    }
  }

  // The library may call this several times for one request. The first call, with an empty request
  // context, answers from the head alone; the context is set at its end and marks the later calls.
  static MHD_Result Access(void* cls, MHD_Connection* connection, const char* url, const char* method,
                           const char* /*version*/, const char* /*uploadData*/, std::size_t* uploadDataSize,
                           void** requestContext) {
    auto* impl = static_cast<Impl*>(cls);
    if (*requestContext != nullptr) {
      // The answer is queued already; a body that still arrives is dropped.
      *uploadDataSize = 0;
      return MHD_YES;
    }
    impl->HeadArrived(connection);
    Headers headers;
    MHD_get_connection_values_n(connection, MHD_HEADER_KIND, &CollectHeader, &headers);
    auto record = std::make_unique<RequestRecord>();
    record->method = method;
    // Routing and the log use the decoded path, while Respond also gets the raw one to measure the
    // request line as it was sent.
    record->path = PercentDecode(url);
    Answer answer = impl->Respond(record->method, url, record->path, headers);

    // A file is sent from its descriptor, which the response then owns and closes. A text is
    // copied, because answer is gone by the time the library sends it.
    MHD_Response* response =
        answer.fd >= 0 ? MHD_create_response_from_fd_at_offset64(answer.length, answer.fd, answer.offset)
                       : MHD_create_response_from_buffer(answer.body.size(), answer.body.data(), MHD_RESPMEM_MUST_COPY);
    // No response was made, so the descriptor is still ours to close. MHD_NO makes the library
    // drop the connection, and with the context left empty Completed logs nothing.
    if (response == nullptr) {
      if (answer.fd >= 0) ::close(answer.fd);
      return MHD_NO;
    }
    MHD_add_response_header(response, "Content-Type", answer.contentType.c_str());
    for (const auto& [name, value] : answer.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
    // One request per connection: the head deadline is set only when a connection opens, so a
    // second request on it would have none. AnswerRawRequest also relies on the close to find the
    // end of the answer.
    MHD_add_response_header(response, "Connection", "close");
    record->status = answer.status;
    const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(answer.status), response);
    // Drops only our own reference; a queued response lives on until the library has sent it. The
    // record passes to the request context next, and Completed frees it.
    MHD_destroy_response(response);
    *requestContext = record.release();
    return queued;
  }

  // Method, path and status only: the query and the headers (the credential) stay out of the log.
  static void Completed(void*, MHD_Connection*, void** requestContext, MHD_RequestTerminationCode) {
    // Takes the record back from the context and frees it on return. It is null when Access gave
    // up before storing one.
    std::unique_ptr<RequestRecord> record(static_cast<RequestRecord*>(*requestContext));
    *requestContext = nullptr;
    if (record) engine::Debug::Log(record->method + " " + record->path + " " + std::to_string(record->status));
  }

  // Runs on the library's threads when a connection opens and again when it closes. The descriptor
  // number is the key, so the entry must be gone before the system can give the same number to
  // another connection.
  static void ConnectionEvent(void* cls, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode code) {
    auto* impl = static_cast<Impl*>(cls);
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (info == nullptr) return;
    const std::lock_guard lock(impl->headsMutex);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      impl->pendingHeads[info->connect_fd] = std::chrono::steady_clock::now() + impl->options.headDeadline;
    } else {
      impl->pendingHeads.erase(info->connect_fd);
    }
  }

  // The library decodes nothing: the path is decoded once in Access, keeping a decoded NUL.
  static std::size_t KeepEscapes(void*, MHD_Connection*, char* text) { return std::strlen(text); }
};

PackServer::PackServer(PackServerOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  impl_->expectedHeader = std::string(kCredentialPrefix) + impl_->options.credential;
}

// Stop does nothing for a service that was bound but not started, and the listening socket is then
// still ours to close.
PackServer::~PackServer() {
  Stop();
  if (impl_->listenSocket >= 0) ::close(impl_->listenSocket);
}

// Returns an empty string on success and otherwise a message for the user. Nothing is stored in
// impl_ until every step has worked, so a failed call leaves no socket behind and may be repeated.
std::string PackServer::Bind() {
  const auto& options = impl_->options;
  if (options.credential.empty()) return "no credential is configured";
  std::error_code ec;
  if (!fs::is_directory(options.root, ec)) return "the pack folder " + options.root.string() + " is not a folder";
  if (!options.listPath.starts_with("/") || !options.itemPath.starts_with("/")) {
    return "the list and item paths must start with /";
  }
  if (options.threads < 1 || options.listenBacklog < 1 || options.maxConnections < 1)
    return "the thread count, the listen backlog and the connection limit must be positive";
  if (impl_->listenSocket >= 0 || impl_->daemon != nullptr) return "the service is bound already";
  const std::string address = options.host + ":" + std::to_string(options.port);

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(options.port);
  if (const int error = ::getaddrinfo(options.host.c_str(), service.c_str(), &hints, &found); error != 0) {
    return "cannot listen on " + address + ": " + ::gai_strerror(error);
  }
  // Only the first address found is used. The socket is non-blocking because the library's threads
  // wait with epoll and must not hang in accept.
  const int fd = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, found->ai_protocol);
  if (fd < 0) {
    ::freeaddrinfo(found);
    return "cannot listen on " + address + ": " + std::strerror(errno);
  }
  // Address reuse lets a restart bind while old connections wait out their close; port reuse is
  // never asked for, so no second service can share the port and take part of the requests.
  int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  const int bound = ::bind(fd, found->ai_addr, found->ai_addrlen);
  // Saved at once, since the calls that follow may change errno.
  const int bindError = errno;
  ::freeaddrinfo(found);
  if (bound != 0) {
    ::close(fd);
    if (bindError == EADDRINUSE) return "cannot listen on " + address + ": the port is already in use";
    return "cannot listen on " + address + ": " + std::strerror(bindError);
  }
  if (::listen(fd, options.listenBacklog) != 0) {
    const int listenError = errno;
    ::close(fd);
    return "cannot listen on " + address + ": " + std::strerror(listenError);
  }
  sockaddr_storage local{};
  socklen_t length = sizeof local;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
  // Read back from the socket because a configured port of 0 lets the system choose one; port()
  // then reports the real number.
  impl_->port = local.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port)
                                            : ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port);
  impl_->listenSocket = fd;
  return {};
}

int PackServer::port() const { return impl_->port; }

// Blocks until Stop is called from another thread. If Start fails, running is still false and this
// returns at once.
void PackServer::Run() {
  Start();
  std::unique_lock lock(impl_->runMutex);
  impl_->runEnded.wait(lock, [&] { return !impl_->running; });
}

void PackServer::Start() {
  auto& impl = *impl_;
  // Without a successful Bind, or when already started, this does nothing.
  if (impl.listenSocket < 0 || impl.daemon != nullptr) return;
  const auto& options = impl.options;
  // The port is given as 0 because the bound socket is passed instead. These are variadic
  // arguments, so the casts must yield exactly the types the library reads. MHD_USE_ITC is needed
  // for the MHD_add_connection call in AnswerRawRequest.
  impl.daemon = MHD_start_daemon(
      MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_ITC, 0, nullptr, nullptr, &Impl::Access, &impl, MHD_OPTION_LISTEN_SOCKET,
      impl.listenSocket, MHD_OPTION_THREAD_POOL_SIZE, static_cast<unsigned>(options.threads),
      MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(options.maxConnections), MHD_OPTION_CONNECTION_MEMORY_LIMIT,
      kConnectionMemoryBytes, MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(options.idleTimeout.count()),
      MHD_OPTION_NOTIFY_COMPLETED, &Impl::Completed, &impl, MHD_OPTION_NOTIFY_CONNECTION, &Impl::ConnectionEvent, &impl,
      MHD_OPTION_UNESCAPE_CALLBACK, &Impl::KeepEscapes, &impl, MHD_OPTION_END);
  if (impl.daemon == nullptr) {
    engine::Debug::LogError("the pack web service could not start its connection threads");
    return;
  }
  impl.listenSocket = -1;  // the daemon closes it when it stops
  {
    const std::lock_guard lock(impl.headsMutex);
    // Set before the thread starts, or Sweep could find it false and end straight away.
    impl.sweeping = true;
  }
  impl.sweeper = std::thread([&impl] { impl.Sweep(); });
  const std::lock_guard lock(impl.runMutex);
  impl.running = true;
}

// The daemon goes first: stopping it ends its threads and closes the connections, so no callback
// can touch pendingHeads afterwards. Only then is the sweeper told to end and joined, and Run let
// go last. A second call returns at once.
void PackServer::Stop() {
  auto& impl = *impl_;
  if (impl.daemon == nullptr) return;
  MHD_stop_daemon(impl.daemon);
  impl.daemon = nullptr;
  {
    const std::lock_guard lock(impl.headsMutex);
    impl.sweeping = false;
    impl.pendingHeads.clear();
  }
  impl.sweepWake.notify_all();
  if (impl.sweeper.joinable()) impl.sweeper.join();
  {
    const std::lock_guard lock(impl.runMutex);
    impl.running = false;
  }
  impl.runEnded.notify_all();
}

// Feeds raw bytes to the running service through a socket pair, with no network involved, and
// returns everything it sends back. The result is empty when the service is not running or the
// connection could not be made.
std::string PackServer::AnswerRawRequest(std::string_view bytes) {
  if (impl_->daemon == nullptr) return {};
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return {};
  // A socket pair has no internet address, so the library is given loopback as the peer.
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The library owns pair[0] from here, also when it refuses it.
  if (MHD_add_connection(impl_->daemon, pair[0], reinterpret_cast<sockaddr*>(&peer), sizeof peer) != MHD_YES) {
    ::close(pair[1]);
    return {};
  }
  const int ours = pair[1];
  // Written from a thread of its own: the service may answer (and stop reading) before the input
  // ends, and an answer larger than the socket buffer must be read meanwhile.
  std::thread writer([ours, bytes] {
    std::string_view rest = bytes;
    while (!rest.empty()) {
      // MSG_NOSIGNAL turns a connection the service has already closed into an error that ends the
      // loop, where a SIGPIPE would end the process.
      const auto sent = ::send(ours, rest.data(), rest.size(), MSG_NOSIGNAL);
      if (sent <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(sent));
    }
    ::shutdown(ours, SHUT_WR);
  });
  std::string answer;
  char buffer[16 * 1024];
  while (true) {
    const auto got = ::recv(ours, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(got));
  }
  // Must happen before returning, as the thread reads from the caller's bytes and uses the socket
  // closed next.
  writer.join();
  ::close(ours);
  return answer;
}

// ---- command line ----

std::string ServerUsage() {
  return "usage: wordpacks-server --root FOLDER [--host ADDRESS] [--port N] [--credential TEXT]\n"
         "                        [--list-path PATH] [--item-path PATH]\n"
         "       wordpacks-server --help | --version\n"
         "Serves the pack list (FOLDER/packs.json) and the pack archives (FOLDER/<item path><id>, as\n"
         "the pack builder writes them, or FOLDER/<id>.zip).\n"
         "Listens on 127.0.0.1:8080 by default. The credential is taken from --credential or from\n"
         "the environment variable WORDPACKS_SERVER_CREDENTIAL (preferred: the command line is\n"
         "visible to other users); clients send it as 'Authorization: Bearer <credential>'.\n";
}

std::string ServerVersionText() { return std::string("wordpacks-server ") + WP_VERSION; }

// Stops at the first problem and puts it in error. The options are filled in only at the end, so
// after help, version or an error the caller gets the defaults.
ParsedOptions ParseServerOptions(const std::vector<std::string>& args, const char* environmentCredential) {
  ParsedOptions parsed;
  PackServerOptions options;
  bool haveCredential = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (flag == "--help" || flag == "-h") {
      parsed.help = true;
      return parsed;
    }
    if (flag == "--version") {
      parsed.version = true;
      return parsed;
    }
    if (i + 1 >= args.size()) {
      parsed.error = flag.starts_with("--") ? flag + " needs a value" : "unknown argument " + flag;
      return parsed;
    }
    const std::string& value = args[++i];
    if (flag == "--host") {
      options.host = value;
    } else if (flag == "--port") {
      int port = -1;
      std::istringstream in(value);
      // The test for the end of the text refuses "80x", which would otherwise pass as 80. Port 0
      // is allowed and leaves the choice to the system, see Bind.
      if (!(in >> port) || !in.eof() || port < 0 || port > 65535) {
        parsed.error = "--port needs a number from 0 to 65535";
        return parsed;
      }
      options.port = port;
    } else if (flag == "--root") {
      options.root = value;
    } else if (flag == "--credential") {
      options.credential = value;
      haveCredential = true;
    } else if (flag == "--list-path") {
      options.listPath = value;
    } else if (flag == "--item-path") {
      options.itemPath = value;
    } else {
      parsed.error = "unknown option " + flag;
      return parsed;
    }
  }
  // The command line wins over the environment. An explicit empty --credential counts as given, so
  // it does not fall back to the environment and ends in the error below.
  if (!haveCredential && environmentCredential != nullptr) options.credential = environmentCredential;
  if (options.credential.empty()) {
    parsed.error = "no credential: pass --credential or set " + std::string(kCredentialEnvironment);
    return parsed;
  }
  if (options.root.empty()) {
    parsed.error = "--root is required";
    return parsed;
  }
  parsed.options = std::move(options);
  return parsed;
}

}  // namespace tools
