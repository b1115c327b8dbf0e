#pragma once
// A download of one large answer into a file, run by a worker thread of its own so that the frame
// loop never waits on the network: the frame loop starts it, reads its progress (a few atomics)
// whenever it draws, and reads the outcome once isDone() holds.
//
//   FileDownloadOptions options;
//   options.url = address;  options.file = partPath;  options.maxFileBytes = limit;
//   auto download = engine::FileDownload::Start(std::move(options));
//   ... each frame: download->fileBytes() ...  once download->isDone(): download->result()
//
// Resume: the file is kept as it is found and the rest is asked for with "Range: bytes=<size>-"
// (and "If-Range: <validator>" when one is given). An answer of 206 whose range starts at the
// file's end is appended; an answer of 200 (a service that ignores ranges, or a newer revision)
// replaces the file's contents from the start. Nothing is written for any other status.
//
// Bounds: the transfer is refused (TooLarge) as soon as the announced length or the bytes received
// would make the file longer than maxFileBytes, and fails (Stalled) when no byte has arrived for
// stallTimeout. The file is never removed here: the owner keeps it (to resume) or deletes it.
//
// Lifetime: dropping the last reference cancels the transfer and waits for the worker, which
// notices a cancel at once (its connection is shut down) and leaves within a few milliseconds.
// The redirect rule and the User-Agent are those of WebRequest.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

enum class FileDownloadResult {
  InProgress,
  Success,          // a 200 or 206 answer, complete; the file holds the whole resource
  ConnectionError,  // refused, unreachable, cut short, a redirect to another scheme
  ProtocolError,    // a status of 300 and above (responseCode says which), too many redirects
  TooLarge,         // the answer would make the file longer than maxFileBytes
  Stalled,          // no byte arrived for stallTimeout
  WriteError,       // the file could not be written (a full disk)
  Cancelled,        // Cancel() or the last reference dropped
};
const char* ToString(FileDownloadResult result);

struct FileDownloadOptions {
  std::string url;
  // Sent as given (the credential travels in one); never logged.
  std::vector<std::pair<std::string, std::string>> headers;
  std::filesystem::path file;
  // Sent as If-Range when the file is not empty: the ETag or Last-Modified of its first bytes.
  std::optional<std::string> validator;
  std::uint64_t maxFileBytes = UINT64_MAX;
  std::chrono::milliseconds stallTimeout{std::chrono::seconds(30)};
  std::chrono::milliseconds connectTimeout{std::chrono::seconds(30)};
  // When set, the validator of the answer that fills the file is written here as soon as its head
  // has arrived (removed when the answer has none), so that an interrupted download can be resumed
  // with If-Range by a later run.
  std::filesystem::path validatorFile;
  // Keeps a SHA-256 of the whole file (the bytes found in it are read first): sha256() once done.
  bool computeSha256 = false;
};

class FileDownload {
 public:
  // Starts the worker at once. Never throws for network faults: they end in result().
  static std::shared_ptr<FileDownload> Start(FileDownloadOptions options);
  ~FileDownload();
  FileDownload(const FileDownload&) = delete;
  FileDownload& operator=(const FileDownload&) = delete;

  // Asks the worker to stop; isDone() holds soon after, with Cancelled unless it had finished.
  void Cancel();

  bool isDone() const { return done_.load(std::memory_order_acquire); }
  // The outcome and its details; valid once isDone().
  FileDownloadResult result() const;
  const std::string& error() const;
  long responseCode() const;
  // The lower-case hex SHA-256 of the file, when asked for and the result is Success.
  const std::string& sha256() const;
  // The ETag (or else the Last-Modified) of the answer that filled the file; empty when none came.
  const std::string& validator() const;

  // Live, from any thread: the bytes the file holds now (kept ones included), the body bytes this
  // transfer received, and the offset the answer continued from (0 once the service sent the whole).
  std::uint64_t fileBytes() const { return fileBytes_.load(std::memory_order_relaxed); }
  std::uint64_t receivedBytes() const { return receivedBytes_.load(std::memory_order_relaxed); }
  std::uint64_t resumedFrom() const { return resumedFrom_.load(std::memory_order_relaxed); }

  // Downloads whose worker is running, in the whole process.
  static int runningCount();

 private:
  struct Worker;
  explicit FileDownload(FileDownloadOptions options);
  void Run();

  FileDownloadOptions options_;
  std::unique_ptr<Worker> worker_;
  std::thread thread_;
  std::atomic<bool> done_{false};
  std::atomic<bool> cancelled_{false};
  std::atomic<std::uint64_t> fileBytes_{0};
  std::atomic<std::uint64_t> receivedBytes_{0};
  std::atomic<std::uint64_t> resumedFrom_{0};
  // Written by the worker before done_ is set, read after.
  FileDownloadResult result_ = FileDownloadResult::InProgress;
  std::string error_;
  long responseCode_ = 0;
  std::string sha256_;
  std::string validator_;
  // The connection's socket while one is open, for Cancel to shut it down.
  std::mutex socketMutex_;
  int socket_ = -1;
};

// The lower-case hex SHA-256 of a file; empty when it cannot be read. Reads the whole file.
std::string FileSha256(const std::filesystem::path& file);

}  // namespace engine
