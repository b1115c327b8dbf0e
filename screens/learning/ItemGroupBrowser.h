#pragma once
// GroupBrowser: one button per item group that has members; a button shows its group's members
// one at a time in the detail panel, with one unlabelled toggle per member to jump to it, next and
// previous, and back, which clears the detail view.
//
// The buttons are a scrolling list (groupList): rows exist only for the groups in view plus a
// small margin and are bound to other groups as it scrolls. The list of groups is made once, at
// start or at the first ready event, in the order the data manager loaded the groups; the list's
// row contract is dropped when the browser is destroyed. Clearing keeps the shown
// group, its toggles and currentIndex: from the cleared state previous shows the member before
// it, next the member after it, a member toggle shows its member; each shows the group's title
// again. Next does nothing at the last member and previous at the first, and the two buttons,
// when given, are greyed there. Main thread only.

#include <cstddef>
#include <string>
#include <vector>

#include "content/records/ContentRecords.h"
#include "content/text/PackTextKeys.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/VirtualList.h"
#include "screens/learning/ItemDetailPanel.h"

namespace wp {

class GroupBrowser : public engine::Behaviour {
 public:
  // Text-table key of the title shown while no member is shown.
  static constexpr const char* kDefaultTitleKey = PackText("defaultTitle");

  engine::Ref<engine::TextLabel> titleLabel;
  engine::Ref<engine::VirtualList> groupList;
  engine::Ref<engine::GameObject> groupButtonContainer;  // the list's content
  engine::Template<engine::Button> groupButtonPrefab;
  engine::Ref<ItemDetailPanel> detailPanel;
  engine::Ref<engine::GameObject> itemToggleContainer;
  engine::Ref<engine::ToggleGroup> itemToggleGroup;
  engine::Template<engine::Toggle> itemTogglePrefab;
  std::vector<engine::Ref<engine::Toggle>> itemToggles;
  // The groups with members, in list order.
  std::vector<ItemGroupPtr> shownGroups;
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
  // The button that shows the group at that position now; null while it is out of view.
  engine::Button* GroupButton(std::size_t index) const;

 private:
  void ShowDefaultTitle();
  void OnGroupPicked(std::size_t index);
  // Greys next at the last member and previous at the first.
  void ShowStepButtons();
  std::string groupTitle_;  // the shown group's name
};

}  // namespace wp
