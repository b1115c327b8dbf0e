#include "content/packs/ContentApiClient.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <system_error>
#include <utility>

#include "content/packs/PackInstall.h"
#include "content/packs/PackInstallWorker.h"
#include "engine/io/Application.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/io/Settings.h"

namespace wp {
namespace fs = std::filesystem;
namespace {

// The body is spooled into a file of its own next to the archive path (this suffix after a part
// unique to the download) and renamed to the archive path once complete.
constexpr std::string_view kSpoolSuffix = ".part";

// The packs being installed in this process, by identifier and by name (the archive path and the
// pack folder come from them): a second installation of one of them is refused.
std::vector<PackInfo>& Installing() {
  static std::vector<PackInfo> packs;
  return packs;
}

bool Conflicts(const PackInfo& a, const PackInfo& b) { return HasSameIdText(a, b) || a.name == b.name; }

// Registers a pack as being installed for the lifetime of the routine that installs it.
class InstallingMark {
 public:
  explicit InstallingMark(const PackInfo& pack) : pack_(pack) { Installing().push_back(pack); }
  ~InstallingMark() {
    auto& packs = Installing();
    const auto it = std::find_if(packs.begin(), packs.end(),
                                 [&](const PackInfo& p) { return HasSameIdText(p, pack_) && p.name == pack_.name; });
    if (it != packs.end()) packs.erase(it);
  }
  InstallingMark(const InstallingMark&) = delete;
  InstallingMark& operator=(const InstallingMark&) = delete;

 private:
  PackInfo pack_;
};

std::string UniqueSpoolPart() {
  static unsigned counter = 0;
  // Appended piece by piece: the chained operator+ form trips a false -Wrestrict in optimised builds.
  std::string part = ".";
  part += std::to_string(::getpid());
  part += "-";
  part += std::to_string(++counter);
  return part;
}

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
    request->SetUploadHandler(
        std::make_shared<engine::UploadHandlerRaw>(std::vector<std::uint8_t>(bodyJson->begin(), bodyJson->end())));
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

engine::Coroutine DownloadRoutine(Endpoint endpoint, PackInfo pack, ContentApiClient::ProgressCallback progress,
                                  ContentApiClient::DoneCallback done, PackInstallContext context) {
  const auto fail = [&](PackInstallError kind, const std::string& error) {
    CallGuarded(done, "Pack installation receiver failed: ", PackInstallResult::Failed(kind, error));
  };
  const auto archivePath = PackArchivePath(pack);
  if (!archivePath || !PackFolderName(pack)) {
    engine::Debug::LogWarning("Pack installation failed: the pack's name or identifier does not form a folder name");
    fail(PackInstallError::Refused, "the pack's name or identifier does not form a folder name");
    co_return;
  }
  if (IsPackInstalling(pack)) {
    engine::Debug::LogWarning("Pack installation refused: " + pack.name.value_or("") + " is being installed already");
    fail(PackInstallError::Busy, "the pack is being installed already");
    co_return;
  }
  const InstallingMark mark(pack);
  SpoolFile spool(fs::path(*archivePath).concat(UniqueSpoolPart()).concat(kSpoolSuffix));

  auto request = MakeRequest(endpoint, endpoint.ItemAddress(*pack.idText), RequestMethod::GET, nullptr);
  // Spooled to disk instead of memory: an archive can be far larger than the process should hold.
  request->SetDownloadHandler(std::make_shared<engine::DownloadHandlerFile>(spool.path()));
  request->SendWebRequest();
  while (!request->isDone()) {
    CallGuarded(progress, "Pack download progress receiver failed: ", static_cast<float>(request->downloadedBytes()));
    co_await engine::NextFrame{};
  }

  if (request->result() != engine::WebRequestResult::Success) {
    const std::string error = request->error();
    engine::Debug::LogError("Pack download failed: " + error);
    request.reset();  // closes the spool file before it is removed
    spool.Remove();
    fail(PackInstallError::Download, "the download failed: " + error);
    co_return;
  }
  request.reset();

  std::error_code error;
  fs::rename(spool.path(), *archivePath, error);
  if (error) {
    engine::Debug::LogWarning("Pack installation failed: the archive could not be written: " + error.message());
    fail(PackInstallError::NotReplaced, "the archive could not be written: " + error.message());
    co_return;
  }
  spool.Release();
  engine::Debug::Log("Pack archive written: " + archivePath->string());

  // Extraction, checks and merge run on a worker; the frame loop shows their progress and commits.
  const auto installation = PackInstallWorker::Start(PackInstallRequest{pack, context.installed}, *archivePath);
  while (!installation->Advance()) {
    if (const auto shown = installation->TakeProgress(pack.sizeBytes))
      CallGuarded(progress, "Pack installation progress receiver failed: ", *shown);
    co_await engine::NextFrame{};
  }
  const auto installed = installation->TakeResult();
  if (!installed) {
    engine::Debug::LogWarning("Pack installation failed: " + installed.error);
    CallGuarded(done, "Pack installation receiver failed: ", installed);
    co_return;
  }
  // The pack is installed: a receiver that fails now is logged, and the success stands.
  CallGuarded(done, "Pack installation receiver failed: ", installed);
}

}  // namespace

const char* MethodText(RequestMethod method) {
  switch (method) {
    case RequestMethod::GET:
      return "GET";
    case RequestMethod::POST:
      return "POST";
    case RequestMethod::PUT:
      return "PUT";
    case RequestMethod::DELETE:
      return "DELETE";
    case RequestMethod::HEAD:
      return "HEAD";
  }
  return "GET";
}

std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    const bool unreserved = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' ||
                            u == '.' || u == '_' || u == '~';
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
  // The application's own folder: the start-up clean-up knows every name in it as its own.
  const fs::path spool = SpoolFolder(engine::Application::persistentDataPath());
  std::error_code ignored;
  fs::create_directories(spool, ignored);
  return spool / fileName;
}

bool IsPackInstalling(const PackInfo& pack) {
  const auto& packs = Installing();
  return std::any_of(packs.begin(), packs.end(), [&](const PackInfo& p) { return Conflicts(p, pack); });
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

engine::Coroutine ContentApiClient::PackDownloadRoutine(PackInfo pack, ProgressCallback progress, DoneCallback done,
                                                        PackInstallContext context) const {
  return DownloadRoutine(Endpoint{baseAddress, listPath, itemPath, credential}, std::move(pack), std::move(progress),
                         std::move(done), std::move(context));
}

}  // namespace wp
