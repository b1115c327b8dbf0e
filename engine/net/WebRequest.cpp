/*
 * Runs HTTP transfers on one process-wide libcurl multi handle, without blocking the thread that
 * polls it. SendWebRequest turns the stored settings into an easy handle and registers it; from
 * then on PollAll drives curl, which calls back into OnHeader and OnBody, and PollAll hands
 * finished transfers to Complete. Complete, Abort and the early failures in SendWebRequest end in
 * Finish, which records the outcome. Curl's resources for a registered transfer are freed in
 * Release, which the destructor also calls. The registry and the default timeout have no lock, so
 * calls must stay on one thread.
 */
#include "engine/net/WebRequest.h"

#include <curl/curl.h>

#include "engine/net/CurlOptions.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>
#include <unordered_map>

namespace engine {
namespace {

// The multi handle and the transfers it runs. Created on first use and never destroyed, so that a
// request released during static destruction still finds it.
struct Registry {
  CURLM* multi = nullptr;
  // Weak references, so being registered does not keep a request alive. Release erases the entry
  // before the easy handle is freed, so a later handle at the same address cannot meet an old
  // entry.
  std::unordered_map<CURL*, std::weak_ptr<WebRequest>> running;
};

// The lambda runs once, on the first call, which puts curl_global_init ahead of every other curl
// call made here.
Registry& Transfers() {
  static Registry* registry = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    auto* r = new Registry;
    r->multi = curl_multi_init();
    return r;
  }();
  return *registry;
}

// Read once by each constructor, so a change affects only requests created afterwards.
std::chrono::milliseconds& DefaultConnectTimeout() {
  static std::chrono::milliseconds timeout{std::chrono::seconds(30)};
  return timeout;
}

// RFC 9110 token characters.
bool IsToken(std::string_view text) {
  if (text.empty()) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    // Refuses controls, space, DEL and bytes above ASCII; the separators follow below. "X-Id"
    // passes, while "X-Id: 1" fails on the colon.
    if (u <= 32 || u >= 127) return false;
    return std::string_view("\"(),/:;<=>?@[\\]{}").find(c) == std::string_view::npos;
  });
}

bool IsHeaderValue(std::string_view text) {
  // The explicit length of 3 keeps the NUL in the search set; built from the literal alone, the
  // view would stop before it. A line break let through here could end the header early and begin
  // another.
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool SameName(std::string_view a, std::string_view b) {
  // The size check must come first, because this form of std::equal reads as many characters from
  // b as a holds. The casts matter because std::tolower is undefined for negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Sorts curl's own failures only; HTTP statuses are judged in Complete. CURLE_WRITE_ERROR is what
// curl reports after OnBody has refused a chunk.
WebRequestResult ClassifyFailure(CURLcode code) {
  switch (code) {
    case CURLE_TOO_MANY_REDIRECTS:
      return WebRequestResult::ProtocolError;
    case CURLE_WRITE_ERROR:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_FILESIZE_EXCEEDED:
    case CURLE_OUT_OF_MEMORY:
      return WebRequestResult::DataProcessingError;
    default:
      return WebRequestResult::ConnectionError;
  }
}

std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  // For "200 OK\r\n" first is 0 and last is 5, so six characters are kept.
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

// Has no destructor that frees the curl objects: Release does it, or SendWebRequest when
// registration fails. Curl keeps pointers to errorText and to the header list, so both must stay
// in place until the easy handle is cleaned up.
struct WebRequest::Transfer {
  CURL* easy = nullptr;
  std::string userAgent = UserAgent();
  curl_slist* headers = nullptr;
  std::array<char, CURL_ERROR_SIZE> errorText{};
};

std::string UserAgent() { return std::string("wordpacks/") + WP_VERSION; }

void EnsureCurlReady() { (void)Transfers(); }

const char* ToString(WebRequestResult result) {
  switch (result) {
    case WebRequestResult::InProgress:
      return "InProgress";
    case WebRequestResult::Success:
      return "Success";
    case WebRequestResult::ConnectionError:
      return "ConnectionError";
    case WebRequestResult::ProtocolError:
      return "ProtocolError";
    case WebRequestResult::DataProcessingError:
      return "DataProcessingError";
  }
  return "?";
}

std::shared_ptr<WebRequest> WebRequest::Create(std::string url, std::string method) {
  if (!IsToken(method)) throw std::invalid_argument("web request: invalid HTTP method text");
  // The constructor is private, which rules out std::make_shared.
  return std::shared_ptr<WebRequest>(new WebRequest(std::move(url), std::move(method)));
}

WebRequest::WebRequest(std::string url, std::string method)
    : url_(std::move(url)), method_(std::move(method)), connectTimeout_(DefaultConnectTimeout()) {}

WebRequest::~WebRequest() { Release(); }

void WebRequest::SetDefaultConnectTimeout(std::chrono::milliseconds timeout) {
  DefaultConnectTimeout() = std::max(timeout, std::chrono::milliseconds::zero());
}

std::chrono::milliseconds WebRequest::defaultConnectTimeout() { return DefaultConnectTimeout(); }

// Nothing resets sent_, so a request can be sent once only, even if that attempt failed.
void WebRequest::RequireUnsent(const char* operation) const {
  if (sent_) throw std::logic_error(std::string("web request: ") + operation + " after the request was sent");
}

void WebRequest::SetUploadHandler(std::shared_ptr<UploadHandlerRaw> handler) {
  RequireUnsent("SetUploadHandler");
  uploadHandler_ = std::move(handler);
}

void WebRequest::SetDownloadHandler(std::shared_ptr<DownloadHandlerBuffer> handler) {
  RequireUnsent("SetDownloadHandler");
  downloadHandler_ = std::move(handler);
  // Setting one kind of handler drops the other, so OnBody has at most one destination. Passing
  // null clears this kind and leaves the other alone.
  if (downloadHandler_) downloadFileHandler_.reset();
}

void WebRequest::SetDownloadHandler(std::shared_ptr<DownloadHandlerFile> handler) {
  RequireUnsent("SetDownloadHandler");
  downloadFileHandler_ = std::move(handler);
  if (downloadFileHandler_) downloadHandler_.reset();
}

DownloadHandlerFile::~DownloadHandlerFile() { Close(); }

bool DownloadHandlerFile::Open() {
  Close();
  file_ = std::fopen(path_.c_str(), "wb");
  return file_ != nullptr;
}

bool DownloadHandlerFile::Write(const char* data, std::size_t size) {
  return file_ != nullptr && std::fwrite(data, 1, size, file_) == size;
}

// Buffered data may meet a full disk only at the flush, so this result matters as much as those of
// Write. Both steps run before they are combined, so the file is closed even when flushing fails.
// A second call finds no file and returns true.
bool DownloadHandlerFile::Close() {
  if (file_ == nullptr) return true;
  const bool flushed = std::fflush(file_) == 0;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  return flushed && closed;
}

void WebRequest::SetRequestHeader(std::string_view name, std::string_view value) {
  RequireUnsent("SetRequestHeader");
  if (!IsToken(name)) throw std::invalid_argument("web request: invalid header name");
  if (!IsHeaderValue(value)) {
    throw std::invalid_argument("web request: the value of header " + std::string(name) + " holds a line break or NUL");
  }
  // Names match without regard to case: setting "content-type" after "Content-Type" replaces the
  // value and keeps the first spelling.
  for (auto& header : headers_) {
    if (SameName(header.first, name)) {
      header.second = std::string(value);
      return;
    }
  }
  headers_.emplace_back(std::string(name), std::string(value));
}

void WebRequest::SetConnectTimeout(std::chrono::milliseconds timeout) {
  RequireUnsent("SetConnectTimeout");
  connectTimeout_ = std::max(timeout, std::chrono::milliseconds::zero());
}

WebRequestAsyncOperation WebRequest::SendWebRequest() {
  RequireUnsent("SendWebRequest");
  // Set before anything can fail, so that a failed start also counts as sent. The operation
  // returned is then already done.
  sent_ = true;
  WebRequestAsyncOperation operation(shared_from_this());
  if (downloadFileHandler_ && !downloadFileHandler_->Open()) {
    Finish(WebRequestResult::DataProcessingError, "the response file could not be created");
    return operation;
  }

  auto transfer = std::make_unique<Transfer>();
  transfer->easy = curl_easy_init();
  if (transfer->easy == nullptr) {
    Finish(WebRequestResult::ConnectionError, "could not start the transfer");
    return operation;
  }
  CURL* easy = transfer->easy;
  curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
  net_detail::SetCommonOptions(easy, url_, transfer->userAgent);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout_.count()));
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText.data());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequest::OnBody);
  // Curl receives a raw pointer to this request, so the handle must be released before the request
  // is gone; the destructor sees to that.
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebRequest::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);

  bool hasContentType = false;
  bool hasExpect = false;
  for (const auto& [name, value] : headers_) {
    hasContentType = hasContentType || SameName(name, "Content-Type");
    hasExpect = hasExpect || SameName(name, "Expect");
    // "Name;" is how an empty header is sent; "Name:" alone would remove it.
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    transfer->headers = curl_slist_append(transfer->headers, line.c_str());
  }
  if (uploadHandler_) {
    const auto& body = uploadHandler_->data();
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    // Curl does not copy the body. It stays valid because the request holds the handler, which
    // cannot be replaced after sending. An empty vector may give a null pointer, which would make
    // curl ask a read callback for the body, hence the "".
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.empty() ? "" : reinterpret_cast<const char*>(body.data()));
    // POSTFIELDS makes this a POST; the custom text puts the caller's method in the request line,
    // so a PUT can carry a body too.
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method_.c_str());
    // A name with a bare colon removes a header curl would add itself: here its form content type,
    // and below the "Expect: 100-continue" it may send with larger bodies.
    if (!hasContentType) transfer->headers = curl_slist_append(transfer->headers, "Content-Type:");
    if (!hasExpect) transfer->headers = curl_slist_append(transfer->headers, "Expect:");
  } else if (method_ == "GET") {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else if (method_ == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method_.c_str());
  }
  if (transfer->headers != nullptr) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);

  auto& registry = Transfers();
  if (curl_multi_add_handle(registry.multi, easy) != CURLM_OK) {
    // transfer_ is not set yet, so Release would do nothing and the curl objects are freed by
    // hand.
    curl_slist_free_all(transfer->headers);
    curl_easy_cleanup(easy);
    Finish(WebRequestResult::ConnectionError, "could not start the transfer");
    return operation;
  }
  registry.running[easy] = weak_from_this();
  // Moves only the owning pointer, so the addresses given to curl stay valid.
  transfer_ = std::move(transfer);
  return operation;
}

void WebRequest::Abort() {
  if (!sent_ || done_) return;
  // Detaches curl first, so that no further chunk can arrive for the file closed next.
  Release();
  if (downloadFileHandler_) (void)downloadFileHandler_->Close();
  Finish(WebRequestResult::ConnectionError, "Request aborted");
}

void WebRequest::PollAll() {
  auto& registry = Transfers();
  if (registry.running.empty()) return;
  // Held for the whole poll so that no request is freed while curl still refers to it.
  std::vector<std::shared_ptr<WebRequest>> alive;
  alive.reserve(registry.running.size());
  for (const auto& entry : registry.running) {
    if (auto request = entry.second.lock()) alive.push_back(std::move(request));
  }
  int stillRunning = 0;
  curl_multi_perform(registry.multi, &stillRunning);
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(registry.multi, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    CURL* easy = message->easy_handle;
    // Copied out now because Complete removes the handle from the multi handle, which invalidates
    // message.
    const CURLcode code = message->data.result;
    auto found = registry.running.find(easy);
    if (found == registry.running.end()) continue;
    if (auto request = found->second.lock()) request->Complete(code);
  }
}

std::size_t WebRequest::activeCount() { return Transfers().running.size(); }

float WebRequest::downloadProgress() const {
  if (done_) return 1.0f;
  if (expectedBytes_ <= 0) return 0.0f;
  // 250 of 1000 announced bytes gives 0.25; the cap holds if more arrive than were announced.
  return std::min(1.0f,
                  static_cast<float>(static_cast<double>(downloadedBytes_) / static_cast<double>(expectedBytes_)));
}

void WebRequest::Complete(int curlCode) {
  const auto code = static_cast<CURLcode>(curlCode);
  long status = 0;
  // The status and the error text must be read before Release frees the handle and the buffer.
  curl_easy_getinfo(transfer_->easy, CURLINFO_RESPONSE_CODE, &status);
  responseCode_ = status;
  std::string failure = transfer_->errorText.data();
  if (failure.empty()) failure = curl_easy_strerror(code);
  Release();

  const bool fileClosed = !downloadFileHandler_ || downloadFileHandler_->Close();
  const std::string statusText = statusLine_.empty() ? "HTTP " + std::to_string(status) : statusLine_;
  // The order decides which outcome wins: a failed close or a curl error outranks the HTTP status.
  // A completed 404 therefore ends as ProtocolError, but as DataProcessingError if its body could
  // not be flushed to the file.
  if (code == CURLE_OK && !fileClosed) {
    Finish(WebRequestResult::DataProcessingError, "the response body could not be stored");
  } else if (code != CURLE_OK) {
    if (code == CURLE_WRITE_ERROR) failure = "the response body could not be stored";
    Finish(ClassifyFailure(code), failure);
  } else if (status >= 400) {
    Finish(WebRequestResult::ProtocolError, statusText);
  } else if (status >= 300) {
    Finish(WebRequestResult::ProtocolError, "redirect not followed: " + statusText);
  } else {
    Finish(WebRequestResult::Success, {});
  }
}

void WebRequest::Finish(WebRequestResult result, std::string error) {
  result_ = result;
  error_ = std::move(error);
  done_ = true;
}

// Does nothing when no transfer is held, so Complete or Abort followed by the destructor is
// harmless. The handle leaves the multi handle before its cleanup, and the header list is freed
// last because the handle refers to it.
void WebRequest::Release() {
  if (!transfer_) return;
  auto& registry = Transfers();
  curl_multi_remove_handle(registry.multi, transfer_->easy);
  registry.running.erase(transfer_->easy);
  curl_easy_cleanup(transfer_->easy);
  curl_slist_free_all(transfer_->headers);
  transfer_.reset();
}

// Returning fewer bytes than were offered makes curl stop. Exceptions, such as a failed buffer
// growth, are caught because they must not pass through curl's C code. A refused chunk is not
// counted.
std::size_t WebRequest::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
  auto* request = static_cast<WebRequest*>(self);
  const std::size_t bytes = size * count;
  try {
    if (request->downloadHandler_) {
      auto& buffer = request->downloadHandler_->data_;
      buffer.insert(buffer.end(), reinterpret_cast<const std::uint8_t*>(data),
                    reinterpret_cast<const std::uint8_t*>(data) + bytes);
    } else if (request->downloadFileHandler_ && !request->downloadFileHandler_->Write(data, bytes)) {
      return 0;
    }
  } catch (const std::exception&) {
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  request->downloadedBytes_ += bytes;
  return bytes;
}

std::size_t WebRequest::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
  auto* request = static_cast<WebRequest*>(self);
  const std::size_t bytes = size * count;
  const std::string_view line(data, bytes);
  if (line.starts_with("HTTP/")) {
    // Each interim answer (100 Continue) starts a new status line; the last one counts.
    request->statusLine_ = Trim(line);
    request->expectedBytes_ = -1;
  } else if (Trim(line).empty() && request->transfer_) {
    curl_off_t length = -1;
    curl_easy_getinfo(request->transfer_->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    request->expectedBytes_ = length;
  }
  return bytes;
}

}  // namespace engine
