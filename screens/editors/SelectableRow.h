#pragma once
// The shared body of the editors' list rows: a text label and a toggle bound to one record.
//
// Switching the toggle on raises Selected with the bound record (the record itself, not a copy);
// the row that its group switches off stays silent. Owners instantiate a row under their list,
// set it up, add their handler to Selected and remove it before they destroy the row. Destroying
// a row removes every listener of its toggle's value-changed event, whoever added it; Selected
// itself is left as it is. Main thread only.

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/io/Log.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace wp {

// Logged by every row that is asked to write a label it does not have.
inline constexpr std::string_view kRowMissingLabelError = "List row: the row has no label";

template <class Record>
class SelectableRow : public engine::Behaviour {
 public:
  using RecordPtr = std::shared_ptr<Record>;

  engine::Ref<engine::TextLabel> label;  // shows the bound record's text
  engine::Ref<engine::Toggle> toggle;    // its value changes drive Selected
  RecordPtr item;                        // null until set up
  engine::Event<RecordPtr> Selected;

  const RecordPtr& Item() const { return item; }

  // A row without a label logs the missing-label error and keeps everything else.
  void SetLabel(const std::string& text) {
    engine::TextLabel* l = label.Get();
    if (l == nullptr) {
      engine::Debug::LogError(kRowMissingLabelError);
      return;
    }
    l->text = text;
  }

  // Calls the handlers in the order they were added, with the bound record.
  void RaiseSelected() { Selected.Invoke(item); }

  void OnToggleChanged(bool isOn) {
    if (isOn) RaiseSelected();
  }

  void OnDestroy() override {
    if (engine::Toggle* t = toggle.Get()) t->onValueChanged.RemoveAllListeners();
  }

 protected:
  // Binds the record and joins the group (null: no group); listens to the toggle when asked.
  void Bind(const RecordPtr& record, engine::ToggleGroup* group, bool listen) {
    item = record;
    if (engine::Toggle* t = toggle.Get()) {
      t->SetGroup(group);
      if (listen) Listen();
    }
  }
  // Adds OnToggleChanged as one more listener of the toggle, when there is one.
  void Listen() {
    if (engine::Toggle* t = toggle.Get()) t->onValueChanged.AddListener(this, &SelectableRow::OnToggleChanged);
  }
};

}  // namespace wp
