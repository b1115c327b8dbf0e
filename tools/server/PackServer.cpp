#include "tools/server/PackServer.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/io/Log.h"

namespace fs = std::filesystem;

namespace tools {

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) return false;
  }
  return true;
}

bool ConstantTimeEquals(std::string_view expected, std::string_view given) {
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

// No chunked body, and at most one Content-Length that is a plain number within the limit.
bool BodyWithinLimit(const httplib::Request& request) {
  if (request.has_header("Transfer-Encoding")) return false;
  const std::size_t lengths = request.get_header_value_count("Content-Length");
  if (lengths == 0) return true;
  if (lengths > 1) return false;
  const std::string value = request.get_header_value("Content-Length");
  std::uint64_t length = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
  return !value.empty() && error == std::errc() && end == value.data() + value.size() && length <= kMaxBodyBytes;
}

void Refuse(httplib::Response& response, int status, const char* text) {
  response.status = status;
  response.set_content(text, "text/plain");
}

}  // namespace

struct PackServer::Impl {
  PackServerOptions options;
  std::string expectedHeader;  // prefix + credential
  httplib::Server http;
  int port = -1;
  int listenSocket = -1;  // the last socket the library made for listening
  std::thread thread;

  bool Authorized(const httplib::Request& request) const {
    const std::string header(kCredentialHeader);
    if (request.get_header_value_count(header) != 1) return false;
    return ConstantTimeEquals(expectedHeader, request.get_header_value(header));
  }

  void Route(const httplib::Request& request, httplib::Response& response) const {
    if (request.path == options.listPath) {
      ServeList(response);
    } else if (request.path.starts_with(options.itemPath)) {
      ServeArchive(request.path.substr(options.itemPath.size()), response);
    } else {
      response.status = 404;
      response.set_content("not found\n", "text/plain");
    }
  }

  // The list file is read for every request, so a new list is served without a restart.
  void ServeList(httplib::Response& response) const {
    const fs::path file = options.root / kListFileName;
    std::ifstream in(file, std::ios::binary);
    nlohmann::ordered_json list = nlohmann::ordered_json::parse(in, nullptr, /*allow_exceptions=*/false);
    if (!in.is_open() || list.is_discarded() || !list.is_object() || !list.contains("packs") ||
        !list["packs"].is_array()) {
      engine::Debug::LogError("pack list " + file.string() + " is missing or is not a pack list");
      response.status = 500;
      response.set_content("pack list unavailable\n", "text/plain");
      return;
    }
    response.status = 200;
    response.set_content(list["packs"].dump(), "application/json");
  }

  // id arrives percent-decoded (once) from the request path.
  void ServeArchive(const std::string& id, httplib::Response& response) const {
    if (!IsPlainFileName(id)) {
      response.status = 400;
      response.set_content("invalid pack identifier\n", "text/plain");
      return;
    }
    const fs::path file = options.root / (id + std::string(kArchiveSuffix));
    std::error_code ec;
    const bool isFile = fs::is_regular_file(file, ec);
    const auto size = isFile ? fs::file_size(file, ec) : 0;
    auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
    if (!isFile || ec || !in->is_open()) {
      response.status = 404;
      response.set_content("no such pack\n", "text/plain");
      return;
    }
    response.status = 200;
    // Streamed in slices, so a large pack never sits in memory whole.
    response.set_content_provider(static_cast<std::size_t>(size), "application/zip",
                                  [in](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                    std::array<char, 64 * 1024> buffer;
                                    in->seekg(static_cast<std::streamoff>(offset));
                                    in->read(buffer.data(),
                                             static_cast<std::streamsize>(std::min(length, buffer.size())));
                                    const auto got = in->gcount();
                                    if (got <= 0) return false;
                                    return sink.write(buffer.data(), static_cast<std::size_t>(got));
                                  });
  }
};

PackServer::PackServer(PackServerOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  impl_->expectedHeader = std::string(kCredentialPrefix) + impl_->options.credential;

  // Runs once the request line and headers are read and before any body is: the credential and
  // the announced body size are checked from the headers alone.
  impl_->http.set_pre_routing_handler(
      [impl = impl_.get()](const httplib::Request& request, httplib::Response& response) {
        if (!impl->Authorized(request)) {
          response.set_header("WWW-Authenticate", "Bearer");
          Refuse(response, 401, "unauthorized\n");
          return httplib::Server::HandlerResponse::Handled;
        }
        if (!BodyWithinLimit(request)) {
          Refuse(response, 413, "request body too large\n");
          return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
      });
  impl_->http.set_payload_max_length(kMaxBodyBytes);
  // One request per connection: the library reads whatever follows a request's head as the next
  // request, without bound, so the unread body of a refused request must never be read on. The
  // keep-alive timeout is then how long a connection may stay silent before its request.
  impl_->http.set_keep_alive_max_count(1);
  impl_->http.set_read_timeout(impl_->options.readTimeout);
  impl_->http.set_write_timeout(impl_->options.writeTimeout);
  impl_->http.set_keep_alive_timeout(impl_->options.keepAliveTimeout.count());
  impl_->http.new_task_queue = [workers = impl_->options.workers] {
    return new httplib::ThreadPool(static_cast<std::size_t>(workers));
  };
  // Address reuse lets a restart bind while old connections wait out their close; port reuse (the
  // library's default) would let a second service share the port and take part of the requests.
  impl_->http.set_socket_options([impl = impl_.get()](int socket) {
    int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    impl->listenSocket = socket;
  });
  const auto route = [impl = impl_.get()](const httplib::Request& request, httplib::Response& response) {
    impl->Route(request, response);
  };
  impl_->http.Get(R"([\s\S]*)", route);  // any path, also one holding a decoded line break
  // Method, path and status only: the query and the headers (the credential) stay out of the log.
  impl_->http.set_logger([](const httplib::Request& request, const httplib::Response& response) {
    engine::Debug::Log(request.method + " " + request.path + " " + std::to_string(response.status));
  });
}

PackServer::~PackServer() { Stop(); }

std::string PackServer::Bind() {
  const auto& options = impl_->options;
  if (options.credential.empty()) return "no credential is configured";
  std::error_code ec;
  if (!fs::is_directory(options.root, ec)) return "the pack folder " + options.root.string() + " is not a folder";
  if (!options.listPath.starts_with("/") || !options.itemPath.starts_with("/")) {
    return "the list and item paths must start with /";
  }
  if (options.workers < 1 || options.listenBacklog < 1)
    return "the worker count and the listen backlog must be positive";
  errno = 0;
  if (options.port == 0) {
    impl_->port = impl_->http.bind_to_any_port(options.host);
  } else {
    impl_->port = impl_->http.bind_to_port(options.host, options.port) ? options.port : -1;
  }
  const int bindError = errno;
  const std::string address = options.host + ":" + std::to_string(options.port);
  if (impl_->port < 0) {
    if (bindError == EADDRINUSE) return "cannot listen on " + address + ": the port is already in use";
    return "cannot listen on " + address + (bindError != 0 ? ": " + std::string(std::strerror(bindError)) : "");
  }
  // The library listens with a short fixed backlog; listening again on the socket sets ours.
  if (::listen(impl_->listenSocket, options.listenBacklog) != 0) {
    return "cannot set the listen backlog on " + address + ": " + std::strerror(errno);
  }
  return {};
}

int PackServer::port() const { return impl_->port; }

void PackServer::Run() {
  if (impl_->port >= 0) impl_->http.listen_after_bind();
}

void PackServer::Start() {
  if (impl_->port < 0 || impl_->thread.joinable()) return;
  impl_->thread = std::thread([impl = impl_.get()] { impl->http.listen_after_bind(); });
  // stop() before the accept loop runs would be lost, so wait for it.
  while (!impl_->http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void PackServer::Stop() {
  impl_->http.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

// ---- command line ----

std::string ServerUsage() {
  return "usage: wordpacks-server --root FOLDER [--host ADDRESS] [--port N] [--credential TEXT]\n"
         "                        [--list-path PATH] [--item-path PATH]\n"
         "Serves the pack list (FOLDER/packs.json) and the pack archives (FOLDER/<id>.zip).\n"
         "Listens on 127.0.0.1:8080 by default. The credential is taken from --credential or from\n"
         "the environment variable WORDPACKS_SERVER_CREDENTIAL (preferred: the command line is\n"
         "visible to other users); clients send it as 'Authorization: Bearer <credential>'.\n";
}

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
