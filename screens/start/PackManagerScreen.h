#pragma once
// The pack manager: the start scene's screen on which the user picks an installed content pack and
// opens it, fetches the list of packs the web service offers, installs or updates one, and sees
// short localised messages.
//
// Start-up reads the installed list from the preferences (dropping packs whose folder is gone) and
// fills the drop-down; the remote list is fetched only when the refresh control is pressed.
//
// Loading hands over to the data manager: the active pack folder is set, a ready handler is
// registered and the pack's database is installed. The ready handler is a closure that holds the
// pack record by value and nothing of the screen; it stays registered on the data manager, which
// outlives the scene change, so every later full load of the data logs again and opens the pack
// scene again. There is one such handler at a time: a later load replaces the one registered
// before, so the pack scene is opened once per load whatever the number of earlier opens. isLoading is set by the first
// load that passes its checks and cleared only when that load fails: while it is set, loads and refreshes are refused
// with a warning (a new screen starts clear).
//
// The load runs on the data manager's workers (BeginInstallDatabase): the window keeps drawing,
// and the progress panel, titled as opening, follows LoadProgress each frame until the pack scene
// opens or the load fails.
//
// The installed list is the screen's installedPacks; the installation steps change and save it.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "content/packs/PackInfo.h"
#include "content/packs/PackInstall.h"
#include "engine/core/GameObject.h"
#include "engine/localization/Locale.h"
#include "engine/localization/LocalizedString.h"
#include "engine/localization/TextKeyLabel.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {
class DbManager;
class WebRequest;
}  // namespace engine

namespace wp {

class ContentApiClient;
class PackListRow;

class PackManagerScreen : public engine::Behaviour {
 public:
  // The setting that overrides messageSeconds, and its default.
  static constexpr const char* kMessageSecondsSetting = "PackManagerScreen.messageSeconds";
  static constexpr float kDefaultMessageSeconds = 3.0f;
  // The table of the screen's own texts.
  static constexpr const char* kTextTable = "PackManager";
  // Shown as the single option when no pack is installed and its localised text cannot be found.
  static constexpr const char* kNoPacksFallbackText = "No packs installed";

  // ---- scene references ----
  engine::Ref<ContentApiClient> apiClient;
  // Placed in the remote list while the list request runs.
  engine::Template<engine::GameObject> loadingPrefab;
  // One copy per remote pack.
  engine::Template<PackListRow> rowPrefab;
  // Parent of the remote rows.
  engine::Ref<engine::GameObject> listContent;
  engine::Ref<engine::GameObject> remoteListPanel;
  engine::Ref<engine::GameObject> progressPanel;
  engine::Ref<engine::TextBase> progressText;
  engine::Ref<engine::Image> progressFill;
  // The panel's title: downloadingTitle while a pack installs, openingTitle while one opens.
  engine::Ref<engine::TextKeyLabel> progressTitle;
  engine::LocalizedString downloadingTitle{kTextTable, "progress-downloading"};
  engine::LocalizedString openingTitle{kTextTable, "progress-opening"};
  engine::Ref<engine::TextDropdown> packDropdown;
  engine::Ref<engine::Button> loadButton;
  engine::LocalizedString noPacksText{kTextTable, "no-packs"};
  // The merge's connections to the work copy and to the user's working database.
  engine::Ref<engine::DbManager> mergeWorkManager;
  engine::Ref<engine::DbManager> mergeUserManager;
  engine::Ref<engine::GameObject> messagePanel;
  engine::LocalizedString installFailedText{kTextTable, "install-failed"};
  // Said instead when the reason is one the person can act on: too little disk space, or an archive
  // that arrived damaged.
  engine::LocalizedString noSpaceText{kTextTable, "install-failed-no-space"};
  engine::LocalizedString damagedText{kTextTable, "install-failed-damaged"};
  // Said when the service stopped sending the pack; the part that arrived is kept for the next try.
  engine::LocalizedString stalledText{kTextTable, "install-failed-stalled"};
  // Said when an installation or an update has succeeded.
  engine::LocalizedString installDoneText{kTextTable, "install-done"};
  engine::LocalizedString updateDoneText{kTextTable, "update-done"};
  // Said when the chosen pack's data do not load (a damaged database), so it cannot be opened.
  engine::LocalizedString openFailedText{kTextTable, "open-failed"};
  // Said when the chosen pack's folder is missing: it stays listed until it is installed again.
  engine::LocalizedString reinstallText{kTextTable, "needs-reinstall"};
  // Shows the message text in the current language.
  engine::Ref<engine::TextKeyLabel> messageEvent;

  // ---- settings and runtime state ----
  // Seconds of scaled time a message stays visible.
  float messageSeconds = MessageSecondsSetting();
  // The last message coroutine started; kept after it finished (stopping it then does nothing).
  engine::CoroutineHandle messageRoutine;
  PackList installedPacks;
  bool isLoading = false;
  // Installations started and not yet ended (their outcome not yet received).
  int installationsRunning = 0;

  static float MessageSecondsSetting();

  // ---- engine entry points ----
  void Start() override { Initialize(); }
  void Update() override {
    UpdateLoadButton();
    ShowOpenProgress();
  }
  // The merge's connections are closed whenever the screen is disabled, destroyed or the
  // application quits.
  void OnDisable() override;
  void OnDestroy() override;
  void OnApplicationQuit() override { CloseDatabases(); }

  // ---- selection and loading ----
  // Reads the installed list, fills the drop-down without requesting an index, then starts
  // listening to the drop-down (so the first fill never writes the selected-index preference).
  void Initialize();
  // Interactable exactly while at least one pack is installed and no installation runs. Every frame.
  void UpdateLoadButton();
  // The load button's click. Refused with a warning while a load or an installation runs (opening a
  // pack leaves the scene, which would end the installation unseen), without packs, or with a
  // selection outside the list; otherwise sets isLoading and installs the selected pack's database.
  // A load that fails (the pack's data do not load) clears isLoading again, removes its ready
  // handler and shows openFailedText, so the screen stays usable and says why nothing opened.
  void LoadSelectedPack();
  // The open button of an installed pack's row in the remote list: selects the pack in the
  // drop-down (stored like a user's choice) and loads it as the load button does, with the same
  // refusals; while a load or an installation runs the selection is left as it is.
  void OpenPack(const PackInfo& pack);
  // The drop-down's value listener: stores an index that lies within the installed list.
  void OnPackSelected(int index);
  // Rebuilds the drop-down from installedPacks and selects requestedIndex when it lies within the
  // list, else the stored index (out of range: a warning and 0), else leaves the selection as the
  // drop-down has it. Without packs: the localised no-packs option, which then follows the language.
  void FillInstalledPacksDropdown(int requestedIndex);
  // Starts the lookup of the no-packs text; its completion adds the one option.
  void ShowNoPacksOption();
  void OnNoPacksTextReady(const engine::LocalizedStringOperation& operation);
  // Listening only while the last fill found no packs.
  void OnSelectedLocaleChanged(const engine::Locale& locale);
  // The ready handler of a load: logs and opens the pack scene. Holds nothing of any screen.
  static void OnPackDataReady(const PackInfo& pack);
  // While this screen's load runs: the progress panel shows how far it got. Every frame.
  void ShowOpenProgress();
  // The data manager's loadFailed while this screen's load runs: the failure path of
  // LoadSelectedPack (the screen usable again, openFailedText shown).
  void OnPackLoadFailed(std::string reason);
  void SetProgress(float fraction);

  // ---- messages ----
  // Shows text on the message panel for messageSeconds of scaled time, then hides the panel.
  engine::Coroutine ShowLocalizedToast(engine::LocalizedString text);
  // Stops the running message (if any) and starts a new one, keeping its handle.
  void ShowMessage(const engine::LocalizedString& text);

  // ---- remote list and installation ----
  // The refresh control's click: refused with a warning while a load runs; otherwise shows the
  // remote panel with the loading placeholder and requests the list.
  void RefreshRemotePacks();
  // The list request's callback: one row per remote pack.
  void OnRemotePackList(const std::shared_ptr<engine::WebRequest>& request);
  // The text key (of kTextTable) that says in plain words why the pack list did not come: the
  // service unreachable, access refused, the service's own error, or another HTTP failure.
  static const char* ListFailureKey(const engine::WebRequest* request);
  // Shows one row in the remote list with that text instead of packs.
  void ShowListProblem(const char* key);
  // The rows' install callback: shows the progress panel and starts the download; refused with a
  // warning while the same pack is being installed.
  void InstallPack(const PackInfo& pack);
  // Called once per frame while the archive transfers.
  void OnPackDownloadProgress(const PackInfo& pack, float downloadedBytes);
  // Called once per installation with its outcome (its kind and reason on a failure). The list of
  // available packs stays shown, each row brought up to date with the installed list.
  void OnPackDownloadDone(const PackInfo& pack, const PackInstallResult& outcome);
  // Shows every row's state against installedPacks; ended is the installation that has just ended.
  void ShowRowStates(const PackInfo& ended);
  // The message for a failed installation: noSpaceText, damagedText, stalledText or installFailedText.
  const engine::LocalizedString& FailureText(const PackInstallResult& outcome) const;

  // Releases the merge's connections (user first, then work), then closes both managers; a manager
  // without an open connection is left as it is.
  void CloseDatabases();

 private:
  // The one pack-ready handler on the data manager (0: none yet). Process-wide, as the data manager
  // is: each start scene makes a new screen, and the handler of an earlier one is still there.
  static inline engine::ListenerId packReadyListener_ = 0;
  // The pack this screen is opening; absent when no load of this screen runs.
  std::optional<PackInfo> opening_;
  // Serial of the latest no-packs lookup; an answer to an older one, or one that arrives after
  // packs were listed, adds nothing.
  std::uint64_t noPacksSerial_ = 0;
};

}  // namespace wp
