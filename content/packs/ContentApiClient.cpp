#include "content/packs/ContentApiClient.h"

#include <fcntl.h>
#include <stdio.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/archive/ZipArchive.h"
#include "engine/io/Application.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/io/Settings.h"

namespace wp {
namespace fs = std::filesystem;
namespace {

// Beside the pack folder, under names no pack folder can have (pack folders start with the
// folder-name prefix, these with a dot).
constexpr std::string_view kStagingPrefix = ".staging-";
constexpr std::string_view kRetiredPrefix = ".retired-";
// The body is spooled into this file next to the archive path and renamed to it once complete.
constexpr std::string_view kSpoolSuffix = ".part";

// What a routine needs of its client, copied when the routine is made.
struct Endpoint {
  std::string baseAddress;
  std::string listPath;
  std::string itemPath;
  std::string credential;

  std::string ItemAddress(std::string_view identifier) const {
    return baseAddress + itemPath + PercentEncode(identifier);
  }
};

std::shared_ptr<engine::WebRequest> MakeRequest(const Endpoint& endpoint, const std::string& address,
                                                RequestMethod method, const std::string* bodyJson) {
  auto request = engine::WebRequest::Create(address, MethodText(method));
  if (bodyJson != nullptr) {
    request->SetUploadHandler(std::make_shared<engine::UploadHandlerRaw>(
        std::vector<std::uint8_t>(bodyJson->begin(), bodyJson->end())));
  }
  request->SetDownloadHandler(std::make_shared<engine::DownloadHandlerBuffer>());
  request->SetRequestHeader(kCredentialHeaderName, std::string(kCredentialHeaderPrefix) + endpoint.credential);
  return request;
}

engine::Coroutine RequestRoutine(std::shared_ptr<engine::WebRequest> request,
                                 ContentApiClient::RequestCallback callback) {
  auto operation = std::make_shared<engine::WebRequestAsyncOperation>(request->SendWebRequest());
  co_await operation;
  if (callback) callback(request);
}

// Removes the spool file when the routine ends without having renamed it (a failure, or the routine
// was stopped and its transfer aborted).
class SpoolFile {
 public:
  explicit SpoolFile(fs::path path) : path_(std::move(path)) {}
  ~SpoolFile() { Remove(); }
  SpoolFile(const SpoolFile&) = delete;
  SpoolFile& operator=(const SpoolFile&) = delete;
  const fs::path& path() const { return path_; }
  void Remove() {
    if (path_.empty()) return;
    std::error_code ignored;
    fs::remove(path_, ignored);
  }
  void Release() { path_.clear(); }

 private:
  fs::path path_;
};

template <class Callback, class... Args>
void CallGuarded(const Callback& callback, std::string_view what, Args... args) {
  if (!callback) return;
  try {
    callback(args...);
  } catch (const std::exception& failure) {
    engine::Debug::LogWarning(std::string(what) + failure.what());
  } catch (...) {
    engine::Debug::LogWarning(std::string(what) + "unknown failure");
  }
}

void RemoveTree(const fs::path& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

// Puts staging in the place of folder. With an existing folder both are exchanged in one step, so
// at every moment either the old or the new folder is in place; the old one ends up at staging.
// Where the file system cannot exchange, the old folder is moved aside first and put back when the
// second rename fails.
std::error_code SwapIn(const fs::path& staging, const fs::path& folder, const fs::path& retired) {
  std::error_code error;
  if (!fs::exists(folder, error)) {
    fs::rename(staging, folder, error);
    return error;
  }
  if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE) == 0) {
    RemoveTree(staging);
    return {};
  }
  RemoveTree(retired);
  fs::rename(folder, retired, error);
  if (error) return error;
  fs::rename(staging, folder, error);
  if (error) {
    std::error_code ignored;
    fs::rename(retired, folder, ignored);
    return error;
  }
  RemoveTree(retired);
  return {};
}

engine::Coroutine DownloadRoutine(Endpoint endpoint, PackInfo pack, ContentApiClient::ProgressCallback progress,
                                  ContentApiClient::DoneCallback done) {
  const auto archivePath = PackArchivePath(pack);
  if (!archivePath || !PackFolderName(pack)) {
    engine::Debug::LogWarning("Pack installation failed: the pack's name or identifier does not form a folder name");
    CallGuarded(done, "Pack installation receiver failed: ", false);
    co_return;
  }
  SpoolFile spool(fs::path(*archivePath).concat(kSpoolSuffix));

  auto request = MakeRequest(endpoint, endpoint.ItemAddress(*pack.idText), RequestMethod::GET, nullptr);
  // Spooled to disk instead of memory: an archive can be far larger than the process should hold.
  request->SetDownloadHandler(std::make_shared<engine::DownloadHandlerFile>(spool.path()));
  request->SendWebRequest();
  while (!request->isDone()) {
    CallGuarded(progress, "Pack download progress receiver failed: ",
                static_cast<float>(request->downloadedBytes()));
    co_await engine::NextFrame{};
  }

  if (request->result() != engine::WebRequestResult::Success) {
    engine::Debug::LogError("Pack download failed: " + request->error());
    request.reset();  // closes the spool file before it is removed
    spool.Remove();
    CallGuarded(done, "Pack installation receiver failed: ", false);
    co_return;
  }
  request.reset();

  std::error_code error;
  fs::rename(spool.path(), *archivePath, error);
  if (error) {
    engine::Debug::LogWarning("Pack installation failed: the archive could not be written: " + error.message());
    CallGuarded(done, "Pack installation receiver failed: ", false);
    co_return;
  }
  spool.Release();
  engine::Debug::Log("Pack archive written: " + archivePath->string());

  const auto installed = InstallPackArchive(pack, *archivePath);
  if (!installed) {
    engine::Debug::LogWarning("Pack installation failed: " + installed.error);
    CallGuarded(done, "Pack installation receiver failed: ", false);
    co_return;
  }
  // The pack is installed: a receiver that fails now is logged, and the success stands.
  CallGuarded(done, "Pack installation receiver failed: ", true);
}

}  // namespace

const char* MethodText(RequestMethod method) {
  switch (method) {
    case RequestMethod::GET: return "GET";
    case RequestMethod::POST: return "POST";
    case RequestMethod::PUT: return "PUT";
    case RequestMethod::DELETE: return "DELETE";
    case RequestMethod::HEAD: return "HEAD";
  }
  return "GET";
}

std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    const bool unreserved = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                            u == '-' || u == '.' || u == '_' || u == '~';
    if (unreserved) {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[u >> 4]);
      out.push_back(kHex[u & 0x0f]);
    }
  }
  return out;
}

std::optional<fs::path> PackArchivePath(const PackInfo& pack) {
  const std::string fileName = pack.name.value_or("") + std::string(kPackArchiveSuffix);
  if (!pack.name || !engine::Path::IsPlainFileName(*pack.name) || !engine::Path::IsPlainFileName(fileName)) {
    engine::Debug::LogWarning("Pack refused: its name does not form a plain file name");
    return std::nullopt;
  }
  return fs::path(engine::Application::persistentDataPath()) / fileName;
}

PackInstallResult InstallPackArchive(const PackInfo& pack, const fs::path& archivePath) {
  const auto folderName = PackFolderName(pack);
  if (!folderName) return {false, "the pack's name or identifier does not form a folder name"};
  const fs::path data = engine::Application::persistentDataPath();
  const fs::path folder = data / *folderName;
  const fs::path staging = data / (std::string(kStagingPrefix) + *folderName);
  const fs::path retired = data / (std::string(kRetiredPrefix) + *folderName);
  const auto removeArchive = [&] {
    std::error_code ignored;
    fs::remove(archivePath, ignored);
  };

  // A staging folder left by an interrupted installation is never a pack.
  RemoveTree(staging);
  const auto extracted = engine::ZipArchive::ExtractToDirectory(archivePath, staging);
  if (!extracted) {
    RemoveTree(staging);
    removeArchive();
    return {false, extracted.error};
  }
  if (const auto error = SwapIn(staging, folder, retired)) {
    RemoveTree(staging);
    removeArchive();
    return {false, "the pack folder could not be replaced: " + error.message()};
  }
  engine::Debug::Log("Pack folder installed: " + folder.string());
  removeArchive();
  engine::Debug::Log("Pack archive deleted");
  return {true, {}};
}

void ContentApiClient::Awake() { LoadSettings(); }

void ContentApiClient::LoadSettings() {
  baseAddress = engine::Settings::GetString(kBaseAddressSetting, std::string(kDefaultBaseAddress));
  listPath = engine::Settings::GetString(kListPathSetting, std::string(kDefaultListPath));
  itemPath = engine::Settings::GetString(kItemPathSetting, std::string(kDefaultItemPath));
  const auto secret = engine::Settings::GetSecret(kCredentialSetting);
  credential = secret.value_or(std::string());
  if (!secret) {
    engine::Debug::LogWarning(std::string(kCredentialSetting) +
                              " is not set: the pack web service will refuse the requests");
  }
}

std::string ContentApiClient::ListAddress() const { return baseAddress + listPath; }

std::string ContentApiClient::ItemAddress(std::string_view identifier) const {
  return baseAddress + itemPath + PercentEncode(identifier);
}

std::shared_ptr<engine::WebRequest> ContentApiClient::BuildRequest(const std::string& address,
                                                                   RequestMethod method) const {
  return MakeRequest(Endpoint{baseAddress, listPath, itemPath, credential}, address, method, nullptr);
}

std::shared_ptr<engine::WebRequest> ContentApiClient::BuildRequestWithBody(const std::string& address,
                                                                           RequestMethod method,
                                                                           const std::string& bodyJson) const {
  return MakeRequest(Endpoint{baseAddress, listPath, itemPath, credential}, address, method, &bodyJson);
}

engine::Coroutine ContentApiClient::ApiListRoutine(RequestCallback callback) const {
  return RequestRoutine(BuildRequest(ListAddress(), RequestMethod::GET), std::move(callback));
}

engine::Coroutine ContentApiClient::ApiGetRoutine(std::string identifier, RequestCallback callback) const {
  return RequestRoutine(BuildRequest(ItemAddress(identifier), RequestMethod::GET), std::move(callback));
}

engine::Coroutine ContentApiClient::PackDownloadRoutine(PackInfo pack, ProgressCallback progress,
                                                        DoneCallback done) const {
  return DownloadRoutine(Endpoint{baseAddress, listPath, itemPath, credential}, std::move(pack),
                         std::move(progress), std::move(done));
}

}  // namespace wp
