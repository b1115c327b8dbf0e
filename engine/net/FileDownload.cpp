#include "engine/net/FileDownload.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "engine/net/CurlOptions.h"
#include "engine/net/WebRequest.h"

namespace engine {
namespace {

std::atomic<int> gRunning{0};

// What an answer that is not written may send before the transfer is ended: an error page.
constexpr std::uint64_t kMaxDiscardedBytes = 64 * 1024;

std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

bool StartsWithName(std::string_view line, std::string_view name) {
  if (line.size() <= name.size() || line[name.size()] != ':') return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(line[i])) != std::tolower(static_cast<unsigned char>(name[i])))
      return false;
  }
  return true;
}

// The first byte of "bytes <first>-<last>/<total>", or nullopt.
std::optional<std::uint64_t> RangeStart(std::string_view value) {
  constexpr std::string_view kUnit = "bytes ";
  if (!value.starts_with(kUnit)) return std::nullopt;
  value.remove_prefix(kUnit.size());
  std::uint64_t first = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), first);
  if (error != std::errc() || end == value.data() || end == value.data() + value.size() || *end != '-')
    return std::nullopt;
  return first;
}

std::string Hex(const unsigned char* bytes, unsigned size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned i = 0; i < size; ++i) {
    text.push_back(kDigits[bytes[i] >> 4]);
    text.push_back(kDigits[bytes[i] & 0x0f]);
  }
  return text;
}

}  // namespace

const char* ToString(FileDownloadResult result) {
  switch (result) {
    case FileDownloadResult::InProgress:
      return "InProgress";
    case FileDownloadResult::Success:
      return "Success";
    case FileDownloadResult::ConnectionError:
      return "ConnectionError";
    case FileDownloadResult::ProtocolError:
      return "ProtocolError";
    case FileDownloadResult::TooLarge:
      return "TooLarge";
    case FileDownloadResult::Stalled:
      return "Stalled";
    case FileDownloadResult::WriteError:
      return "WriteError";
    case FileDownloadResult::Cancelled:
      return "Cancelled";
  }
  return "?";
}

// The worker's own state; touched by the worker thread only.
struct FileDownload::Worker {
  CURL* easy = nullptr;
  int fd = -1;
  EVP_MD_CTX* sha = nullptr;
  long status = 0;
  bool writing = false;  // the current answer's body goes into the file
  std::string etag;
  std::string lastModified;
  std::string contentRange;
  std::uint64_t discarded = 0;
  std::chrono::steady_clock::time_point lastByte = std::chrono::steady_clock::now();
  std::optional<FileDownloadResult> failure;  // why a callback ended the transfer
  std::string failureText;
  std::array<char, CURL_ERROR_SIZE> errorText{};

  ~Worker() {
    if (fd >= 0) ::close(fd);
    if (sha != nullptr) EVP_MD_CTX_free(sha);
  }
  void Fail(FileDownloadResult result, std::string text) {
    if (!failure) {
      failure = result;
      failureText = std::move(text);
    }
  }
};

std::shared_ptr<FileDownload> FileDownload::Start(FileDownloadOptions options) {
  EnsureCurlReady();
  std::shared_ptr<FileDownload> download(new FileDownload(std::move(options)));
  ++gRunning;
  download->thread_ = std::thread([raw = download.get()] {
    raw->Run();
    --gRunning;
  });
  return download;
}

FileDownload::FileDownload(FileDownloadOptions options)
    : options_(std::move(options)), worker_(std::make_unique<Worker>()) {}

FileDownload::~FileDownload() {
  Cancel();
  if (thread_.joinable()) thread_.join();
}

void FileDownload::Cancel() {
  cancelled_ = true;
  const std::lock_guard lock(socketMutex_);
  if (socket_ >= 0) ::shutdown(socket_, SHUT_RDWR);
}

int FileDownload::runningCount() { return gRunning.load(); }

FileDownloadResult FileDownload::result() const { return isDone() ? result_ : FileDownloadResult::InProgress; }
const std::string& FileDownload::error() const { return error_; }
long FileDownload::responseCode() const { return responseCode_; }
const std::string& FileDownload::sha256() const { return sha256_; }
const std::string& FileDownload::validator() const { return validator_; }

void FileDownload::Run() {
  Worker& w = *worker_;
  const auto finish = [&](FileDownloadResult result, std::string error) {
    result_ = result;
    error_ = std::move(error);
    done_.store(true, std::memory_order_release);
  };

  w.fd = ::open(options_.file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  struct stat info {};
  if (w.fd < 0 || ::fstat(w.fd, &info) != 0) {
    finish(FileDownloadResult::WriteError,
           "the download file could not be opened: " + std::string(std::strerror(errno)));
    return;
  }
  const auto kept = static_cast<std::uint64_t>(info.st_size);
  fileBytes_ = kept;
  resumedFrom_ = kept;
  if (kept > options_.maxFileBytes) {
    finish(FileDownloadResult::TooLarge, "the partial file is larger than the download may be");
    return;
  }
  if (options_.computeSha256) {
    w.sha = EVP_MD_CTX_new();
    EVP_DigestInit_ex(w.sha, EVP_sha256(), nullptr);
    std::array<char, 256 * 1024> buffer;
    std::uint64_t read = 0;
    while (read < kept && !cancelled_) {
      const auto got = ::pread(w.fd, buffer.data(), buffer.size(), static_cast<off_t>(read));
      if (got <= 0) break;
      EVP_DigestUpdate(w.sha, buffer.data(), static_cast<std::size_t>(got));
      read += static_cast<std::uint64_t>(got);
    }
    if (read != kept && !cancelled_) {
      finish(FileDownloadResult::WriteError, "the partial file could not be read");
      return;
    }
  }
  if (cancelled_) {
    finish(FileDownloadResult::Cancelled, "the download was cancelled");
    return;
  }
  ::lseek(w.fd, 0, SEEK_END);

  CURL* easy = curl_easy_init();
  w.easy = easy;
  if (easy == nullptr) {
    finish(FileDownloadResult::ConnectionError, "could not start the transfer");
    return;
  }
  const std::string userAgent = UserAgent();
  curl_easy_setopt(easy, CURLOPT_URL, options_.url.c_str());
  net_detail::SetCommonOptions(easy, options_.url, userAgent);
  curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeout.count()));
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, w.errorText.data());
  curl_slist* headers = nullptr;
  for (const auto& [name, value] : options_.headers) {
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    headers = curl_slist_append(headers, line.c_str());
  }
  if (kept > 0) {
    headers = curl_slist_append(headers, ("Range: bytes=" + std::to_string(kept) + "-").c_str());
    if (options_.validator && !options_.validator->empty()) {
      headers = curl_slist_append(headers, ("If-Range: " + *options_.validator).c_str());
    }
  }
  if (headers != nullptr) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

  using WriteCallback = std::size_t (*)(char*, std::size_t, std::size_t, void*);
  const WriteCallback onHeader = [](char* data, std::size_t size, std::size_t count, void* self) -> std::size_t {
    auto& d = *static_cast<FileDownload*>(self);
    auto& w = *d.worker_;
    const std::size_t bytes = size * count;
    const std::string_view line(data, bytes);
    w.lastByte = std::chrono::steady_clock::now();
    if (line.starts_with("HTTP/")) {
      // A new answer: an interim one, a redirect hop or the final one.
      const auto space = line.find(' ');
      long status = 0;
      if (space != std::string_view::npos) {
        std::from_chars(line.data() + space + 1, line.data() + line.size(), status);
      }
      w.status = status;
      w.writing = false;
      w.etag.clear();
      w.lastModified.clear();
      w.contentRange.clear();
      w.discarded = 0;
      return bytes;
    }
    if (StartsWithName(line, "ETag")) w.etag = Trim(line.substr(5));
    if (StartsWithName(line, "Last-Modified")) w.lastModified = Trim(line.substr(14));
    if (StartsWithName(line, "Content-Range")) w.contentRange = Trim(line.substr(14));
    if (!Trim(line).empty()) return bytes;

    // The end of a head: decide what becomes of the body that follows.
    if (w.status == 200) {
      // The whole resource: whatever the file held is replaced.
      if (::ftruncate(w.fd, 0) != 0 || ::lseek(w.fd, 0, SEEK_SET) != 0) {
        w.Fail(FileDownloadResult::WriteError, "the download file could not be emptied");
        return 0;
      }
      if (w.sha != nullptr) EVP_DigestInit_ex(w.sha, EVP_sha256(), nullptr);
      d.fileBytes_ = 0;
      d.resumedFrom_ = 0;
      w.writing = true;
    } else if (w.status == 206) {
      const auto first = RangeStart(w.contentRange);
      if (!first || *first != d.fileBytes_) {
        w.Fail(FileDownloadResult::ProtocolError, "the service answered with another range than the one asked for");
        return 0;
      }
      w.writing = true;
    }
    if (w.writing && !d.options_.validatorFile.empty()) {
      const std::string& validator = !w.etag.empty() ? w.etag : w.lastModified;
      std::error_code ignored;
      if (validator.empty()) {
        std::filesystem::remove(d.options_.validatorFile, ignored);
      } else if (std::FILE* out = std::fopen(d.options_.validatorFile.c_str(), "wb")) {
        std::fwrite(validator.data(), 1, validator.size(), out);
        std::fclose(out);
      }
    }
    if (w.writing) {
      // The announced length is checked before any of its bytes arrive.
      curl_off_t length = -1;
      curl_easy_getinfo(w.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
      if (length > 0 && static_cast<std::uint64_t>(length) > d.options_.maxFileBytes - d.fileBytes_) {
        w.Fail(FileDownloadResult::TooLarge, "the service announced more than the download may hold");
        return 0;
      }
    }
    return bytes;
  };
  const WriteCallback onBody = [](char* data, std::size_t size, std::size_t count, void* self) -> std::size_t {
    auto& d = *static_cast<FileDownload*>(self);
    auto& w = *d.worker_;
    const std::size_t bytes = size * count;
    w.lastByte = std::chrono::steady_clock::now();
    if (d.cancelled_) return 0;
    if (!w.writing) {
      w.discarded += bytes;
      return w.discarded > kMaxDiscardedBytes ? 0 : bytes;
    }
    if (d.fileBytes_ + bytes > d.options_.maxFileBytes) {
      w.Fail(FileDownloadResult::TooLarge, "the service sent more than the download may hold");
      return 0;
    }
    std::size_t written = 0;
    while (written < bytes) {
      const auto put = ::write(w.fd, data + written, bytes - written);
      if (put <= 0) {
        w.Fail(FileDownloadResult::WriteError,
               "the download could not be written: " + std::string(std::strerror(put < 0 ? errno : ENOSPC)));
        return 0;
      }
      written += static_cast<std::size_t>(put);
    }
    if (w.sha != nullptr) EVP_DigestUpdate(w.sha, data, bytes);
    d.fileBytes_ += bytes;
    d.receivedBytes_ += bytes;
    return bytes;
  };
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);

  // Called at least once a second, also while nothing arrives: the cancel and the stall checks.
  using ProgressCallback = int (*)(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
  const ProgressCallback onProgress = [](void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
    auto& d = *static_cast<FileDownload*>(self);
    auto& w = *d.worker_;
    if (d.cancelled_) return 1;
    if (std::chrono::steady_clock::now() - w.lastByte > d.options_.stallTimeout) {
      w.Fail(FileDownloadResult::Stalled,
             "no data arrived for " + std::to_string(d.options_.stallTimeout.count()) + " ms");
      return 1;
    }
    return 0;
  };
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);

  // The socket is known to Cancel, which shuts it down so that a blocked wait ends at once.
  using OpenSocket = curl_socket_t (*)(void*, curlsocktype, curl_sockaddr*);
  const OpenSocket onOpen = [](void* self, curlsocktype, curl_sockaddr* address) -> curl_socket_t {
    auto& d = *static_cast<FileDownload*>(self);
    const int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    const std::lock_guard lock(d.socketMutex_);
    d.socket_ = fd;
    if (d.cancelled_ && fd >= 0) ::shutdown(fd, SHUT_RDWR);
    return fd < 0 ? CURL_SOCKET_BAD : fd;
  };
  using CloseSocket = int (*)(void*, curl_socket_t);
  const CloseSocket onClose = [](void* self, curl_socket_t fd) -> int {
    auto& d = *static_cast<FileDownload*>(self);
    const std::lock_guard lock(d.socketMutex_);
    if (d.socket_ == fd) d.socket_ = -1;
    return ::close(fd);
  };
  curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, onOpen);
  curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, this);
  curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, onClose);
  curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);

  const CURLcode code = curl_easy_perform(easy);
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(easy);
  w.easy = nullptr;
  curl_slist_free_all(headers);
  responseCode_ = status;
  validator_ = !w.etag.empty() ? w.etag : w.lastModified;
  if (w.sha != nullptr && code == CURLE_OK && !w.failure) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    EVP_DigestFinal_ex(w.sha, digest, &size);
    sha256_ = Hex(digest, size);
  }
  if (::close(w.fd) != 0 && code == CURLE_OK && !w.failure) {
    w.Fail(FileDownloadResult::WriteError, "the download could not be written: " + std::string(std::strerror(errno)));
  }
  w.fd = -1;

  if (w.failure) {
    finish(*w.failure, w.failureText);
  } else if (cancelled_) {
    finish(FileDownloadResult::Cancelled, "the download was cancelled");
  } else if (code == CURLE_TOO_MANY_REDIRECTS) {
    finish(FileDownloadResult::ProtocolError, w.errorText[0] != '\0' ? w.errorText.data() : curl_easy_strerror(code));
  } else if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && status >= 300)) {
    finish(FileDownloadResult::ConnectionError, w.errorText[0] != '\0' ? w.errorText.data() : curl_easy_strerror(code));
  } else if (status != 200 && status != 206) {
    finish(FileDownloadResult::ProtocolError, "HTTP " + std::to_string(status));
  } else {
    finish(FileDownloadResult::Success, {});
  }
}

std::string FileSha256(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
  std::array<char, 256 * 1024> buffer;
  ssize_t got = 0;
  while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) {
    EVP_DigestUpdate(context, buffer.data(), static_cast<std::size_t>(got));
  }
  ::close(fd);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  EVP_DigestFinal_ex(context, digest, &size);
  EVP_MD_CTX_free(context);
  return got < 0 ? std::string() : Hex(digest, size);
}

}  // namespace engine
