#pragma once
// One row of the remote pack list: the pack's name and revision, its state against the installed
// list (not installed, installed with another revision, installed, installed at a newer revision,
// being installed now) and the button that installs or updates it. The state is drawn as a status (a light tint with
// text of the state's colour), never like the button beside it. A pack installed at a newer
// revision than the one offered reads as installed, with its own revision.
//
// A row is filled once by Setup, right after it is made; it is not updated after an installation
// (the remote list is hidden then, and the next refresh makes new rows).

#include <functional>

#include "content/packs/PackInfo.h"
#include "engine/core/GameObject.h"
#include "engine/localization/LocalizedLabel.h"
#include "engine/localization/LocalizedString.h"
#include "engine/ui/Color.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace wp {

class PackListRow : public engine::Behaviour {
 public:
  enum class State { NotInstalled, OtherRevision, Installed, InstalledNewer };

  engine::Ref<engine::TextBase> nameLabel;
  engine::Ref<engine::TextBase> revisionLabel;
  engine::Ref<engine::Button> installButton;
  // Takes the state colour when the pack can be installed.
  engine::Ref<engine::Graphic> stateGraphic;
  // Shows one of the three state texts in the current language.
  engine::Ref<engine::LocalizedLabel> stateLabel;
  // The state's text; takes the state colour when the pack can be installed.
  engine::Ref<engine::Graphic> neutralGraphic;
  // The install button's label: "Install", or "Update" for another revision.
  engine::Ref<engine::LocalizedLabel> installButtonLabel;
  engine::LocalizedString updateButtonText{"PackManager", "button-update"};
  engine::LocalizedString installText{"PackManager", "state-not-installed"};
  engine::LocalizedString updateText{"PackManager", "state-update-available"};
  engine::LocalizedString installedText{"PackManager", "state-installed"};
  // Shown from the install click on, and by a row made while its pack is being installed.
  engine::LocalizedString installingText{"PackManager", "state-installing"};
  engine::Color installColor = engine::Color::Rgb(0x3f72af);
  engine::Color updateColor = engine::Color::Rgb(0xe07a2f);

  PackInfo pack;
  std::function<void(const PackInfo&)> onInstall;

  // The state of remote against the installed list: found by identifier, then compared by revision
  // text (ordinal; two absent texts are equal). Texts that differ are another revision, unless both
  // are dotted numbers ("2", "1.10") and the installed one is the greater: installed, newer.
  static State StateOf(const PackInfo& remote, const PackList& installed);
  // The tint of a state colour behind its text.
  static engine::Color Tint(engine::Color color);

  // Keeps the pack and the callback, shows the name and revision and sets the state. Only a pack
  // that can be installed gets the state colour and a button wired to OnInstallClicked, active
  // unless the pack is being installed.
  void Setup(const PackInfo& remotePack, const PackList& installed, std::function<void(const PackInfo&)> install);
  // Disables the button, shows the installing state and calls onInstall with the row's pack;
  // nothing more without a callback.
  void OnInstallClicked();
};

}  // namespace wp
