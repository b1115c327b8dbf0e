#pragma once
// ContentApiClient: the pack manager's client of the pack web service. It holds the service's
// address, the two resource paths and the credential, builds every request the same way (one
// credential header, the whole answer buffered) and offers three coroutines: the pack list, one
// item, and the download and installation of a pack archive.
//
// The client keeps no state between requests. The coroutines copy the four fields when they are
// made and never touch the client afterwards, so they run safely on another behaviour (the pack
// manager starts them on itself) and end when that behaviour goes away; a stopped download aborts
// its transfer and leaves the installed pack untouched.
//
//   auto& client = *object->AddComponent<wp::ContentApiClient>();   // fields read from the settings
//   StartCoroutine(client.ApiListRoutine([](const auto& request) { ... request->downloadHandler() ... }));
//   StartCoroutine(client.PackDownloadRoutine(pack, [](float bytes) { ... }, [](bool ok) { ... }));
//
// The credential is a setting without a built-in value; it is sent in a header and never logged.
// Main thread only; the list and item requests advance in engine::WebRequest::PollAll, once per
// frame, and a pack download on a worker thread of its own.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "content/packs/PackInfo.h"
#include "content/packs/PackInstall.h"
#include "engine/core/Coroutine.h"
#include "engine/core/GameObject.h"
#include "engine/dbkit/DbManager.h"
#include "engine/io/JsonUtility.h"
#include "engine/net/WebRequest.h"

namespace wp {

// HTTP methods by their names; a request's method text is the member's name. The application's own
// requests all use GET.
enum class RequestMethod { GET, POST, PUT, DELETE, HEAD };
const char* MethodText(RequestMethod method);

// ---- fixed texts ----

// The credential header: its value is the prefix directly followed by the credential (the prefix
// alone for an empty credential).
inline constexpr std::string_view kCredentialHeaderName = "Authorization";
inline constexpr std::string_view kCredentialHeaderPrefix = "Bearer ";

// Setting names and the defaults of the three addresses (the credential has no default).
inline constexpr const char* kBaseAddressSetting = "ContentApiClient.baseAddress";
inline constexpr const char* kListPathSetting = "ContentApiClient.listPath";
inline constexpr const char* kItemPathSetting = "ContentApiClient.itemPath";
inline constexpr const char* kCredentialSetting = "ContentApiClient.credential";
// Seconds without a byte after which a download fails (its part is kept for the next attempt).
inline constexpr const char* kStallTimeoutSetting = "ContentApiClient.stallTimeoutSeconds";
inline constexpr int kDefaultStallTimeoutSeconds = 30;
inline constexpr std::string_view kDefaultBaseAddress = "http://127.0.0.1:8080";
inline constexpr std::string_view kDefaultListPath = "/packs";
inline constexpr std::string_view kDefaultItemPath = "/packs/";

// Percent-encodes every byte of text other than the unreserved ones (letters, digits, "-._~"), so
// an identifier stays one path segment ("a/b" gives "a%2Fb").
std::string PercentEncode(std::string_view text);

// Whether an installation of pack, or of a pack with its identifier or its name, runs in this
// process (between the download's start and its done call).
bool IsPackInstalling(const PackInfo& pack);

// What an installation needs of its caller besides the pack: the installed record with the same
// identifier, and the merge's connections (see PackInstallRequest).
struct PackInstallContext {
  std::optional<PackInfo> installed;
  engine::Ref<engine::DbManager> workManager;
  engine::Ref<engine::DbManager> userManager;
};

// Where the checked archive of pack waits for its extraction, in the download spool (PackSpool.h);
// nullopt when its name or identifier would not form a folder name (logged).
std::optional<std::filesystem::path> PackArchivePath(const PackInfo& pack);

class ContentApiClient : public engine::Behaviour {
 public:
  // The settings of the component. Awake fills them from engine::Settings (names above); a scene or
  // a test may set them afterwards. Addresses are formed by plain concatenation.
  std::string baseAddress;
  std::string listPath;
  std::string itemPath;
  std::string credential;  // never logged; empty when not configured (a warning says so, once)
  int stallTimeoutSeconds = kDefaultStallTimeoutSeconds;

  using RequestCallback = std::function<void(const std::shared_ptr<engine::WebRequest>&)>;
  using ProgressCallback = std::function<void(float)>;  // bytes received so far
  using DoneCallback = std::function<void(const PackInstallResult&)>;

  void Awake() override;
  // Reads the fields from the settings again.
  void LoadSettings();

  // baseAddress + listPath.
  std::string ListAddress() const;
  // baseAddress + itemPath + the percent-encoded identifier.
  std::string ItemAddress(std::string_view identifier) const;

  // A new, unsent request: method, a buffering download handler, the credential header. No time-out.
  std::shared_ptr<engine::WebRequest> BuildRequest(const std::string& address, RequestMethod method) const;
  // The same with the record's JSON form (UTF-8) as a raw upload; no content type is set.
  template <engine::Described R>
  std::shared_ptr<engine::WebRequest> BuildRequest(const std::string& address, RequestMethod method,
                                                   const R& body) const {
    return BuildRequestWithBody(address, method, engine::JsonUtility::ToJson(body));
  }

  // GET of the list address; waits for the answer, then calls callback (when set) with the finished
  // request whatever its result. Its downloaded text is the list as a JSON array (ReadRemotePackList).
  engine::Coroutine ApiListRoutine(RequestCallback callback) const;
  // The same for the item address of identifier.
  engine::Coroutine ApiGetRoutine(std::string identifier, RequestCallback callback) const;
  // Downloads the archive of pack.idText and installs it (InstallPackArchive, with the merge of the
  // user's data). The transfer runs on a worker thread (engine::FileDownload); the routine only
  // watches it, once per frame. progress (when set) is called in the frame of the call and then
  // every 200 ms or so while the transfer runs, with the bytes the spool file holds (a resumed
  // download starts where its part ends); not after the transfer is done.
  //
  // The download goes into the spool (PackSpool.h) and is bounded: refused, its part removed, as
  // soon as the announced length or the bytes received pass the listed size plus 64 KiB
  // (BadArchive), or the expansion limit or the free space less its margin (TooLarge); failed when
  // no byte arrives for stallTimeoutSeconds (Stalled). An interrupted or failed transfer keeps its
  // part: the next installation of the same pack revision asks for the rest (Range, If-Range) and
  // starts again only when the service sends the whole archive. The finished archive must have the
  // listed size and, when the list gives one, the listed SHA-256 (else BadArchive, nothing
  // extracted). Stopping the routine cancels the transfer and keeps the part.
  //
  // done (when set) is called exactly once: a success after the installation, a failure with its
  // kind and reason after a failed transfer or check (one error line), a failed installation (one
  // warning with the reason), or at once when the same pack is being installed already
  // (IsPackInstalling). A done receiver that throws on success is logged and not called again: the
  // pack is installed.
  engine::Coroutine PackDownloadRoutine(PackInfo pack, ProgressCallback progress, DoneCallback done,
                                        PackInstallContext context = {}) const;

 private:
  std::shared_ptr<engine::WebRequest> BuildRequestWithBody(const std::string& address, RequestMethod method,
                                                           const std::string& bodyJson) const;
};

}  // namespace wp
