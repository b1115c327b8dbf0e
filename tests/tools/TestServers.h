#pragma once
// Servers for tests, on 127.0.0.1 with a free port: the real pack service over a scratch folder,
// and a fault server whose endpoints misbehave on purpose. Neither belongs to the shipped server.

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tools/server/PackServer.h"

namespace testing_servers {

namespace fs = std::filesystem;

// A fresh folder removed with everything in it at the end of the test.
class ScratchFolder {
 public:
  ScratchFolder() {
    static std::atomic<int> counter{0};
    path_ =
        fs::temp_directory_path() / ("wordpacks-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

inline void WriteFile(const fs::path& file, std::string_view bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string RandomBytes(std::size_t size, unsigned seed = 7) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (auto& c : bytes) c = static_cast<char>(generator() & 0xff);
  return bytes;
}

// A port on 127.0.0.1 that nothing listens on (bound, then released).
inline int ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

inline constexpr const char* kTestCredential = "test-credential-5f1c";

// The real pack service on a free port, over a folder the test fills.
class RunningPackServer {
 public:
  explicit RunningPackServer(fs::path root, std::string credential = kTestCredential,
                             const std::function<void(tools::PackServerOptions&)>& adjust = {}) {
    tools::PackServerOptions options;
    options.port = 0;
    options.root = std::move(root);
    options.credential = std::move(credential);
    if (adjust) adjust(options);
    server_ = std::make_unique<tools::PackServer>(std::move(options));
    bindError_ = server_->Bind();
    if (bindError_.empty()) server_->Start();
  }
  ~RunningPackServer() { Stop(); }
  void Stop() { server_->Stop(); }
  tools::PackServer& server() { return *server_; }

  const std::string& bindError() const { return bindError_; }
  int port() const { return server_->port(); }
  std::string baseAddress() const { return "http://127.0.0.1:" + std::to_string(port()); }

 private:
  std::unique_ptr<tools::PackServer> server_;
  std::string bindError_;
};

using Headers = std::vector<std::pair<std::string, std::string>>;

inline bool SameHeaderName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

inline std::string HeaderValue(const Headers& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (SameHeaderName(key, name)) return value;
  }
  return {};
}

inline bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

inline int ConnectLoopback(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A response as a client read it: status, headers as sent, the whole body.
struct HttpResponse {
  int status = 0;
  Headers headers;
  std::string body;
  std::string get_header_value(std::string_view name) const { return HeaderValue(headers, name); }
  bool has_header(std::string_view name) const {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return SameHeaderName(h.first, name); });
  }
};

// Splits "HTTP/1.1 200 OK\r\nName: value\r\n...\r\n\r\nbody" (the head must be complete).
inline std::optional<HttpResponse> ParseResponse(const std::string& raw) {
  const auto headEnd = raw.find("\r\n\r\n");
  if (headEnd == std::string::npos || !raw.starts_with("HTTP/1.")) return std::nullopt;
  HttpResponse response;
  response.status = std::atoi(raw.c_str() + raw.find(' ') + 1);
  std::size_t line = raw.find("\r\n") + 2;
  while (line < headEnd) {
    const auto next = raw.find("\r\n", line);
    const std::string text = raw.substr(line, next - line);
    const auto colon = text.find(':');
    if (colon != std::string::npos) {
      std::string value = text.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(value.begin());
      response.headers.emplace_back(text.substr(0, colon), value);
    }
    line = next + 2;
  }
  response.body = raw.substr(headEnd + 4);
  return response;
}

// A plain HTTP/1.1 client for tests: one connection per request, the answer read to its end.
class HttpClient {
 public:
  explicit HttpClient(int port) : port_(port) {}
  HttpClient(const std::string& host, int port) : port_(port) { (void)host; }
  explicit HttpClient(const std::string& baseAddress)
      : port_(std::atoi(baseAddress.c_str() + baseAddress.rfind(':') + 1)) {}

  std::optional<HttpResponse> Get(const std::string& path, const Headers& headers = {}) const {
    return Send("GET", path, headers);
  }
  std::optional<HttpResponse> Send(const std::string& method, const std::string& path, const Headers& headers) const {
    const int fd = ConnectLoopback(port_);
    if (fd < 0) return std::nullopt;
    timeval timeout{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string head = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (const auto& [name, value] : headers) head += name + ": " + value + "\r\n";
    head += "\r\n";
    std::string raw;
    if (SendAll(fd, head)) {
      char buffer[64 * 1024];
      while (true) {
        const auto got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        raw.append(buffer, static_cast<std::size_t>(got));
      }
    }
    ::close(fd);
    return ParseResponse(raw);
  }

 private:
  int port_;
};

// A request as a scripted server read it.
struct ScriptedRequest {
  std::string method;
  std::string path;  // without the query
  std::string query;
  Headers headers;
  std::string body;
  std::string header(std::string_view name) const { return HeaderValue(headers, name); }
  bool has(std::string_view name) const {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return SameHeaderName(h.first, name); });
  }
};

// An HTTP server for tests whose answers are written by hand, byte by byte, so that they can lie,
// stall or stop half-way: a thread per connection, one request each, the connection closed after
// the handler returns. The handler's Connection writes raw bytes and says when the client has gone;
// Wait() returns early when the server is being destroyed.
class ScriptedServer {
 public:
  class Connection {
   public:
    Connection(int fd, ScriptedServer& server) : fd_(fd), server_(server) {}
    bool Send(std::string_view bytes) {
      if (!SendAll(fd_, bytes)) return false;
      server_.bodyBytes_ += bytes.size();
      return true;
    }
    // Counts only what is sent with Send, not the head written with SendHead.
    bool SendHead(std::string_view bytes) { return SendAll(fd_, bytes); }
    // Sleeps for the time given or until the server stops; false once it is stopping.
    bool Wait(std::chrono::milliseconds time) { return server_.Wait(time); }

   private:
    int fd_;
    ScriptedServer& server_;
  };
  using Handler = std::function<void(const ScriptedRequest&, Connection&)>;

  explicit ScriptedServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 64);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { Accept(); });
  }
  ~ScriptedServer() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
      for (const int fd : open_) ::shutdown(fd, SHUT_RDWR);
    }
    wake_.notify_all();
    ::shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    for (auto& thread : connections_) thread.join();
    ::close(listener_);
  }
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Body bytes sent to every client so far.
  std::uint64_t bodyBytesSent() const { return bodyBytes_; }
  int requests() const { return requests_; }

 private:
  bool Wait(std::chrono::milliseconds time) {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, time, [&] { return stopping_; });
    return !stopping_;
  }

  void Accept() {
    while (true) {
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) return;
      const std::lock_guard lock(mutex_);
      if (stopping_) {
        ::close(fd);
        return;
      }
      open_.push_back(fd);
      connections_.emplace_back([this, fd] { Serve(fd); });
    }
  }

  void Serve(int fd) {
    std::string raw;
    char buffer[4096];
    while (raw.find("\r\n\r\n") == std::string::npos && raw.size() < 1024 * 1024) {
      const auto got = ::recv(fd, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      raw.append(buffer, static_cast<std::size_t>(got));
    }
    const auto headEnd = raw.find("\r\n\r\n");
    if (headEnd != std::string::npos) {
      ScriptedRequest request;
      const auto lineEnd = raw.find("\r\n");
      const std::string line = raw.substr(0, lineEnd);
      request.method = line.substr(0, line.find(' '));
      const auto pathStart = line.find(' ') + 1;
      request.path = line.substr(pathStart, line.find(' ', pathStart) - pathStart);
      request.query =
          request.path.find('?') == std::string::npos ? std::string() : request.path.substr(request.path.find('?') + 1);
      request.path = request.path.substr(0, request.path.find('?'));
      std::size_t at = lineEnd + 2;
      while (at < headEnd) {
        const auto next = raw.find("\r\n", at);
        const std::string text = raw.substr(at, next - at);
        const auto colon = text.find(':');
        if (colon != std::string::npos) {
          std::string value = text.substr(colon + 1);
          while (!value.empty() && value.front() == ' ') value.erase(value.begin());
          request.headers.emplace_back(text.substr(0, colon), value);
        }
        at = next + 2;
      }
      request.body = raw.substr(headEnd + 4);
      const std::size_t length = static_cast<std::size_t>(std::atoll(request.header("Content-Length").c_str()));
      while (request.body.size() < length) {
        const auto got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        request.body.append(buffer, static_cast<std::size_t>(got));
      }
      ++requests_;
      Connection connection(fd, *this);
      handler_(request, connection);
    }
    const std::lock_guard lock(mutex_);
    open_.erase(std::find(open_.begin(), open_.end(), fd));
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
  }

  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  std::thread acceptor_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::vector<int> open_;
  std::vector<std::thread> connections_;
  std::atomic<std::uint64_t> bodyBytes_{0};
  std::atomic<int> requests_{0};
};

inline std::string StatusHead(int status, const Headers& headers = {}) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " Status\r\nConnection: close\r\n";
  for (const auto& [name, value] : headers) head += name + ": " + value + "\r\n";
  return head + "\r\n";
}

// Endpoints that fail in the ways a real network does:
//   /status/<code>     answers with that status
//   /truncated         announces 1000 bytes, sends 500 and closes
//   /slow              streams 64 KiB slices every 10 ms, 2 MiB in all (progress, abort, dropping)
//   /redirect          302 to /echo under the name "localhost" (another host, same socket)
//   /redirect-same     302 to /echo on the same host; /redirect-https to /echo over https;
//   /redirect-loop     302 to itself, for ever
//   /trickle           announces 100 MB with an ETag, sends 64 KiB, then 1 KiB every 20 ms
//   /echo              any method: "<method>|<content-type or -none->|<X-Probe or -none->|<body>"
//   /notjson           200 with a body that is not JSON (a pack list gone wrong)
//   /object            200 with a JSON object where a pack list's array belongs
// It counts /echo hits (and those that carried a credential) and notices when a /slow client goes
// away.
class FaultServer {
 public:
  static constexpr std::size_t kSlowSlice = 64 * 1024;
  static constexpr std::size_t kSlowSlices = 32;
  static constexpr std::size_t kTrickleBytes = 100u * 1000 * 1000;

  FaultServer()
      : server_([this](const ScriptedRequest& request, ScriptedServer::Connection& out) { Answer(request, out); }) {}

  std::string url(const std::string& path) const { return server_.url(path); }
  int echoHits() const { return echoHits_; }
  int echoHitsWithCredential() const { return echoCredentials_; }
  bool clientLeft() const { return clientLeft_; }
  // The User-Agent of the last /echo request (read once the request is done).
  std::string lastUserAgent() const { return userAgent_; }

 private:
  void Answer(const ScriptedRequest& request, ScriptedServer::Connection& out) {
    const auto text = [&](int status, const std::string& body, const char* type = "text/plain") {
      out.SendHead(StatusHead(status, {{"Content-Type", type}, {"Content-Length", std::to_string(body.size())}}));
      out.Send(body);
    };
    if (request.path.starts_with("/status/")) {
      const int status = std::atoi(request.path.c_str() + 8);
      if (status == 204) {
        out.SendHead(StatusHead(204));
      } else {
        text(status, "status body");
      }
    } else if (request.path == "/truncated") {
      out.SendHead(StatusHead(200, {{"Content-Length", "1000"}}));
      out.Send(std::string(500, 'x'));
    } else if (request.path == "/slow") {
      out.SendHead(StatusHead(200, {{"Content-Length", std::to_string(kSlowSlice * kSlowSlices)}}));
      const std::string slice(kSlowSlice, 's');
      for (std::size_t i = 0; i < kSlowSlices; ++i) {
        if (!out.Wait(std::chrono::milliseconds(10)) || !out.Send(slice)) {
          clientLeft_ = true;
          return;
        }
      }
    } else if (request.path == "/trickle") {
      // 64 KiB at once, then 1 KiB every 20 ms until the client leaves or the server stops.
      out.SendHead(StatusHead(200, {{"Content-Length", std::to_string(kTrickleBytes)}, {"ETag", "\"trickle\""}}));
      if (!out.Send(std::string(64 * 1024, 't'))) return;
      while (out.Wait(std::chrono::milliseconds(20))) {
        if (!out.Send(std::string(1024, 't'))) {
          clientLeft_ = true;
          return;
        }
      }
    } else if (request.path.starts_with("/redirect")) {
      const std::string port = std::to_string(server_.port());
      const std::string target = request.path == "/redirect"         ? "http://localhost:" + port + "/echo"
                                 : request.path == "/redirect-same"  ? "http://127.0.0.1:" + port + "/echo"
                                 : request.path == "/redirect-https" ? "https://127.0.0.1:" + port + "/echo"
                                                                     : "http://127.0.0.1:" + port + "/redirect-loop";
      out.SendHead(StatusHead(302, {{"Location", target}, {"Content-Length", "0"}}));
    } else if (request.path == "/echo") {
      ++echoHits_;
      if (request.has("Authorization")) ++echoCredentials_;
      userAgent_ = request.header("User-Agent");
      const auto header = [&](const char* name) {
        return request.has(name) ? request.header(name) : std::string("-none-");
      };
      text(200, request.method + "|" + header("Content-Type") + "|" + header("X-Probe") + "|" + request.body);
    } else if (request.path == "/notjson") {
      text(200, "<html>maintenance</html>", "text/html");
    } else if (request.path == "/object") {
      text(200, R"({"packs":[{"name":"Demo","idText":"demo"}]})", "application/json");
    } else {
      text(404, "not found");
    }
  }

  std::atomic<int> echoHits_{0};
  std::atomic<int> echoCredentials_{0};
  std::atomic<bool> clientLeft_{false};
  std::string userAgent_;
  ScriptedServer server_;  // last: its threads stop before the counters go
};

// Records the raw head of one request and answers 200 with an empty body: shows the bytes a client
// put on the wire, which a parsing server would normalise.
class RequestRecorder {
 public:
  RequestRecorder() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 1);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      const int connection = ::accept(listener_, nullptr, nullptr);
      if (connection < 0) return;
      std::string head;
      char buffer[1024];
      while (head.find("\r\n\r\n") == std::string::npos) {
        const auto got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        head.append(buffer, static_cast<std::size_t>(got));
      }
      const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      ::send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
      ::close(connection);
      head_ = head;
    });
  }
  ~RequestRecorder() {
    ::shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/recorded"; }
  // The request line and headers; complete once the client has its answer.
  std::string head() {
    if (thread_.joinable()) thread_.join();
    return head_;
  }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::string head_;
};

}  // namespace testing_servers
