// The pack manager's remote list and installations: refreshing the list of packs the web service
// offers, one row per pack, the download's progress and what happens when a download ends.

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>
#include <system_error>

#include "content/packs/ContentApiClient.h"
#include "engine/io/JsonUtility.h"
#include "engine/io/Log.h"
#include "engine/localization/TextKeyLabel.h"
#include "engine/net/WebRequest.h"
#include "screens/start/PackListRow.h"
#include "screens/start/PackManagerScreen.h"

namespace wp {

namespace {

void DestroyChildren(engine::GameObject* parent) {
  if (parent == nullptr) return;
  for (engine::GameObject* child : parent->children()) engine::Destroy(child);
}

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (engine::GameObject* target = object.Get()) target->SetActive(active);
}

// "42 %" for a fraction of 0.42.
std::string PercentText(float fraction) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f %%", static_cast<double>(fraction * 100.0f));
  return text;
}

// "3.4 MB" for a download whose size is not known.
std::string AmountText(float bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

}  // namespace

void PackManagerScreen::RefreshRemotePacks() {
  if (isLoading) {
    engine::Debug::LogWarning("Pack manager: the pack list cannot be refreshed while a pack is loading.");
    return;
  }
  ContentApiClient* client = apiClient.Get();
  if (client == nullptr) {
    engine::Debug::LogError("Pack manager: the content web client is not set.");
    return;
  }
  SetActive(remoteListPanel, true);
  DestroyChildren(listContent.Get());
  engine::Instantiate(loadingPrefab, listContent.Get());
  StartCoroutine(client->ApiListRoutine(
      [this](const std::shared_ptr<engine::WebRequest>& request) { OnRemotePackList(request); }));
}

const char* PackManagerScreen::ListFailureKey(const engine::WebRequest* request) {
  if (!request || request->result() == engine::WebRequestResult::ConnectionError) return "list-failed-unreachable";
  const long code = request->responseCode();
  if (code == 401 || code == 403) return "list-failed-refused";
  if (code >= 500) return "list-failed-server";
  return "list-failed-other";
}

void PackManagerScreen::ShowListProblem(const char* key) {
  DestroyChildren(listContent.Get());
  engine::GameObject* row = engine::Instantiate(loadingPrefab, listContent.Get());
  if (row == nullptr) return;
  if (auto* label = row->GetComponentInChildren<engine::TextKeyLabel>(true))
    label->SetStringReference({kTextTable, key});
}

void PackManagerScreen::OnRemotePackList(const std::shared_ptr<engine::WebRequest>& request) {
  DestroyChildren(listContent.Get());
  if (!request || request->result() != engine::WebRequestResult::Success) {
    engine::Debug::LogWarning("Pack manager: the pack list could not be fetched: " +
                              (request ? request->error() : std::string("no request")));
    ShowListProblem(ListFailureKey(request.get()));
    return;
  }
  engine::Debug::Log("Pack manager: the pack list arrived.");
  const std::string body = request->downloadHandler() ? request->downloadHandler()->text() : std::string();
  PackList remote;
  try {
    remote = ReadRemotePackList(body);
  } catch (const std::exception& failure) {
    engine::Debug::LogError(std::string("Pack manager: the pack list cannot be read: ") + failure.what());
    ShowListProblem("list-failed-invalid");
    return;
  }
  if (remote.packs.empty()) {
    ShowListProblem("list-empty");
    return;
  }
  engine::Ref<PackManagerScreen> self(this);
  for (const PackInfo& pack : remote.packs) {
    PackListRow* row = engine::Instantiate(rowPrefab, listContent.Get());
    if (row == nullptr) continue;
    row->canOpen = [self] {
      const PackManagerScreen* screen = self.Get();
      return screen != nullptr && !screen->isLoading && screen->installationsRunning == 0;
    };
    row->Setup(
        pack, installedPacks,
        [self](const PackInfo& chosen) {
          if (PackManagerScreen* screen = self.Get()) screen->InstallPack(chosen);
        },
        [self](const PackInfo& chosen) {
          if (PackManagerScreen* screen = self.Get()) screen->OpenPack(chosen);
        });
  }
}

void PackManagerScreen::InstallPack(const PackInfo& pack) {
  ContentApiClient* client = apiClient.Get();
  if (client == nullptr) {
    engine::Debug::LogError("Pack manager: the content web client is not set.");
    return;
  }
  // A second request while the pack installs is refused here, so the running installation keeps
  // its progress panel.
  if (IsPackInstalling(pack)) {
    engine::Debug::LogWarning("Pack manager: " + pack.name.value_or("") + " is being installed already.");
    return;
  }
  if (engine::TextKeyLabel* title = progressTitle.Get()) title->SetStringReference(downloadingTitle);
  SetActive(progressPanel, true);
  if (engine::Image* fill = progressFill.Get()) fill->SetFillAmount(0.0f);
  if (engine::TextBase* text = progressText.Get()) text->text = PercentText(0.0f);
  // The merge runs inside the installation, before anything installed is replaced.
  PackInstallContext context{std::nullopt, mergeWorkManager, mergeUserManager};
  // Counted before the routine starts: it may end (and report) before StartCoroutine returns.
  ++installationsRunning;
  if (const int index = FindPackIndex(installedPacks, pack); index >= 0) {
    context.installed = installedPacks.packs[static_cast<std::size_t>(index)];
  }
  StartCoroutine(client->PackDownloadRoutine(
      pack, [this, pack](float downloaded) { OnPackDownloadProgress(pack, downloaded); },
      [this, pack](const PackInstallResult& outcome) { OnPackDownloadDone(pack, outcome); }, std::move(context)));
}

void PackManagerScreen::OnPackDownloadProgress(const PackInfo& pack, float downloadedBytes) {
  const float size = static_cast<float>(pack.sizeBytes);
  if (!(size > 0.0f)) {
    // Without a size the fraction is unknown: the bar stays empty and the amount so far is shown.
    if (engine::Image* fill = progressFill.Get()) fill->SetFillAmount(0.0f);
    if (engine::TextBase* text = progressText.Get()) text->text = AmountText(downloadedBytes);
    return;
  }
  const float fraction = downloadedBytes / size;
  if (engine::Image* fill = progressFill.Get()) fill->SetFillAmount(fraction);
  if (engine::TextBase* text = progressText.Get()) text->text = PercentText(fraction);
}

const engine::LocalizedString& PackManagerScreen::FailureText(const PackInstallResult& outcome) const {
  // A full disk can also surface as a failed write of the download or of the folders.
  const bool diskFull =
      outcome.error.find(std::error_code(ENOSPC, std::generic_category()).message()) != std::string::npos;
  if (outcome.kind == PackInstallError::TooLarge || diskFull) return noSpaceText;
  if (outcome.kind == PackInstallError::BadArchive || outcome.kind == PackInstallError::BadPackDatabase)
    return damagedText;
  if (outcome.kind == PackInstallError::Stalled) return stalledText;
  return installFailedText;
}

void PackManagerScreen::OnPackDownloadDone(const PackInfo& pack, const PackInstallResult& outcome) {
  if (installationsRunning > 0) --installationsRunning;
  if (!outcome) {
    engine::Debug::LogWarning("Pack manager: the pack could not be installed: " + engine::JsonUtility::ToJson(pack) +
                              " (" + outcome.error + ")");
    ShowMessage(FailureText(outcome));
    SetActive(progressPanel, false);
    ShowRowStates(pack);
    FillInstalledPacksDropdown(-1);
    return;
  }

  // The user's data are in the new working database already: the installation merged them before
  // it replaced anything, and a failed merge failed the installation (the old record stays then).
  // The list in memory follows the folders on disk; a list that cannot be saved makes the
  // installation a failure on screen (the next start would not know the pack's new revision).
  int index = FindPackIndex(installedPacks, pack);
  const bool update = index >= 0;
  if (update) {
    installedPacks.packs[static_cast<std::size_t>(index)] = pack;
  } else {
    installedPacks.packs.push_back(pack);
    SortByIdText(installedPacks);
    index = FindPackIndex(installedPacks, pack);
  }
  if (!SaveInstalledPacks(installedPacks)) {
    engine::Debug::LogWarning("Pack manager: the list of installed packs could not be saved after installing " +
                              pack.name.value_or(""));
    ShowMessage(installFailedText);
  } else {
    ShowMessage(update ? updateDoneText : installDoneText);
  }
  SetActive(progressPanel, false);
  ShowRowStates(pack);
  FillInstalledPacksDropdown(index);
}

void PackManagerScreen::ShowRowStates(const PackInfo& ended) {
  engine::GameObject* content = listContent.Get();
  if (content == nullptr) return;
  for (engine::GameObject* child : content->children()) {
    if (child->destroyPending()) continue;
    if (auto* row = child->GetComponent<PackListRow>()) row->ShowState(installedPacks, &ended);
  }
}

}  // namespace wp
