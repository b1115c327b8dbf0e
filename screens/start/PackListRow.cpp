/*
 * Draws one pack's row from the offered pack and the installed list, and passes the user's clicks
 * to onInstall or onOpen. Setup stores the pack and wires the listeners; ShowState then works out
 * state_, showsInstalled_ and installedRevision, which the text, button and click methods read.
 * LateUpdate repeats the two things that can change without a call to the row: the description's
 * fit and whether opening is allowed.
 */
#include "screens/start/PackListRow.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/packs/ContentApiClient.h"
#include "engine/core/EventSystem.h"
#include "engine/localization/LocalizationSettings.h"
#include "engine/ui/RectTransform.h"
#include "screens/start/PackListRowText.h"

namespace wp {

namespace {

// The numbers of a revision text such as "2" or "1.10"; none when the text is anything else.
std::optional<std::vector<long>> RevisionNumbers(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  std::vector<long> numbers;
  std::size_t start = 0;
  // The <= catches a trailing dot: "1." leaves start at 2, the text's size, and the empty part
  // found there rejects the text. "1.10" gives 1 and 10, then start becomes 5 and the loop ends.
  while (start <= text->size()) {
    const std::size_t end = std::min(text->find('.', start), text->size());
    const std::string part = text->substr(start, end - start);
    // At most 9 digits keeps a part at or below 999999999, which fits even a 32-bit long, so
    // std::stol cannot go out of range.
    if (part.empty() || part.size() > 9 || part.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    numbers.push_back(std::stol(part));
    start = end + 1;
  }
  return numbers;
}

// a > b, missing parts counting as 0.
bool Greater(const std::vector<long>& a, const std::vector<long>& b) {
  // Compares by number, not as text: {1, 10} beats {1, 9}, since 10 > 9 at the second place. {1}
  // against {1, 0} finds no difference and gives false.
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const long x = i < a.size() ? a[i] : 0;
    const long y = i < b.size() ? b[i] : 0;
    if (x != y) return x > y;
  }
  return false;
}

}  // namespace

PackListRow::State PackListRow::StateOf(const PackInfo& remote, const PackList& installed) {
  const int index = FindPackIndex(installed, remote);
  if (index < 0) return State::NotInstalled;
  const auto& mine = installed.packs[static_cast<std::size_t>(index)].versionText;
  if (mine == remote.versionText) return State::Installed;
  const auto ours = RevisionNumbers(mine);
  const auto offered = RevisionNumbers(remote.versionText);
  // "1.10" installed against "1.9" offered gives InstalledNewer; "1.0" against "1" differs as text
  // but is not greater, so it gives OtherRevision.
  return ours && offered && Greater(*ours, *offered) ? State::InstalledNewer : State::OtherRevision;
}

engine::Color PackListRow::Tint(engine::Color color) {
  constexpr float kShare = 0.14f;  // of the colour, the rest white
  // Each channel keeps 14 % of its distance from 1: 0 becomes 0.86, 0.5 becomes 0.93 and 1 stays
  // 1. The result is opaque whatever the input's alpha.
  return {1.0f + (color.r - 1.0f) * kShare, 1.0f + (color.g - 1.0f) * kShare, 1.0f + (color.b - 1.0f) * kShare, 1.0f};
}

void PackListRow::Setup(const PackInfo& remotePack, const PackList& installed,
                        std::function<void(const PackInfo&)> install, std::function<void(const PackInfo&)> open) {
  pack = remotePack;
  onInstall = std::move(install);
  onOpen = std::move(open);
  if (engine::TextBase* label = nameLabel.Get()) label->text = pack.name.value_or("");
  // Done once per row: a second pass would add the listeners again and would take colours
  // ShowState has already painted for the template's.
  if (!wired_) {
    wired_ = true;
    if (engine::Graphic* graphic = stateGraphic.Get()) installedStateColor_ = graphic->color;
    if (engine::Graphic* graphic = neutralGraphic.Get()) installedTextColor_ = graphic->color;
    if (engine::Button* button = installButton.Get()) button->onClick.AddListener(this, &PackListRow::OnInstallClicked);
    if (engine::Button* button = openButton.Get()) button->onClick.AddListener(this, &PackListRow::OnOpenClicked);
    engine::LocalizationSettings::selectedLocaleChanged().AddListener(
        this, [this](const engine::Locale&) { ShowLanguageTexts(); });
  }
  // Texts from the web service are shown as written, never read as markup.
  for (engine::TextBase* label : {descriptionLabel.Get(), detailsLabel.Get()}) {
    if (label != nullptr) label->richText = false;
  }
  // No real width equals -1, so a new description is fitted even when the label's size is
  // unchanged. If the label has no width yet, LateUpdate does the fitting later.
  fittedWidth_ = -1.0f;
  FitDescription();
  ShowState(installed);
}

void PackListRow::ShowState(const PackList& installed, const PackInfo* ended) {
  const int index = FindPackIndex(installed, pack);
  installedRevision.reset();
  if (index >= 0) installedRevision = installed.packs[static_cast<std::size_t>(index)].versionText.value_or("");
  state_ = StateOf(pack, installed);
  // An installed pack whose folder has gone cannot be opened: its row offers it like a pack that
  // is not installed, and the reinstall keeps the user's words.
  if ((state_ == State::Installed || state_ == State::InstalledNewer) &&
      !IsPackFolderPresent(installed.packs[static_cast<std::size_t>(index)])) {
    // The index was usable above because StateOf gives the two installed states only when the same
    // lookup found the pack. installedRevision stays set, but ShowRevision shows the offered
    // revision in this state.
    state_ = State::NotInstalled;
  }
  showsInstalled_ = state_ == State::Installed || state_ == State::InstalledNewer;
  engine::Button* open = openButton.Get();
  if (open != nullptr) open->gameObject()->SetActive(showsInstalled_ && onOpen != nullptr);
  // No dead button beside an installed pack: the open button takes its place (and the keyboard
  // focus, when the install button had it).
  if (engine::Button* button = installButton.Get()) {
    // Asked before the button is hidden, as hiding it may take the selection away.
    const bool focused = engine::EventSystem::current().currentSelectedGameObject() == button->gameObject();
    button->gameObject()->SetActive(!showsInstalled_);
    if (focused && showsInstalled_ && open != nullptr && open->gameObject()->activeSelf()) open->Select();
  }

  if (showsInstalled_) {
    ShowOpenButtonState();
    if (engine::Button* button = installButton.Get()) button->SetInteractable(false);
    if (engine::TextKeyLabel* label = stateLabel.Get()) label->SetStringReference(installedText);
    if (engine::TextKeyLabel* label = installButtonLabel.Get()) label->SetStringReference(installButtonText);
    if (engine::Graphic* graphic = stateGraphic.Get(); graphic && installedStateColor_)
      graphic->color = *installedStateColor_;
    if (engine::Graphic* graphic = neutralGraphic.Get(); graphic && installedTextColor_)
      graphic->color = *installedTextColor_;
    ShowLanguageTexts();
    return;
  }
  const bool update = state_ == State::OtherRevision;
  const bool endedNow = ended != nullptr && (HasSameIdText(*ended, pack) || ended->name == pack.name);
  const bool installing = IsPackInstalling(pack) && !endedNow;
  if (engine::TextKeyLabel* label = stateLabel.Get()) {
    // Installing outranks update: an update in progress reads as installing, while its button
    // keeps the update label and is greyed.
    label->SetStringReference(installing ? installingText : update ? updateText : installText);
  }
  if (engine::TextKeyLabel* label = installButtonLabel.Get())
    label->SetStringReference(update ? updateButtonText : installButtonText);
  const engine::Color colour = update ? updateColor : installColor;
  if (engine::Graphic* graphic = neutralGraphic.Get()) graphic->color = colour;
  if (engine::Graphic* graphic = stateGraphic.Get()) graphic->color = Tint(colour);
  // A pack that is being installed (the list was refreshed meanwhile) cannot be started again.
  if (engine::Button* button = installButton.Get()) button->SetInteractable(!installing);
  ShowLanguageTexts();
}

void PackListRow::ShowLanguageTexts() {
  // Comes before the label check, so the revision follows the language even in a row without a
  // details label.
  ShowRevision();
  engine::TextBase* label = detailsLabel.Get();
  if (label == nullptr) return;
  const auto locale = engine::LocalizationSettings::selectedLocale();
  const std::string language = locale ? locale->code : std::string();
  std::string details = LanguageNames(pack.languages, language);
  const std::string size = DownloadSizeText(pack.sizeBytes, language);
  if (!details.empty() && !size.empty()) details += " \xC2\xB7 ";
  label->text = details + size;
}

void PackListRow::ShowRevision() {
  engine::TextBase* label = revisionLabel.Get();
  if (label == nullptr) return;
  const std::string offered = pack.versionText.value_or("");
  if (state_ == State::InstalledNewer && installedRevision) {
    label->text = *installedRevision;
    return;
  }
  if (state_ != State::OtherRevision || !installedRevision) {
    label->text = offered;
    return;
  }
  std::string text = revisionInstalledText.GetLocalizedString().value_or("{0} ({1})");
  for (const auto& [mark, value] : {std::pair{"{0}", offered}, std::pair{"{1}", *installedRevision}}) {
    // The 3 is the length of a mark. A translation without the mark leaves that revision out. "{0}
    // (installed: {1})" with 1.10 offered and 1.9 installed becomes "1.10 (installed: 1.9)".
    if (const std::size_t at = text.find(mark); at != std::string::npos) text.replace(at, 3, value);
  }
  label->text = std::move(text);
}

void PackListRow::LateUpdate() {
  FitDescription();
  ShowOpenButtonState();
}

void PackListRow::ShowOpenButtonState() {
  engine::Button* button = openButton.Get();
  if (button == nullptr || !showsInstalled_) return;
  const bool allowed = !canOpen || canOpen();
  if (button->interactable() != allowed) button->SetInteractable(allowed);
}

void PackListRow::FitDescription() {
  engine::TextBase* label = descriptionLabel.Get();
  if (label == nullptr) return;
  auto* rect = label->gameObject()->GetComponent<engine::RectTransform>();
  const float width = rect ? rect->rect().width : 0.0f;
  const float height = rect ? rect->rect().height : 0.0f;
  // A width of 0 is not recorded, so the next LateUpdate tries again; a width already fitted ends
  // here, which keeps the call in each frame cheap. A change of height alone does not refit.
  if (width <= 0.0f || width == fittedWidth_) return;
  fittedWidth_ = width;
  const std::string full = pack.description.value_or("");
  // The test writes each candidate into the label to measure it, so the result has to be assigned
  // at the end: the last candidate tried need not be the one chosen. The 0.5 is a tolerance: at
  // height 40, a text of 40.4 fits and one of 40.6 does not.
  label->text = ShortenToFit(full, [&](const std::string& candidate) {
    label->text = candidate;
    return label->preferredHeight(width) <= height + 0.5f && (label->wrap || label->preferredWidth() <= width + 0.5f);
  });
}

void PackListRow::OnOpenClicked() {
  // canOpen is asked again because the greying is refreshed once a frame and may lag behind.
  if (!showsInstalled_ || !onOpen || (canOpen && !canOpen())) return;
  onOpen(pack);
}

void PackListRow::OnInstallClicked() {
  if (state_ == State::Installed || state_ == State::InstalledNewer) return;
  // Disabled at once, so a second click of a double click starts nothing.
  if (engine::Button* button = installButton.Get()) button->SetInteractable(false);
  if (!onInstall) return;
  if (engine::TextKeyLabel* label = stateLabel.Get()) label->SetStringReference(installingText);
  // Called last, so that a ShowState made from inside the callback is not overwritten by the
  // installing text.
  onInstall(pack);
}

}  // namespace wp
