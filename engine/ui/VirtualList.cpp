#include "engine/ui/VirtualList.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Builders.h"
#include "engine/ui/KeyboardNavigation.h"

namespace engine {

// ---- geometry ----

RectTransform* VirtualList::Content() const {
  ScrollRect* scroll = scrollRect.Get();
  return scroll ? scroll->content.Get() : nullptr;
}

float VirtualList::ContentHeight() const {
  if (count_ == 0) return padding.top + padding.bottom;
  return padding.top + padding.bottom + static_cast<float>(count_) * rowHeight +
         static_cast<float>(count_ - 1) * spacing;
}

float VirtualList::ViewHeight() {
  ScrollRect* scroll = scrollRect.Get();
  if (!scroll) return 0;
  RectTransform* view = scroll->viewport ? scroll->viewport.Get() : scroll->GetComponent<RectTransform>();
  if (!view) return 0;
  ScreenRect world = view->worldRect();
  if (world.height <= 0 && !laidOutOnce_) {
    // Built this frame inside a layout group that has not placed it yet: one layout now, so that
    // the first frame already shows its rows.
    laidOutOnce_ = true;
    LayoutRebuilder::ForceRebuildLayoutImmediate(view);
    world = view->worldRect();
  }
  const float scale = view->scaleFactor();
  return std::max(0.0f, world.height / (scale > 0 ? scale : 1.0f));
}

void VirtualList::Place(const Slot& slot) const {
  GameObject* row = slot.row.Get();
  if (!row || !slot.record) return;
  RectTransform* rt = ui::Rect(row);
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 0};
  rt->pivot = {0, 0};
  rt->sizeDelta = {-(padding.left + padding.right), rowHeight};
  rt->anchoredPosition = {padding.left, padding.top + static_cast<float>(*slot.record) * Pitch()};
}

// ---- binding ----

void VirtualList::SetCount(std::size_t count) {
  count_ = count;
  if (selected_ && *selected_ >= count_) selected_.reset();
  // The records are others now: the one a person focused is forgotten.
  SetTabRecord(std::nullopt);
  Bind(true);
}

void VirtualList::Refresh() { Bind(true); }

void VirtualList::Bind(bool rebindAll) {
  if (binding_) return;
  RectTransform* content = Content();
  if (!content) return;
  content->sizeDelta.y = ContentHeight();

  const float view = ViewHeight();
  const float pitch = std::max(Pitch(), 1.0f);
  const float scrollable = std::max(0.0f, ContentHeight() - view);
  const ScrollRect* scroll = scrollRect.Get();
  const float offset = scrollable * (1.0f - (scroll ? scroll->verticalNormalizedPosition() : 1.0f));
  const auto visibleFirst = static_cast<std::size_t>(std::max(0.0f, std::floor((offset - padding.top) / pitch)));
  const auto visibleLast = static_cast<std::size_t>(std::max(0.0f, std::ceil((offset + view - padding.top) / pitch)));
  const std::size_t m = static_cast<std::size_t>(std::max(0, margin));
  const std::size_t first = std::min(count_, visibleFirst > m ? visibleFirst - m : 0);
  const std::size_t last = std::min(count_, visibleLast + m);
  if (!rebindAll && first == first_ && last == last_) return;

  binding_ = true;
  // Rows whose record left the range become spare; the others keep their record.
  std::vector<std::size_t> spare;
  std::vector<bool> bound(last - first, false);
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    Slot& slot = slots_[i];
    if (!slot.row) continue;
    if (slot.record && *slot.record >= first && *slot.record < last) {
      bound[*slot.record - first] = true;
      if (rebindAll && bindRow) bindRow(slot.row.Get(), *slot.record);
    } else {
      slot.record.reset();
      spare.push_back(i);
    }
  }
  std::reverse(spare.begin(), spare.end());  // reuse the rows made first
  for (std::size_t record = first; record < last; ++record) {
    if (bound[record - first]) continue;
    std::size_t index;
    if (!spare.empty()) {
      index = spare.back();
      spare.pop_back();
    } else {
      index = MakeSlot();
      if (index == slots_.size()) break;  // makeRow made nothing: no rows at all
    }
    Slot& slot = slots_[index];
    slot.record = record;
    Place(slot);
    if (!slot.row->activeSelf()) slot.row->SetActive(true);
    if (bindRow) bindRow(slot.row.Get(), record);
  }
  for (std::size_t index : spare) {
    // Inactive first: the row leaves the group, which then cannot refuse to switch it off.
    GameObject* row = slots_[index].row.Get();
    if (row && row->activeSelf()) row->SetActive(false);
    if (Toggle* toggle = slots_[index].toggle.Get()) toggle->SetIsOnWithoutNotify(false);
  }
  first_ = first;
  last_ = last;
  ShowSelection();
  LinkNeighbours();
  OrderRows();
  // The first record whose row shows in the view (not only its spacing).
  const float hidden = offset - padding.top - rowHeight;
  const std::size_t firstInView = hidden < 0 ? 0 : static_cast<std::size_t>(std::floor(hidden / pitch)) + 1;
  firstInView_ = std::clamp(firstInView, first_, last_ > first_ ? last_ - 1 : first_);
  ChooseTabEntry();
  binding_ = false;
}

std::vector<const VirtualList::Slot*> VirtualList::BoundSlots() const {
  std::vector<const Slot*> byRecord(last_ - first_, nullptr);
  for (const Slot& slot : slots_) {
    if (slot.record && *slot.record >= first_ && *slot.record < last_) byRecord[*slot.record - first_] = &slot;
  }
  return byRecord;
}

void VirtualList::OrderRows() {
  if (!Content()) return;
  int index = 0;
  for (const Slot* slot : BoundSlots()) {
    GameObject* row = slot ? slot->row.Get() : nullptr;
    if (!row) continue;
    if (row->GetSiblingIndex() != index) row->SetSiblingIndex(index);
    ++index;
  }
}

TabGroup* VirtualList::Tab() const {
  RectTransform* content = Content();
  if (!content) return nullptr;
  auto* tab = content->GetComponent<TabGroup>();
  return tab ? tab : content->gameObject()->AddComponent<TabGroup>();
}

void VirtualList::SetTabRecord(std::optional<std::size_t> record) {
  // What the TabGroup holds now counts as seen, so the next ChooseTabEntry keeps this record.
  if (TabGroup* tab = Tab()) tabEntry_ = tab->lastFocused;
  tabRecord_ = record;
}

void VirtualList::ChooseTabEntry() {
  TabGroup* tab = Tab();
  if (!tab) return;
  // A lastFocused other than the one set here was put there by a focus on a row since: remember
  // that row's record, which outlives the row being bound to another record.
  if (Selectable* focused = tab->lastFocused.Get(); focused != nullptr && focused != tabEntry_.Get()) {
    tabRecord_.reset();
    for (const Slot& slot : slots_) {
      if (slot.control.Get() == focused) tabRecord_ = slot.record;
    }
  }
  Selectable* remembered = nullptr;
  Selectable* chosen = nullptr;
  Selectable* inView = nullptr;
  for (const Slot& slot : slots_) {
    if (!slot.record || !slot.control) continue;
    if (tabRecord_ && *slot.record == *tabRecord_) remembered = slot.control.Get();
    if (selected_ && *slot.record == *selected_) chosen = slot.control.Get();
    if (*slot.record == firstInView_) inView = slot.control.Get();
  }
  Selectable* entry = remembered ? remembered : chosen ? chosen : inView;
  tab->lastFocused = entry;
  tabEntry_ = entry;
}

void VirtualList::LinkNeighbours() {
  std::vector<Selectable*> byRecord;
  for (const Slot* slot : BoundSlots()) byRecord.push_back(slot ? slot->control.Get() : nullptr);
  for (std::size_t i = 0; i < byRecord.size(); ++i) {
    Selectable* control = byRecord[i];
    if (!control) continue;
    control->selectOnUp = i > 0 ? byRecord[i - 1] : nullptr;
    control->selectOnDown = i + 1 < byRecord.size() ? byRecord[i + 1] : nullptr;
  }
}

std::size_t VirtualList::MakeSlot() {
  RectTransform* content = Content();
  if (!makeRow || !content) return slots_.size();
  GameObject* row = nullptr;
  {
    BuildScope scope;
    row = makeRow(content->gameObject());
    if (!row) return slots_.size();
    if (row->parent() != content->gameObject()) row->SetParent(content->gameObject());
  }
  const std::size_t index = slots_.size();
  Slot slot;
  slot.row = row;
  if (Toggle* toggle = row->GetComponentInChildren<Toggle>(true)) {
    slot.toggle = toggle;
    slot.control = toggle;
    toggle->SetGroup(Group());
    toggle->onValueChanged.AddListener(this, [this, index](bool on) {
      if (binding_) return;
      if (on) {
        Picked(index);
      } else if (slots_[index].record && slots_[index].record == selected_) {
        selected_.reset();
      }
    });
  } else if (Button* button = row->GetComponentInChildren<Button>(true)) {
    slot.control = button;
    button->onClick.AddListener(this, [this, index] {
      if (!binding_) Picked(index);
    });
  }
  slots_.push_back(std::move(slot));
  return index;
}

// ---- selection ----

void VirtualList::Picked(std::size_t slot) {
  if (slot >= slots_.size() || !slots_[slot].record) return;
  const std::size_t record = *slots_[slot].record;
  selected_ = record;
  // A click is where the person is now: Tab comes back to this record.
  SetTabRecord(record);
  ChooseTabEntry();
  onSelected.Invoke(record);
}

void VirtualList::SetSelected(std::optional<std::size_t> record) {
  if (record && *record >= count_) record.reset();
  selected_ = record;
  const bool was = binding_;
  binding_ = true;
  ShowSelection();
  binding_ = was;
  // A record chosen for the person (a new entry, a search) is where Tab enters next.
  SetTabRecord(std::nullopt);
  ChooseTabEntry();
}

void VirtualList::ShowSelection() {
  Toggle* on = nullptr;
  if (selected_) {
    for (const Slot& slot : slots_) {
      if (slot.record == selected_) on = slot.toggle.Get();
    }
  }
  if (ToggleGroup* group = group_.Get()) {
    if (on == nullptr || !on->isOn()) group->SetAllTogglesOff(false);
  }
  if (on) on->SetIsOnWithoutNotify(true);
}

void VirtualList::ScrollTo(std::size_t record) {
  ScrollRect* scroll = scrollRect.Get();
  if (!scroll || record >= count_) return;
  const float view = ViewHeight();
  const float scrollable = ContentHeight() - view;
  if (scrollable <= 0) return;
  float offset = scrollable * (1.0f - scroll->verticalNormalizedPosition());
  const float top = padding.top + static_cast<float>(record) * Pitch();
  const float bottom = top + rowHeight;
  if (top < offset) {
    offset = top;
  } else if (bottom > offset + view) {
    offset = bottom - view;
  } else {
    return;
  }
  scroll->SetVerticalNormalizedPosition(1.0f - offset / scrollable);
  Bind(false);
}

// ---- lookups ----

GameObject* VirtualList::RowOf(std::size_t record) const {
  for (const Slot& slot : slots_) {
    if (slot.record == record) return slot.row.Get();
  }
  return nullptr;
}

std::optional<std::size_t> VirtualList::RecordOf(const GameObject* row) const {
  for (const Slot& slot : slots_) {
    if (row != nullptr && slot.row.Get() == row) return slot.record;
  }
  return std::nullopt;
}

// ---- life cycle ----

ToggleGroup* VirtualList::Group() {
  // Rows can be made before Awake (SetCount inside a builder), so the group is made on first need.
  if (!group_ && gameObject()) {
    ToggleGroup* group = GetComponent<ToggleGroup>();
    group_ = group ? group : gameObject()->AddComponent<ToggleGroup>();
  }
  return group_.Get();
}

void VirtualList::Awake() {
  if (!scrollRect) scrollRect = GetComponent<ScrollRect>();
  Group();
}

void VirtualList::OnEnable() {
  laidOutOnce_ = false;
  Bind(false);
}

void VirtualList::LateUpdate() { Bind(false); }

// ---- builder ----

VirtualList* ui::MakeVirtualList(GameObject* parent, const std::string& name, float rowHeight) {
  auto* go = GameObject::Create(name, parent);
  Rect(go)->Stretch();
  // Transparent, so that the wheel reaches the view between its rows.
  go->AddComponent<Image>()->color = Color::clear();
  auto* scroll = go->AddComponent<ScrollRect>();
  scroll->vertical = true;
  scroll->horizontal = false;

  auto* viewport = GameObject::Create("Viewport", go);
  Rect(viewport)->Stretch(0, 0, 14, 0);
  viewport->AddComponent<RectMask2D>();
  viewport->AddComponent<Image>()->color = Color::clear();

  auto* content = GameObject::Create("Content", viewport);
  auto* crt = Rect(content);
  crt->anchorMin = {0, 0};
  crt->anchorMax = {1, 0};
  crt->pivot = {0, 0};
  crt->sizeDelta = {0, 0};
  crt->anchoredPosition = {0, 0};

  scroll->content = crt;
  scroll->viewport = Rect(viewport);
  scroll->verticalScrollbar = MakeScrollbar(go, "Scrollbar Vertical", Scrollbar::Direction::BottomToTop);
  auto* list = go->AddComponent<VirtualList>();
  list->rowHeight = rowHeight;
  list->scrollRect = scroll;
  return list;
}

}  // namespace engine
