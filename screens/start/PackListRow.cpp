#include "screens/start/PackListRow.h"

namespace wp {

PackListRow::State PackListRow::StateOf(const PackInfo& remote, const PackList& installed) {
  const int index = FindPackIndex(installed, remote);
  if (index < 0) return State::NotInstalled;
  return installed.packs[static_cast<std::size_t>(index)].versionText == remote.versionText ? State::Installed
                                                                                            : State::OtherRevision;
}

void PackListRow::Setup(const PackInfo& remotePack, const PackList& installed,
                        std::function<void(const PackInfo&)> install) {
  pack = remotePack;
  onInstall = std::move(install);
  if (engine::TextBase* label = nameLabel.Get()) label->text = pack.name.value_or("");
  if (engine::TextBase* label = revisionLabel.Get()) label->text = pack.versionText.value_or("");

  const State state = StateOf(pack, installed);
  if (state == State::Installed) {
    if (engine::Button* button = installButton.Get()) button->SetInteractable(false);
    if (engine::LocalizedLabel* label = stateLabel.Get()) label->SetStringReference(installedText);
    return;
  }
  const bool update = state == State::OtherRevision;
  if (engine::LocalizedLabel* label = stateLabel.Get()) label->SetStringReference(update ? updateText : installText);
  if (engine::Graphic* graphic = neutralGraphic.Get()) graphic->color = engine::Color::white();
  if (engine::Graphic* graphic = stateGraphic.Get()) graphic->color = update ? updateColor : installColor;
  if (engine::Button* button = installButton.Get()) {
    button->SetInteractable(true);
    button->onClick.AddListener(this, &PackListRow::OnInstallClicked);
  }
}

void PackListRow::OnInstallClicked() {
  if (onInstall) onInstall(pack);
}

}  // namespace wp
