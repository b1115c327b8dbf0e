#include "screens/start/PackListRow.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "content/packs/ContentApiClient.h"

namespace wp {

namespace {

// The numbers of a revision text such as "2" or "1.10"; none when the text is anything else.
std::optional<std::vector<long>> RevisionNumbers(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  std::vector<long> numbers;
  std::size_t start = 0;
  while (start <= text->size()) {
    const std::size_t end = std::min(text->find('.', start), text->size());
    const std::string part = text->substr(start, end - start);
    if (part.empty() || part.size() > 9 || part.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    numbers.push_back(std::stol(part));
    start = end + 1;
  }
  return numbers;
}

// a > b, missing parts counting as 0.
bool Greater(const std::vector<long>& a, const std::vector<long>& b) {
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
  return ours && offered && Greater(*ours, *offered) ? State::InstalledNewer : State::OtherRevision;
}

engine::Color PackListRow::Tint(engine::Color color) {
  constexpr float kShare = 0.14f;  // of the colour, the rest white
  return {1.0f + (color.r - 1.0f) * kShare, 1.0f + (color.g - 1.0f) * kShare, 1.0f + (color.b - 1.0f) * kShare, 1.0f};
}

void PackListRow::Setup(const PackInfo& remotePack, const PackList& installed,
                        std::function<void(const PackInfo&)> install) {
  pack = remotePack;
  onInstall = std::move(install);
  if (engine::TextBase* label = nameLabel.Get()) label->text = pack.name.value_or("");
  if (engine::TextBase* label = revisionLabel.Get()) label->text = pack.versionText.value_or("");

  const State state = StateOf(pack, installed);
  if (state == State::Installed || state == State::InstalledNewer) {
    if (engine::Button* button = installButton.Get()) button->SetInteractable(false);
    if (engine::LocalizedLabel* label = stateLabel.Get()) label->SetStringReference(installedText);
    if (state == State::InstalledNewer) {
      const int index = FindPackIndex(installed, pack);
      if (engine::TextBase* label = revisionLabel.Get()) {
        label->text = installed.packs[static_cast<std::size_t>(index)].versionText.value_or("");
      }
    }
    return;
  }
  const bool update = state == State::OtherRevision;
  const bool installing = IsPackInstalling(pack);
  if (engine::LocalizedLabel* label = stateLabel.Get()) {
    label->SetStringReference(installing ? installingText : update ? updateText : installText);
  }
  if (update) {
    if (engine::LocalizedLabel* label = installButtonLabel.Get()) label->SetStringReference(updateButtonText);
  }
  const engine::Color colour = update ? updateColor : installColor;
  if (engine::Graphic* graphic = neutralGraphic.Get()) graphic->color = colour;
  if (engine::Graphic* graphic = stateGraphic.Get()) graphic->color = Tint(colour);
  if (engine::Button* button = installButton.Get()) {
    // A pack that is being installed (the list was refreshed meanwhile) cannot be started again.
    button->SetInteractable(!installing);
    button->onClick.AddListener(this, &PackListRow::OnInstallClicked);
  }
}

void PackListRow::OnInstallClicked() {
  // Disabled at once, so a second click of a double click starts nothing.
  if (engine::Button* button = installButton.Get()) button->SetInteractable(false);
  if (!onInstall) return;
  if (engine::LocalizedLabel* label = stateLabel.Get()) label->SetStringReference(installingText);
  onInstall(pack);
}

}  // namespace wp
