#pragma once
// One row of the remote pack list: the pack's name, description, content languages, download size
// and revision (for an update, beside the installed one), its state against the installed list
// (not installed, installed with another revision, installed, installed at a newer revision, being
// installed now) and the button of what the user can do with it: install it, update it, or, once
// it is installed, open it. The state is drawn as a status (a light tint with text of the state's
// colour), never like the button beside it. A pack installed at a newer revision than the one
// offered reads as installed, with its own revision. An installed pack whose folder has gone (it
// cannot be opened) is offered for installation again; the reinstall keeps the user's words.
//
// A row is filled once by Setup, right after it is made; ShowState brings it up to date with the
// installed list after an installation. The texts that depend on the start scene's language
// (language names, number style, the installed revision's wording) follow a change of it.

#include <functional>
#include <optional>
#include <string>

#include "content/packs/PackInfo.h"
#include "engine/core/GameObject.h"
#include "engine/localization/LocalizedString.h"
#include "engine/localization/TextKeyLabel.h"
#include "engine/ui/Color.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace wp {

class PackListRow : public engine::Behaviour {
 public:
  enum class State { NotInstalled, OtherRevision, Installed, InstalledNewer };

  engine::Ref<engine::TextBase> nameLabel;
  // The offered revision; for an update, followed by the installed one (revisionInstalledText).
  engine::Ref<engine::TextBase> revisionLabel;
  // The pack's description, shortened after a whole word with "…" to what fits the label's
  // rectangle (refitted when its width changes). May be unset.
  engine::Ref<engine::TextBase> descriptionLabel;
  // The content languages' names and the download size, in the start scene's language:
  // "Spanisch · 3,4 MB". May be unset.
  engine::Ref<engine::TextBase> detailsLabel;
  // Shown while the pack can be installed or updated; hidden for an installed pack.
  engine::Ref<engine::Button> installButton;
  // In the install button's place for an installed pack: opens it. Greyed while canOpen says no.
  // May be unset.
  engine::Ref<engine::Button> openButton;
  // Takes the state colour when the pack can be installed.
  engine::Ref<engine::Graphic> stateGraphic;
  // Shows one of the three state texts in the current language.
  engine::Ref<engine::TextKeyLabel> stateLabel;
  // The state's text; takes the state colour when the pack can be installed.
  engine::Ref<engine::Graphic> neutralGraphic;
  // The install button's label: "Install", or "Update" for another revision.
  engine::Ref<engine::TextKeyLabel> installButtonLabel;
  engine::LocalizedString updateButtonText{"PackManager", "button-update"};
  engine::LocalizedString installButtonText{"PackManager", "button-install"};
  // "{0} (installed: {1})": the offered revision, then the installed one.
  engine::LocalizedString revisionInstalledText{"PackManager", "revision-installed"};
  engine::LocalizedString installText{"PackManager", "state-not-installed"};
  engine::LocalizedString updateText{"PackManager", "state-update-available"};
  engine::LocalizedString installedText{"PackManager", "state-installed"};
  // Shown from the install click on, and by a row made while its pack is being installed.
  engine::LocalizedString installingText{"PackManager", "state-installing"};
  engine::Color installColor = engine::Color::Rgb(0x3f72af);
  engine::Color updateColor = engine::Color::Rgb(0xe07a2f);

  PackInfo pack;
  std::function<void(const PackInfo&)> onInstall;
  // Called with the row's pack by the open button; without it the open button stays hidden.
  std::function<void(const PackInfo&)> onOpen;
  // Whether a pack can be opened now (not while a load or an installation runs); asked every frame
  // while the open button is shown. Unset: always.
  std::function<bool()> canOpen;
  // The revision text of the installed copy, when there is one (set by ShowState).
  std::optional<std::string> installedRevision;

  // The state of remote against the installed list: found by identifier, then compared by revision
  // text (ordinal; two absent texts are equal). Texts that differ are another revision, unless both
  // are dotted numbers ("2", "1.10") and the installed one is the greater: installed, newer.
  static State StateOf(const PackInfo& remote, const PackList& installed);
  // The tint of a state colour behind its text.
  static engine::Color Tint(engine::Color color);

  // Keeps the pack and the callbacks, shows the name, description and details, then ShowState.
  void Setup(const PackInfo& remotePack, const PackList& installed, std::function<void(const PackInfo&)> install,
             std::function<void(const PackInfo&)> open = nullptr);
  // Shows the row's state against the installed list: the revision, the state text and, for a pack
  // that can be installed, the state colour and the install button, active unless the pack is
  // being installed; an installed pack's row takes back the template's colours and shows the open
  // button instead (when it has one and onOpen is set). ended names an installation that has just
  // ended (its done call runs now): its pack no longer counts as being installed.
  void ShowState(const PackList& installed, const PackInfo* ended = nullptr);
  // Disables the button, shows the installing state and calls onInstall with the row's pack;
  // nothing more without a callback, or while the pack cannot be installed.
  void OnInstallClicked();
  // Calls onOpen with the row's pack, for an installed pack while canOpen allows it.
  void OnOpenClicked();
  // Whether the row shows its pack as installed (and offers to open it).
  bool showsInstalled() const { return showsInstalled_; }

  // Fits the description to its label once the label's width is known or has changed, and greys
  // the open button while canOpen says no.
  void LateUpdate() override;

 private:
  // The texts that depend on the selected language.
  void ShowLanguageTexts();
  void ShowRevision();
  void FitDescription();

  void ShowOpenButtonState();

  State state_ = State::NotInstalled;
  // Installed (at this or a newer revision) with its folder in place.
  bool showsInstalled_ = false;
  bool wired_ = false;
  float fittedWidth_ = -1.0f;
  // The template's colours, which the installed state shows.
  std::optional<engine::Color> installedStateColor_;
  std::optional<engine::Color> installedTextColor_;
};

}  // namespace wp
