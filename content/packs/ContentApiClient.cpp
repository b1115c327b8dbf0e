#include "content/packs/ContentApiClient.h"

#include "content/packs/PackSpool.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <optional>
#include <system_error>
#include <utility>

#include "content/packs/PackInstall.h"
#include "engine/io/Application.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/io/Settings.h"
#include "engine/net/FileDownload.h"

namespace wp {
namespace fs = std::filesystem;
namespace {

// How much more than the listed size a download may bring before it is refused.
constexpr std::uint64_t kListedSizeMarginBytes = 64 * 1024;
// How often the progress receiver hears of a running download.
constexpr auto kProgressInterval = std::chrono::milliseconds(200);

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

// What a routine needs of its client, copied when the routine is made.
struct Endpoint {
  std::string baseAddress;
  std::string listPath;
  std::string itemPath;
  std::string credential;
  std::chrono::milliseconds stallTimeout{std::chrono::seconds(kDefaultStallTimeoutSeconds)};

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

// Removes the spool folder when the routine ends and nothing is left in it (a kept part stays).
class SpoolTidy {
 public:
  explicit SpoolTidy(fs::path folder) : folder_(std::move(folder)) {}
  ~SpoolTidy() {
    std::error_code ignored;
    if (fs::is_empty(folder_, ignored)) fs::remove(folder_, ignored);
  }
  SpoolTidy(const SpoolTidy&) = delete;
  SpoolTidy& operator=(const SpoolTidy&) = delete;

 private:
  fs::path folder_;
};

void RemoveQuietly(const fs::path& file) {
  std::error_code ignored;
  fs::remove(file, ignored);
}

std::uint64_t SizeOrZero(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  return ec ? 0 : static_cast<std::uint64_t>(size);
}

std::string ReadSmallFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string text(256, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return text;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  return text;
}

// The largest file a download of pack may grow to, and whether the listed size set it (a service
// that sends more than it listed is sending something else than the pack).
struct DownloadLimit {
  std::uint64_t bytes = 0;
  bool fromListing = false;
};
DownloadLimit LimitFor(const PackInfo& pack, const fs::path& dataFolder, std::uint64_t kept) {
  const int mib = engine::Settings::GetInt(kMaxExpandedBytesSetting, kDefaultMaxExpandedMiB);
  DownloadLimit limit{static_cast<std::uint64_t>(std::max(mib, 0)) * 1024 * 1024, false};
  std::error_code ec;
  const auto space = fs::space(dataFolder, ec);
  if (!ec) {
    const std::uint64_t room = space.available > kKeepFreeBytes ? space.available - kKeepFreeBytes : 0;
    limit.bytes = std::min(limit.bytes, room + kept);
  }
  if (pack.sizeBytes > 0) {
    const std::uint64_t listed = static_cast<std::uint64_t>(pack.sizeBytes) + kListedSizeMarginBytes;
    if (listed <= limit.bytes) limit = {listed, true};
  }
  return limit;
}

engine::Coroutine DownloadRoutine(Endpoint endpoint, PackInfo pack, ContentApiClient::ProgressCallback progress,
                                  ContentApiClient::DoneCallback done, PackInstallContext context) {
  const auto fail = [&](PackInstallError kind, const std::string& error) {
    CallGuarded(done, "Pack installation receiver failed: ", PackInstallResult::Failed(kind, error));
  };
  const fs::path dataFolder = engine::Application::persistentDataPath();
  const auto paths = PackSpoolPaths(dataFolder, pack);
  if (!paths || !PackFolderName(pack)) {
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
  std::error_code error;
  fs::create_directories(SpoolFolder(dataFolder), error);
  if (error) {
    engine::Debug::LogError("Pack download failed: the download folder could not be made: " + error.message());
    fail(PackInstallError::Download, "the download folder could not be made: " + error.message());
    co_return;
  }
  const SpoolTidy tidy(SpoolFolder(dataFolder));
  RemoveQuietly(paths->archive);  // an archive a failed extraction left is never trusted
  const std::string listedSha = Lower(pack.sha256.value_or(""));
  const auto listedSize = static_cast<std::uint64_t>(std::max<std::int64_t>(pack.sizeBytes, 0));
  const auto forget = [&] {
    RemoveQuietly(paths->part);
    RemoveQuietly(paths->validator);
  };

  // A second round only when the kept part turns out not to belong to the archive now served.
  for (int round = 0;; ++round) {
    std::uint64_t kept = SizeOrZero(paths->part);
    std::string validator = kept > 0 ? ReadSmallFile(paths->validator) : std::string();
    // Without a validator and without a checksum a kept part could silently join two revisions.
    if ((listedSize > 0 && kept > listedSize) || (kept > 0 && validator.empty() && listedSha.empty())) {
      forget();
      kept = 0;
      validator.clear();
    }
    if (kept > 0) engine::Debug::Log("Pack download resumes after " + std::to_string(kept) + " bytes");
    std::string sha;
    if (listedSize == 0 || kept != listedSize) {
      const DownloadLimit limit = LimitFor(pack, dataFolder, kept);
      engine::FileDownloadOptions options;
      options.url = endpoint.ItemAddress(*pack.idText);
      options.headers = {
          {std::string(kCredentialHeaderName), std::string(kCredentialHeaderPrefix) + endpoint.credential}};
      options.file = paths->part;
      options.validatorFile = paths->validator;
      if (!validator.empty()) options.validator = validator;
      options.maxFileBytes = limit.bytes;
      options.stallTimeout = endpoint.stallTimeout;
      options.computeSha256 = !listedSha.empty();
      auto download = engine::FileDownload::Start(std::move(options));
      CallGuarded(progress, "Pack download progress receiver failed: ", static_cast<float>(kept));
      auto lastReport = std::chrono::steady_clock::now();
      while (!download->isDone()) {
        co_await engine::NextFrame{};
        const auto now = std::chrono::steady_clock::now();
        if (now - lastReport >= kProgressInterval && !download->isDone()) {
          lastReport = now;
          CallGuarded(progress, "Pack download progress receiver failed: ", static_cast<float>(download->fileBytes()));
        }
      }
      const auto result = download->result();
      const std::string text = download->error();
      const long status = download->responseCode();
      sha = download->sha256();
      download.reset();
      if (result != engine::FileDownloadResult::Success) {
        // An empty part, a refused one, one the service no longer has a range of and one that could
        // not be told from another revision's (no validator, no checksum) go; any other part stays
        // for the next installation to resume.
        const bool refused = result == engine::FileDownloadResult::TooLarge ||
                             result == engine::FileDownloadResult::WriteError || status == 416;
        const bool resumable = listedSha.size() > 0 || fs::exists(paths->validator);
        if (refused || !resumable || SizeOrZero(paths->part) == 0) forget();
        if (status == 416 && kept > 0 && round == 0) continue;
        const std::string reason = status >= 300 ? "HTTP " + std::to_string(status) : text;
        engine::Debug::LogError("Pack download failed: " + reason);
        if (result == engine::FileDownloadResult::Stalled) {
          fail(PackInstallError::Stalled, "the download stalled: " + reason);
        } else if (result == engine::FileDownloadResult::TooLarge) {
          fail(limit.fromListing ? PackInstallError::BadArchive : PackInstallError::TooLarge,
               "the download was refused: " + reason);
        } else {
          fail(PackInstallError::Download, "the download failed: " + reason);
        }
        co_return;
      }
    } else if (!listedSha.empty()) {
      sha = engine::FileSha256(paths->part);  // a part that was whole already
    }
    // The finished archive is checked before anything is extracted.
    const std::uint64_t size = SizeOrZero(paths->part);
    std::string damage;
    if (listedSize > 0 && size != listedSize) {
      damage = "the archive holds " + std::to_string(size) + " bytes, the list says " + std::to_string(listedSize);
    } else if (!listedSha.empty() && sha != listedSha) {
      damage = "the archive does not match its SHA-256";
    }
    if (!damage.empty()) {
      forget();
      if (kept > 0 && round == 0) continue;  // the kept part may have been another revision's
      engine::Debug::LogError("Pack download failed: " + damage);
      fail(PackInstallError::BadArchive, "the archive is damaged: " + damage);
      co_return;
    }
    break;
  }

  RemoveQuietly(paths->validator);
  fs::rename(paths->part, paths->archive, error);
  if (error) {
    forget();
    engine::Debug::LogWarning("Pack installation failed: the archive could not be written: " + error.message());
    fail(PackInstallError::NotReplaced, "the archive could not be written: " + error.message());
    co_return;
  }
  engine::Debug::Log("Pack archive written: " + paths->archive.string());

  const PackInstallRequest install{pack, context.installed, context.workManager.Get(), context.userManager.Get()};
  const auto installed = InstallPackArchive(install, paths->archive);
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
  if (!PackFolderName(pack)) return std::nullopt;
  const auto paths = PackSpoolPaths(engine::Application::persistentDataPath(), pack);
  if (!paths) return std::nullopt;
  return paths->archive;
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
  stallTimeoutSeconds = std::max(1, engine::Settings::GetInt(kStallTimeoutSetting, kDefaultStallTimeoutSeconds));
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
  return DownloadRoutine(
      Endpoint{baseAddress, listPath, itemPath, credential, std::chrono::seconds(stallTimeoutSeconds)}, std::move(pack),
      std::move(progress), std::move(done), std::move(context));
}

}  // namespace wp
