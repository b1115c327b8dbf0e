/*
 * Fills the drop-down with the installed packs, remembers the choice and opens the chosen pack.
 * Opening runs through DataManager: LoadSelectedPack checks the choice, registers a ready and a
 * failure handler and starts the database load; then either the pack scene is loaded or the screen
 * returns to its earlier state. The flag isLoading and the count installationsRunning keep a load
 * from starting during another load or an installation. Short messages and the closing of the
 * merge's database connections are handled here too.
 */
#include "screens/start/PackManagerScreen.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "content/data/DataManager.h"
#include "content/data/PackPaths.h"
#include "content/media/MediaFiles.h"
#include "content/root/SceneNames.h"
#include "engine/core/SceneManager.h"
#include "engine/dbkit/DbManager.h"
#include "engine/io/Application.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/Settings.h"
#include "engine/localization/LocalizationSettings.h"
#include "engine/render/FontSet.h"

namespace wp {

namespace {

constexpr std::string_view kPackReadyLogSuffix = " is loaded; opening its scene.";

}  // namespace

float PackManagerScreen::MessageSecondsSetting() {
  return engine::Settings::GetFloat(kMessageSecondsSetting, kDefaultMessageSeconds);
}

// ---- start-up and the drop-down ----

void PackManagerScreen::Initialize() {
  // No pack is open here: fonts are ranked by each script's own language again.
  engine::render::FontSet::Get().SetPreferredLanguage("");
  // Clears what OnPackDataReady set for the pack opened last, together with the font preference
  // above.
  if (DataManager* data = DataManager::Instance()) data->packLanguage.clear();
  installedPacks = LoadInstalledPacks();
  FillInstalledPacksDropdown(-1);
  if (packDropdown) {
    // Added after the first fill, so the selection made during that fill does not reach
    // OnPackSelected through this listener.
    packDropdown->onValueChanged.AddListener(this, &PackManagerScreen::OnPackSelected);
  } else {
    engine::Debug::LogError("Pack manager: the pack drop-down is not set.");
  }
}

// Rebuilds the options from installedPacks. A requestedIndex inside the list wins; otherwise, as
// with -1, the stored choice is used. Option i must stay pack i, because LoadSelectedPack uses the
// drop-down's value as an index into installedPacks. That is why a pack without a usable folder
// name or picture still gets its option.
void PackManagerScreen::FillInstalledPacksDropdown(int requestedIndex) {
  engine::TextDropdown* dropdown = packDropdown.Get();
  if (dropdown == nullptr) {
    engine::Debug::LogError("Pack manager: the pack drop-down is not set.");
    return;
  }
  dropdown->ClearOptions();
  // A newer fill supersedes any no-packs lookup still under way.
  ++noPacksSerial_;

  std::vector<engine::OptionData> options;
  options.reserve(installedPacks.packs.size());
  for (const PackInfo& pack : installedPacks.packs) {
    std::shared_ptr<engine::Sprite> picture;
    if (const auto folder = PackFolderName(pack)) {
      picture = MediaFiles::LoadSprite(
          engine::Path::Combine(engine::Application::persistentDataPath(), *folder, kPackListPictureFileName));
    }
    engine::OptionData option;
    option.text = pack.name.value_or("");
    option.image = picture;
    // Without a picture the image is tinted fully transparent, so no blank white box appears
    // beside the name.
    option.color = picture ? engine::Color::white() : engine::Color::clear();
    options.push_back(std::move(option));
  }

  auto& localeChanged = engine::LocalizationSettings::selectedLocaleChanged();
  // Removed on each fill and added again only for an empty list, so the listener is registered at
  // most once and is gone as soon as packs are listed. Pack names do not depend on the locale;
  // only the no-packs text has to be looked up again.
  localeChanged.RemoveListener(this, &PackManagerScreen::OnSelectedLocaleChanged);
  if (options.empty()) {
    localeChanged.AddListener(this, &PackManagerScreen::OnSelectedLocaleChanged);
    ShowNoPacksOption();
    return;
  }

  dropdown->AddOptions(options);
  const int count = dropdown->optionCount();
  if (requestedIndex >= 0 && requestedIndex < count) {
    dropdown->SetValue(requestedIndex);
  } else if (engine::PlayerPrefs::HasKey(std::string(kSelectedPackIndexKey))) {
    int stored = engine::PlayerPrefs::GetInt(std::string(kSelectedPackIndexKey));
    // The list may have shrunk since the index was stored: with 2 packs, a stored 2 is already out
    // of range and becomes 0.
    if (stored < 0 || stored >= count) {
      engine::Debug::LogWarning("Pack manager: the stored pack index " + std::to_string(stored) +
                                " is outside the installed list; the first pack is selected.");
      stored = 0;
    }
    dropdown->SetValue(stored);
  }
  dropdown->RefreshShownValue();
}

void PackManagerScreen::OnPackSelected(int index) {
  // Also turns away the no-packs entry: its index 0 is not below a list size of 0, so it never
  // replaces the stored choice.
  if (index < 0 || index >= static_cast<int>(installedPacks.packs.size())) return;
  engine::PlayerPrefs::SetInt(std::string(kSelectedPackIndexKey), index);
  // A failure to write is logged by the preferences; the choice stays in memory.
  (void)engine::PlayerPrefs::Save();
}

void PackManagerScreen::ShowNoPacksOption() {
  // Each lookup takes a new number, and its completion counts only while that number is current.
  // If the locale changes twice quickly, the first text may arrive last; its serial is then
  // outdated and it is dropped, so the drop-down does not get two no-packs entries.
  const std::uint64_t serial = ++noPacksSerial_;
  const auto operation = noPacksText.GetLocalizedStringAsync();
  engine::Ref<PackManagerScreen> self(this);
  const auto complete = [self, serial](const engine::LocalizedStringOperation& op) {
    PackManagerScreen* screen = self.Get();
    if (screen == nullptr || serial != screen->noPacksSerial_) return;
    screen->OnNoPacksTextReady(op);
  };
  // A finished operation is handled directly, so the entry does not depend on the completed event
  // firing for a listener added afterwards.
  if (operation->isDone()) {
    complete(*operation);
  } else {
    operation->completed.AddListener(this, complete);
  }
}

void PackManagerScreen::OnNoPacksTextReady(const engine::LocalizedStringOperation& operation) {
  if (!installedPacks.packs.empty()) return;  // packs arrived while the text was looked up
  engine::TextDropdown* dropdown = packDropdown.Get();
  if (dropdown == nullptr) return;
  engine::OptionData option;
  if (operation.status() == engine::AsyncOperationStatus::Succeeded) {
    option.text = operation.result();
  } else {
    engine::Debug::LogWarning("Pack manager: the no-packs text could not be looked up; showing the fallback.");
    option.text = kNoPacksFallbackText;
  }
  option.color = engine::Color::white();
  dropdown->AddOptions({option});
  dropdown->RefreshShownValue();
}

void PackManagerScreen::OnSelectedLocaleChanged(const engine::Locale&) {
  if (!installedPacks.packs.empty()) return;
  // The lookup's completion only appends an option, so the entry in the old language has to go
  // first.
  if (engine::TextDropdown* dropdown = packDropdown.Get()) dropdown->ClearOptions();
  ShowNoPacksOption();
}

// ---- loading ----

void PackManagerScreen::UpdateLoadButton() {
  if (engine::Button* button = loadButton.Get()) {
    // LoadSelectedPack checks both conditions again, since OpenPack reaches it without this
    // button.
    button->SetInteractable(!installedPacks.packs.empty() && installationsRunning == 0);
  }
}

// Opens a pack by way of the drop-down: LoadSelectedPack reads its index from there, so the value
// is set first. While a load or an installation runs, the selection is left alone and
// LoadSelectedPack only logs why it refuses.
void PackManagerScreen::OpenPack(const PackInfo& pack) {
  const int index = FindPackIndex(installedPacks, pack);
  if (index < 0) {
    engine::Debug::LogWarning("Pack manager: " + pack.name.value_or("") + " is not installed, so it cannot be opened.");
    return;
  }
  engine::TextDropdown* dropdown = packDropdown.Get();
  if (dropdown != nullptr && !isLoading && installationsRunning == 0) dropdown->SetValue(index);
  LoadSelectedPack();
}

void PackManagerScreen::LoadSelectedPack() {
  if (isLoading) {
    engine::Debug::LogWarning("Pack manager: a pack is already being loaded.");
    return;
  }
  if (installationsRunning > 0) {
    engine::Debug::LogWarning("Pack manager: a pack is being installed; packs open once it has ended.");
    return;
  }
  if (installedPacks.packs.empty()) {
    engine::Debug::LogWarning("Pack manager: no pack is installed, so there is nothing to load.");
    return;
  }
  // A missing drop-down gives -1, which the range check below rejects.
  const int index = packDropdown ? packDropdown->value() : -1;
  if (index < 0 || index >= static_cast<int>(installedPacks.packs.size())) {
    engine::Debug::LogWarning("Pack manager: the selected pack index " + std::to_string(index) + " is not valid.");
    return;
  }
  // A copy, because the ready handler keeps the pack beyond this call.
  const PackInfo pack = installedPacks.packs[static_cast<std::size_t>(index)];
  // A name that would not form one plain folder name is refused (and logged) before anything is
  // set, so no path is ever formed from it.
  const auto folder = PackFolderName(pack);
  if (!folder) return;
  // A listed pack whose folder has gone stays listed: it is installed again from the remote list.
  if (!IsPackFolderPresent(pack)) {
    engine::Debug::LogWarning("Pack manager: the folder of " + pack.name.value_or("") +
                              " is missing; it needs a reinstall");
    ShowMessage(reinstallText);
    return;
  }
  PackPaths* paths = PackPaths::Instance();
  DataManager* data = DataManager::Instance();
  if (paths == nullptr || data == nullptr) {
    engine::Debug::LogError("Pack manager: the data services are missing; the pack cannot be loaded.");
    return;
  }

  // Set only after the last check that can return, so a refused load leaves the screen usable.
  // From here on, a failure must go through OnPackLoadFailed, which clears the flag again.
  isLoading = true;
  paths->activePackFolder = *folder;
  // The handler of an earlier load (of any screen) gives way to this one; an id that the data
  // manager does not hold (a new one, or removed after a failed load) removes nothing.
  data->RemoveReadyListener(packReadyListener_);
  // The handler captures the pack and not the screen, so it does not depend on this object still
  // existing when the data are ready.
  packReadyListener_ = data->AddReadyListener(nullptr, [pack] { OnPackDataReady(pack); });
  // Removing first keeps a single registration when a load is tried again.
  data->loadFailed.RemoveListener(this, &PackManagerScreen::OnPackLoadFailed);
  data->loadFailed.AddListener(this, &PackManagerScreen::OnPackLoadFailed);
  // Must be set before the load begins, because OnPackLoadFailed ignores a failure while opening_
  // is empty.
  opening_ = pack;
  if (engine::TextKeyLabel* title = progressTitle.Get()) title->SetStringReference(openingTitle);
  SetProgress(0.0f);
  if (engine::GameObject* panel = progressPanel.Get()) panel->SetActive(true);
  // For a folder named "abc" the database file is "abc" plus the suffix, inside the database
  // folder of "abc".
  if (!data->BeginInstallDatabase(engine::Path::Combine(engine::Application::persistentDataPath(),
                                                        paths->activePackFolder, PackPaths::DatabaseFolderName(),
                                                        paths->activePackFolder + PackPaths::PackDatabaseSuffix()))) {
    OnPackLoadFailed("the load did not start");
  }
}

void PackManagerScreen::SetProgress(float fraction) {
  if (engine::Image* fill = progressFill.Get()) fill->SetFillAmount(fraction);
  if (engine::TextBase* text = progressText.Get()) {
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.0f %%", static_cast<double>(fraction * 100.0f));
    text->text = percent;
  }
}

void PackManagerScreen::ShowOpenProgress() {
  const DataManager* data = DataManager::Instance();
  // Installations write to the same bar, so progress is taken over only for a load that this
  // screen has started.
  if (!opening_ || data == nullptr || !data->IsLoading()) return;
  SetProgress(data->LoadProgress());
}

// Reached through the loadFailed event and directly from LoadSelectedPack. The first call empties
// opening_, so a second report of the same failure changes nothing and shows no second message.
void PackManagerScreen::OnPackLoadFailed(std::string reason) {
  DataManager* data = DataManager::Instance();
  if (data != nullptr) data->loadFailed.RemoveListener(this, &PackManagerScreen::OnPackLoadFailed);
  if (!opening_) return;
  // Copied before the reset below, as the name is still needed for the log.
  const PackInfo pack = *opening_;
  opening_.reset();
  engine::Debug::LogError("Pack manager: the pack's data could not be loaded: " + reason);
  // A pack whose data do not load (a damaged database) leaves the screen as it was: the list can
  // be refreshed, another pack opened, this one tried again.
  if (data != nullptr) data->RemoveReadyListener(packReadyListener_);
  packReadyListener_ = 0;
  isLoading = false;
  if (engine::GameObject* panel = progressPanel.Get()) panel->SetActive(false);
  engine::Debug::LogWarning("Pack manager: " + pack.name.value_or("") + " could not be opened.");
  ShowMessage(openFailedText);
}

// Font preference and packLanguage are set before the scene is requested, so the pack scene finds
// them in place. A pack without languages gives an empty string, the same value Initialize uses
// for no preference.
void PackManagerScreen::OnPackDataReady(const PackInfo& pack) {
  engine::Debug::Log(std::string(kPackReadyLogPrefix) + pack.name.value_or("") + std::string(kPackReadyLogSuffix));
  // The pack's own language picks the fonts of the scripts it shares with others (Han).
  const std::string language = pack.languages.empty() ? std::string() : pack.languages.front();
  engine::render::FontSet::Get().SetPreferredLanguage(language);
  if (DataManager* data = DataManager::Instance()) data->packLanguage = language;
  engine::SceneManager::LoadScene(kPackSceneName);
}

// ---- messages ----

engine::Coroutine PackManagerScreen::ShowLocalizedToast(engine::LocalizedString text) {
  if (engine::TextKeyLabel* label = messageEvent.Get()) label->SetStringReference(text);
  if (engine::GameObject* panel = messagePanel.Get()) panel->SetActive(true);
  // The text is a by-value parameter because the routine lives on across this wait, after
  // ShowMessage and its reference have ended.
  co_await engine::WaitForSeconds(messageSeconds);
  if (engine::GameObject* panel = messagePanel.Get()) panel->SetActive(false);
}

void PackManagerScreen::ShowMessage(const engine::LocalizedString& text) {
  // Stops the earlier message's timer, which would otherwise hide the new one too soon: with 5
  // seconds per message, a second one shown after 3 seconds would vanish after 2.
  if (messageRoutine) StopCoroutine(messageRoutine);
  messageRoutine = StartCoroutine(ShowLocalizedToast(text));
}

// ---- the merge's connections ----

void PackManagerScreen::OnDisable() { CloseDatabases(); }

void PackManagerScreen::OnDestroy() {
  // These events can outlive the screen and would otherwise call into a destroyed object. The
  // ready listener may stay, as it holds no pointer to the screen.
  if (DataManager* data = DataManager::Instance())
    data->loadFailed.RemoveListener(this, &PackManagerScreen::OnPackLoadFailed);
  engine::LocalizationSettings::selectedLocaleChanged().RemoveListener(this,
                                                                       &PackManagerScreen::OnSelectedLocaleChanged);
  CloseDatabases();
}

// Runs on disabling and again on destruction; the IsOpen checks make the second run harmless. Both
// managers are released before either is closed, and IsOpen is asked again so that one already
// closed by then is skipped.
void PackManagerScreen::CloseDatabases() {
  engine::DbManager* user = mergeUserManager.Get();
  engine::DbManager* work = mergeWorkManager.Get();
  if (user != nullptr && user->IsOpen()) user->Release();
  if (work != nullptr && work->IsOpen()) work->Release();
  if (user != nullptr && user->IsOpen()) user->Close();
  if (work != nullptr && work->IsOpen()) work->Close();
}

}  // namespace wp
