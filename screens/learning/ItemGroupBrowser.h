#pragma once
// GroupBrowser: one button per item group that has members; a button shows its group's members
// one at a time in the detail panel, with one unlabelled toggle per member to jump to it, next and
// previous, and back, which clears the detail view.
//
// The buttons are built once, at start or at the first ready event, in the order the data manager
// loaded the groups, and are unhooked when the browser is destroyed. Clearing keeps the shown
// group, its toggles and currentIndex: from the cleared state previous shows the member before
// it, next the member after it, a member toggle shows its member; each shows the group's title
// again. Next does nothing at the last member and previous at the first, and the two buttons,
// when given, are greyed there. Main thread only.

#include <string>
#include <vector>

#include "content/records/ContentRecords.h"
#include "content/text/PackTextKeys.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "screens/learning/ItemDetailPanel.h"

namespace wp {

class GroupBrowser : public engine::Behaviour {
 public:
  // Text-table key of the title shown while no member is shown.
  static constexpr const char* kDefaultTitleKey = PackText("defaultTitle");

  engine::Ref<engine::TextLabel> titleLabel;
  engine::Ref<engine::GameObject> groupButtonContainer;
  engine::Template<engine::Button> groupButtonPrefab;
  engine::Ref<ItemDetailPanel> detailPanel;
  engine::Ref<engine::GameObject> itemToggleContainer;
  engine::Ref<engine::ToggleGroup> itemToggleGroup;
  engine::Template<engine::Toggle> itemTogglePrefab;
  std::vector<engine::Ref<engine::Toggle>> itemToggles;
  std::vector<engine::Ref<engine::Button>> groupButtons;
  engine::Ref<engine::Button> nextButton;
  engine::Ref<engine::Button> previousButton;
  GroupMemberList currentItems;
  int currentIndex = 0;
  bool updatingToggles = false;

  void Start() override;
  void OnDestroy() override { UnhookGroupButtons(); }

  // Also the ready handler; removes itself from the ready event first.
  void BuildGroupButtons();
  void ShowGroup(const ItemGroupPtr& group);
  void ShowCurrentItem();
  void SelectItem(int index);
  void NextItem();
  void PreviousItem();
  void ClearDetail();
  void UnhookGroupButtons();

 private:
  void ShowDefaultTitle();
  // Greys next at the last member and previous at the first.
  void ShowStepButtons();
  std::string groupTitle_;  // the shown group's name
};

}  // namespace wp
