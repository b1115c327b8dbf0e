#include "screens/learning/ItemGroupBrowser.h"

#include <string>
#include <string_view>

#include "content/data/DataManager.h"
#include "engine/io/Log.h"

namespace wp {

namespace {
constexpr std::string_view kNoGroupsError = "Item groups: the pack has no item groups";
constexpr std::string_view kEmptyGroupWarningPrefix = "Item groups: a group without members is left out: ";
constexpr std::string_view kIndexError = "Item groups: there is no member at that index";
constexpr std::string_view kCurrentIndexError = "Item groups: the current member is out of range";
}  // namespace

void GroupBrowser::Start() {
  DataManager* data = DataManager::Instance();
  if (!data) return;
  if (data->IsReady()) {
    BuildGroupButtons();
  } else {
    data->AddReadyListener(this, &GroupBrowser::BuildGroupButtons);
  }
}

void GroupBrowser::BuildGroupButtons() {
  DataManager* data = DataManager::Instance();
  if (!data) return;
  data->RemoveReadyListener(this, &GroupBrowser::BuildGroupButtons);
  const ItemGroupMap* groups = data->GetItemGroups();
  if (!groups || groups->empty()) {
    engine::Debug::LogError(kNoGroupsError);
    return;
  }
  shownGroups.clear();
  for (const auto& [group, members] : *groups) {
    if (members.empty()) {
      engine::Debug::LogWarning(std::string(kEmptyGroupWarningPrefix) + (group && group->name ? *group->name : ""));
      continue;
    }
    shownGroups.push_back(group);
  }
  if (engine::VirtualList* list = groupList.Get()) {
    engine::Ref<GroupBrowser> self(this);
    list->makeRow = [self](engine::GameObject* parent) -> engine::GameObject* {
      GroupBrowser* browser = self.Get();
      engine::Button* button = browser ? engine::Instantiate(browser->groupButtonPrefab, parent) : nullptr;
      return button ? button->gameObject() : nullptr;
    };
    list->bindRow = [self](engine::GameObject* row, std::size_t index) {
      GroupBrowser* browser = self.Get();
      if (!browser || index >= browser->shownGroups.size()) return;
      const ItemGroupPtr& group = browser->shownGroups[index];
      if (auto* label = row->GetComponentInChildren<engine::TextLabel>(true))
        label->text = group && group->name ? *group->name : std::string();
    };
    list->onSelected.RemoveListener(this, &GroupBrowser::OnGroupPicked);
    list->onSelected.AddListener(this, &GroupBrowser::OnGroupPicked);
    list->SetCount(shownGroups.size());
  }
  ShowDefaultTitle();
}

void GroupBrowser::OnGroupPicked(std::size_t index) {
  if (index < shownGroups.size()) ShowGroup(shownGroups[index]);
}

engine::Button* GroupBrowser::GroupButton(std::size_t index) const {
  const engine::VirtualList* list = groupList.Get();
  engine::GameObject* row = list ? list->RowOf(index) : nullptr;
  return row ? row->GetComponent<engine::Button>() : nullptr;
}

void GroupBrowser::ShowGroup(const ItemGroupPtr& group) {
  currentItems.clear();
  if (DataManager* data = DataManager::Instance()) {
    if (const ItemGroupMap* groups = data->GetItemGroups()) {
      if (const GroupMemberList* members = groups->Find(group)) currentItems = *members;
    }
  }
  currentIndex = 0;
  groupTitle_ = group && group->name ? *group->name : std::string();
  if (engine::TextLabel* title = titleLabel.Get()) title->text = groupTitle_;

  for (const engine::Ref<engine::Toggle>& toggle : itemToggles) {
    if (engine::Toggle* t = toggle.Get()) engine::Destroy(t->gameObject());
  }
  itemToggles.clear();
  engine::Ref<GroupBrowser> self(this);
  for (int i = 0; i < static_cast<int>(currentItems.size()); ++i) {
    engine::Toggle* toggle = engine::Instantiate(itemTogglePrefab, itemToggleContainer.Get());
    if (!toggle) continue;
    toggle->SetGroup(itemToggleGroup.Get());
    toggle->onValueChanged.AddListener([self, i](bool on) {
      if (!on) return;
      if (GroupBrowser* browser = self.Get()) browser->SelectItem(i);
    });
    itemToggles.emplace_back(toggle);
  }
  ShowCurrentItem();
}

void GroupBrowser::SelectItem(int index) {
  if (updatingToggles) return;
  if (index >= 0 && index < static_cast<int>(currentItems.size())) {
    currentIndex = index;
    ShowCurrentItem();
    return;
  }
  engine::Debug::LogError(kIndexError);
}

void GroupBrowser::ShowCurrentItem() {
  if (currentIndex < 0 || currentIndex >= static_cast<int>(currentItems.size())) {
    engine::Debug::LogError(kCurrentIndexError);
    return;
  }
  const GroupMemberPtr& member = currentItems[static_cast<size_t>(currentIndex)];
  if (ItemDetailPanel* panel = detailPanel.Get(); panel && member) {
    panel->Show(member->pictureFile, member->videoFile, member->name);
  }
  // Back showed the default title; a member shown again is shown under its group's.
  if (engine::TextLabel* title = titleLabel.Get()) title->text = groupTitle_;
  ShowStepButtons();
  updatingToggles = true;
  if (currentIndex < static_cast<int>(itemToggles.size())) {
    if (engine::Toggle* toggle = itemToggles[static_cast<size_t>(currentIndex)].Get()) toggle->SetIsOn(true);
  }
  updatingToggles = false;
}

void GroupBrowser::NextItem() {
  const int count = static_cast<int>(currentItems.size());
  // At the last member there is nothing after it: the member stays (with its page dot).
  if (currentIndex >= count - 1) return;
  ++currentIndex;
  ShowCurrentItem();
}

void GroupBrowser::PreviousItem() {
  if (currentIndex <= 0) return;
  --currentIndex;
  ShowCurrentItem();
}

void GroupBrowser::ShowStepButtons() {
  const int count = static_cast<int>(currentItems.size());
  if (engine::Button* next = nextButton.Get()) next->SetInteractable(currentIndex < count - 1);
  if (engine::Button* previous = previousButton.Get()) previous->SetInteractable(currentIndex > 0);
}

void GroupBrowser::ClearDetail() {
  if (ItemDetailPanel* panel = detailPanel.Get()) panel->Hide();
  ShowDefaultTitle();
}

void GroupBrowser::UnhookGroupButtons() {
  if (engine::VirtualList* list = groupList.Get()) {
    list->makeRow = nullptr;
    list->bindRow = nullptr;
    list->onSelected.RemoveListener(this, &GroupBrowser::OnGroupPicked);
  }
}

void GroupBrowser::ShowDefaultTitle() {
  engine::TextLabel* title = titleLabel.Get();
  DataManager* data = DataManager::Instance();
  if (title && data) title->text = data->GetText(kDefaultTitleKey);
}

}  // namespace wp
