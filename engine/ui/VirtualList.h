#pragma once
// A vertical scrolling list over any number of records that makes rows only for the records in
// view, plus `margin` rows beyond each edge, and binds them to other records as it scrolls.
//
// Records are positions 0..count-1 in the caller's own list; the list never holds them. Every row
// has the same height (rowHeight canvas units, rows `spacing` apart); the view is whatever height
// its layout gives the list, and the rows follow it as the window changes. Cost per frame and per
// scroll: O(rows in view), whatever the count.
//
// Row contract:
// - makeRow builds one row under the given parent and returns its object; it is called only while
//   no spare row is left, so it runs about (view height / pitch + 2 * margin + 1) times in all.
// - bindRow(row, record) shows a record in a row; it runs whenever a row is given another record
//   (and for every row in view after SetCount or Refresh). A row shows one record at a time.
// - A row with a Toggle joins the list's toggle group: at most one row is on, the one that shows
//   the selected record. A row without a Toggle but with a Button selects its record on a click.
// - onSelected is raised with the record of the row the person switched on or clicked; the
//   selection is the list's, so it survives scrolling (the record's row is on again whenever it
//   is in view) and survives rows being bound to other records.
// Rows that are not needed (the view shrank, fewer records) are kept inactive for reuse.
// Keyboard: the rows are one Tab stop (a TabGroup on the content). Tab enters the list at the
// record focused or clicked last while its row is bound (until SetCount or SetSelected), else at
// the selected record's row when bound, else at the first record in view. The bound rows stay in record order among
// their siblings, so drawing and focus order follow the records however the rows are reused. Each bound row's control
// (its Toggle or Button) has selectOnUp / selectOnDown set to the rows of the records before and after it, so Up and
// Down walk the records in order; the focus scrolls its row into view, and the margin keeps the next record's row
// built.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

namespace engine {

class TabGroup;

class VirtualList : public Behaviour {
 public:
  std::function<GameObject*(GameObject* parent)> makeRow;
  std::function<void(GameObject* row, std::size_t record)> bindRow;
  float rowHeight = 44.0f;
  float spacing = 6.0f;
  RectOffset padding{4, 4, 4, 4};
  int margin = 2;
  // The scroll view this list fills (its content holds the rows); the ScrollRect of the same
  // object when left empty at Awake.
  Ref<ScrollRect> scrollRect;
  Event<std::size_t> onSelected;

  std::size_t count() const { return count_; }
  // The records changed (a new list, records added or removed): every row in view is bound
  // again; a selection beyond the new count is dropped. The scroll position is kept (clamped).
  void SetCount(std::size_t count);
  // Binds every row in view again (records changed in place).
  void Refresh();

  std::optional<std::size_t> selected() const { return selected_; }
  // Selects a record (or nothing) without raising onSelected; its row, when in view, is switched
  // on at once.
  void SetSelected(std::optional<std::size_t> record);
  // Scrolls so that the record is in view (to the top of the view when it was above it, to the
  // bottom when below); nothing when it already is.
  void ScrollTo(std::size_t record);

  // Rows made so far (active or kept for reuse).
  std::size_t rowCount() const { return slots_.size(); }
  // The row that shows the record now; null when it is not bound (out of view).
  GameObject* RowOf(std::size_t record) const;
  // The record a row shows now; absent for a spare row or an object that is not a row.
  std::optional<std::size_t> RecordOf(const GameObject* row) const;
  // The records bound to rows now, first to last: [first, last).
  std::size_t firstBound() const { return first_; }
  std::size_t lastBound() const { return last_; }
  // The group of the rows' toggles (made on first need). A group that allows switching off lets a
  // person switch the chosen row off: the selection is then dropped.
  ToggleGroup* group() { return Group(); }

  void Awake() override;
  void OnEnable() override;
  // Follows the scroll position and the view's height (before the frame's layout).
  void LateUpdate() override;

 private:
  struct Slot {
    Ref<GameObject> row;
    Ref<Toggle> toggle;
    Ref<Selectable> control;  // the toggle, else the row's button; null for a row without one
    std::optional<std::size_t> record;
  };
  RectTransform* Content() const;
  float Pitch() const { return rowHeight + spacing; }
  float ViewHeight();
  float ContentHeight() const;
  // Binds rows to the records in view; with rebindAll every row in view is bound again.
  void Bind(bool rebindAll);
  void Place(const Slot& slot) const;
  std::size_t MakeSlot();
  ToggleGroup* Group();
  void Picked(std::size_t slot);
  void ShowSelection();
  // The slots bound to the records in [first_, last_), by record (null where none is bound).
  std::vector<const Slot*> BoundSlots() const;
  void LinkNeighbours();
  // Puts the bound rows in record order among the content's children.
  void OrderRows();
  // The content's TabGroup, made on first need; null without a content.
  TabGroup* Tab() const;
  // Remembers the record Tab should come back to (none: the selection, else the first in view).
  void SetTabRecord(std::optional<std::size_t> record);
  // Points the content's TabGroup at the row Tab should enter the list at.
  void ChooseTabEntry();

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
  std::size_t first_ = 0, last_ = 0;
  std::optional<std::size_t> selected_;
  Ref<ToggleGroup> group_;
  bool binding_ = false;                  // rows switched by the list itself raise no selection
  bool laidOutOnce_ = false;              // a layout was forced to learn the view's height
  Ref<Selectable> tabEntry_;              // what ChooseTabEntry last put in the TabGroup
  std::optional<std::size_t> tabRecord_;  // the record a person focused or clicked last
  std::size_t firstInView_ = 0;           // the first record whose row shows, at the last Bind
};

namespace ui {
// A scroll view stretched over its parent (a clipping viewport, a scroll bar) with a VirtualList
// on it; set makeRow and bindRow, then SetCount.
VirtualList* MakeVirtualList(GameObject* parent, const std::string& name, float rowHeight = 44.0f);
}  // namespace ui

}  // namespace engine
