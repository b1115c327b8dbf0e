#pragma once
// HTTP requests driven by the frame loop. A request is made unsent, configured, then sent; its
// transfer advances only inside WebRequest::PollAll(), which the frame loop calls once per frame on
// the main thread (tests call it in a loop). Everything here is main-thread only.
//
//   auto request = engine::WebRequest::Create(url, "GET");
//   request->SetDownloadHandler(std::make_shared<engine::DownloadHandlerBuffer>());
//   request->SetRequestHeader("Authorization", "Bearer " + credential);
//   auto operation = request->SendWebRequest();   // wait on operation.isDone()
//
// Lifetime: requests are held by std::shared_ptr. The transfer does not keep its request alive:
// when the last owner drops it (for instance the coroutine that waited on it is stopped), the
// transfer is aborted and its connection released at once.
//
// Each request uses a connection of its own, closed when the request is done or dropped. Redirects
// are followed up to five hops, each to the first address's scheme only; the Authorization header
// (the credential travels in it) goes only to the host, port and scheme it was set for, never to
// the target of a redirect elsewhere. Too many hops end the request as a ProtocolError, a hop to
// another scheme as a ConnectionError (like any address that is not http or https). Only http and https URLs are
// accepted. Every request says "User-Agent: wordpacks/<version>". Header values are never logged or copied into error
// texts.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class WebRequestResult {
  InProgress,           // not sent yet or still transferring
  Success,              // a complete answer with an HTTP status below 300
  ConnectionError,      // no complete answer: refused, unreachable, timed out, cut short, aborted
  ProtocolError,        // an answer with a status of 400 and above, or a redirect that is not followed
  DataProcessingError,  // the answer arrived but its body could not be taken in
};

// Raw bytes sent as the request body. No content type is sent unless a header sets one.
class UploadHandlerRaw {
 public:
  explicit UploadHandlerRaw(std::vector<std::uint8_t> data) : data_(std::move(data)) {}
  const std::vector<std::uint8_t>& data() const { return data_; }

 private:
  std::vector<std::uint8_t> data_;
};

// Buffers the whole response body in memory. The contents grow while the transfer runs and are
// complete once the request is done with Success.
class DownloadHandlerBuffer {
 public:
  const std::vector<std::uint8_t>& data() const { return data_; }
  std::string text() const { return std::string(data_.begin(), data_.end()); }

 private:
  friend class WebRequest;
  std::vector<std::uint8_t> data_;
};

// Writes the response body to a file instead of memory, for answers too large to hold (a pack
// archive). The file is created (replacing one of that name) when the request is sent and closed
// when it is done; a write failure (a full disk) ends the request with DataProcessingError. The
// file is left in place whatever the result: the owner deletes or keeps it.
class DownloadHandlerFile {
 public:
  explicit DownloadHandlerFile(std::filesystem::path path) : path_(std::move(path)) {}
  ~DownloadHandlerFile();
  DownloadHandlerFile(const DownloadHandlerFile&) = delete;
  DownloadHandlerFile& operator=(const DownloadHandlerFile&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  friend class WebRequest;
  bool Open();
  bool Write(const char* data, std::size_t size);
  bool Close();
  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
};

class WebRequest;

// What SendWebRequest returns: a handle that a coroutine can wait on (bool isDone() const). It
// keeps its request alive.
class WebRequestAsyncOperation {
 public:
  explicit WebRequestAsyncOperation(std::shared_ptr<WebRequest> request) : request_(std::move(request)) {}
  bool isDone() const;
  float progress() const;
  const std::shared_ptr<WebRequest>& webRequest() const { return request_; }

 private:
  std::shared_ptr<WebRequest> request_;
};

class WebRequest : public std::enable_shared_from_this<WebRequest> {
 public:
  // url is used as given (no escaping); method is the HTTP method text ("GET", "POST", ...).
  static std::shared_ptr<WebRequest> Create(std::string url, std::string method);
  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  // Configuration, before SendWebRequest only (afterwards it throws std::logic_error).
  void SetUploadHandler(std::shared_ptr<UploadHandlerRaw> handler);
  // Without a download handler the body is received and counted but not kept.
  void SetDownloadHandler(std::shared_ptr<DownloadHandlerBuffer> handler);
  // Sends the body to a file instead; replaces a buffer handler set before (and the reverse).
  void SetDownloadHandler(std::shared_ptr<DownloadHandlerFile> handler);
  // Sets or replaces one header. An empty value is sent as an empty header. Throws
  // std::invalid_argument for a name that is not an HTTP token or a value holding CR, LF or NUL;
  // the message never contains the value.
  void SetRequestHeader(std::string_view name, std::string_view value);
  // Longest wait for the connection to be made; zero waits without limit. The default is
  // defaultConnectTimeout() at the time the request is created.
  void SetConnectTimeout(std::chrono::milliseconds timeout);

  static void SetDefaultConnectTimeout(std::chrono::milliseconds timeout);
  static std::chrono::milliseconds defaultConnectTimeout();

  // Starts the transfer; it advances in PollAll(). A URL that is not http or https, or that cannot
  // be parsed, ends the request at once with ConnectionError. Sending twice throws std::logic_error.
  WebRequestAsyncOperation SendWebRequest();

  // Stops a running transfer: the request is done with ConnectionError and "Request aborted".
  // Does nothing on a request that is already done or was never sent.
  void Abort();

  // Advances every running transfer without blocking and completes the finished ones. Call once
  // per frame from the main thread.
  static void PollAll();
  // Number of transfers that have been sent and are not done yet.
  static std::size_t activeCount();

  const std::string& url() const { return url_; }
  const std::string& method() const { return method_; }
  bool isDone() const { return done_; }
  WebRequestResult result() const { return result_; }
  // The HTTP status of the answer; 0 before one arrived or when none did.
  long responseCode() const { return responseCode_; }
  // Empty on Success; otherwise what went wrong, for the log.
  const std::string& error() const { return error_; }
  // Body bytes received so far.
  std::uint64_t downloadedBytes() const { return downloadedBytes_; }
  // 0..1: received bytes over the announced length; 0 while the length is unknown, 1 when done.
  float downloadProgress() const;
  const std::shared_ptr<DownloadHandlerBuffer>& downloadHandler() const { return downloadHandler_; }
  const std::shared_ptr<DownloadHandlerFile>& downloadFileHandler() const { return downloadFileHandler_; }
  const std::shared_ptr<UploadHandlerRaw>& uploadHandler() const { return uploadHandler_; }

 private:
  struct Transfer;

  WebRequest(std::string url, std::string method);
  void RequireUnsent(const char* operation) const;
  void Finish(WebRequestResult result, std::string error);
  void Complete(int curlCode);
  void Release();

  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);

  std::string url_;
  std::string method_;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::shared_ptr<UploadHandlerRaw> uploadHandler_;
  std::shared_ptr<DownloadHandlerBuffer> downloadHandler_;
  std::shared_ptr<DownloadHandlerFile> downloadFileHandler_;
  std::chrono::milliseconds connectTimeout_;

  bool sent_ = false;
  bool done_ = false;
  WebRequestResult result_ = WebRequestResult::InProgress;
  long responseCode_ = 0;
  std::string statusLine_;
  std::string error_;
  std::uint64_t downloadedBytes_ = 0;
  std::int64_t expectedBytes_ = -1;
  std::unique_ptr<Transfer> transfer_;
};

inline bool WebRequestAsyncOperation::isDone() const { return !request_ || request_->isDone(); }
inline float WebRequestAsyncOperation::progress() const { return request_ ? request_->downloadProgress() : 1.0f; }

const char* ToString(WebRequestResult result);

// "wordpacks/<version>", the User-Agent of every request.
std::string UserAgent();
// Initialises libcurl once for the process; call on the main thread before a transfer starts on
// another one (WebRequest does it itself).
void EnsureCurlReady();

}  // namespace engine
