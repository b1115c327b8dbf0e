#pragma once
// Servers for tests, on 127.0.0.1 with a free port: the real pack service over a scratch folder,
// and a fault server whose endpoints misbehave on purpose. Neither belongs to the shipped server.

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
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
  explicit RunningPackServer(fs::path root, std::string credential = kTestCredential) {
    tools::PackServerOptions options;
    options.port = 0;
    options.root = std::move(root);
    options.credential = std::move(credential);
    server_ = std::make_unique<tools::PackServer>(std::move(options));
    bindError_ = server_->Bind();
    if (bindError_.empty()) server_->Start();
  }
  ~RunningPackServer() { Stop(); }
  void Stop() { server_->Stop(); }

  const std::string& bindError() const { return bindError_; }
  int port() const { return server_->port(); }
  std::string baseAddress() const { return "http://127.0.0.1:" + std::to_string(port()); }

 private:
  std::unique_ptr<tools::PackServer> server_;
  std::string bindError_;
};

// Endpoints that fail in the ways a real network does:
//   /status/<code>     answers with that status
//   /truncated         announces 1000 bytes, sends 500 and closes
//   /slow              streams 64 KiB slices every 10 ms, 2 MiB in all (progress, abort, dropping)
//   /redirect          302 to /echo under the name "localhost" (another host, same socket)
//   /echo              any method: "<method>|<content-type or -none->|<X-Probe or -none->|<body>"
//   /notjson           200 with a body that is not JSON (a pack list gone wrong)
//   /object            200 with a JSON object where a pack list's array belongs
// It counts /echo hits and notices when a /slow client goes away.
class FaultServer {
 public:
  static constexpr std::size_t kSlowSlice = 64 * 1024;
  static constexpr std::size_t kSlowSlices = 32;

  FaultServer() {
    http_.Get(R"(/status/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
      response.status = std::stoi(request.matches[1].str());
      if (response.status != 204) response.set_content("status body", "text/plain");
    });
    http_.Get("/truncated", [](const httplib::Request&, httplib::Response& response) {
      response.set_content_provider(1000, "application/octet-stream",
                                    [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                      if (offset > 0) return false;  // drop the connection
                                      const std::string half(500, 'x');
                                      return sink.write(half.data(), half.size());
                                    });
    });
    http_.Get("/slow", [this](const httplib::Request&, httplib::Response& response) {
      response.set_content_provider(kSlowSlice * kSlowSlices, "application/octet-stream",
                                    [this](std::size_t, std::size_t, httplib::DataSink& sink) {
                                      std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                      const std::string slice(kSlowSlice, 's');
                                      if (!sink.is_writable() || !sink.write(slice.data(), slice.size())) {
                                        clientLeft_ = true;
                                        return false;
                                      }
                                      return true;
                                    });
    });
    http_.Get("/redirect", [this](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("http://localhost:" + std::to_string(port_) + "/echo");
    });
    const auto echo = [this](const httplib::Request& request, httplib::Response& response) {
      ++echoHits_;
      const auto header = [&](const char* name) {
        return request.has_header(name) ? request.get_header_value(name) : std::string("-none-");
      };
      response.set_content(request.method + "|" + header("Content-Type") + "|" + header("X-Probe") + "|" + request.body,
                           "text/plain");
    };
    http_.Get("/notjson", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("<html>maintenance</html>", "text/html");
    });
    http_.Get("/object", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(R"({"packs":[{"name":"Demo","idText":"demo"}]})", "application/json");
    });
    http_.Get("/echo", echo);
    http_.Post("/echo", echo);
    http_.Put("/echo", echo);
    port_ = http_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { http_.listen_after_bind(); });
    while (!http_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~FaultServer() {
    http_.stop();
    thread_.join();
  }

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int echoHits() const { return echoHits_; }
  bool clientLeft() const { return clientLeft_; }

 private:
  httplib::Server http_;
  int port_ = -1;
  std::thread thread_;
  std::atomic<int> echoHits_{0};
  std::atomic<bool> clientLeft_{false};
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
