#pragma once
// The word row of the word browser: a label and a toggle bound to one word. Switching the toggle
// on raises Selected with the bound word (the record itself); the row that its group switches off
// stays silent.
//
// The editors keep rows of their own with this contract; the learning screens do not depend on
// the editors (the editors build on the learning screens' video panel), so this row lives here,
// in its own namespace.
//
// Owners instantiate the row under their list, call Setup once, add their handler to Selected and
// remove it before they destroy the row. A scrolling list that reuses its rows calls Setup once
// and Show each time the row is given another word. Destroying the row removes every listener of
// its toggle.
// Main thread only.

#include "content/records/ContentRecords.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace wp::learning {

class WordListItem : public engine::Behaviour {
 public:
  engine::Ref<engine::TextLabel> label;
  engine::Ref<engine::Toggle> toggle;
  WordPtr item;
  engine::Event<WordPtr> Selected;

  const WordPtr& Item() const { return item; }

  // Binds the word, joins the group (none: no group) and listens to the toggle, then writes the
  // label. Each call adds one toggle listener.
  void Setup(const WordPtr& word, engine::ToggleGroup* group);
  // Binds another word and writes the label; the toggle, its group and listeners stay.
  void Show(const WordPtr& word);
  // A row without a label logs an error and keeps its text.
  void SetLabel(const std::string& text);
  void RaiseSelected();
  void OnToggleChanged(bool isOn);

  void OnDestroy() override;
};

}  // namespace wp::learning
