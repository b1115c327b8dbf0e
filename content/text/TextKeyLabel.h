#pragma once
// A label that shows one text of the pack's text table by its key (DataManager::GetText) and
// shows it again after every full load, so that scene labels follow the pack that is loaded.
//
// The key, the suffix flag, the capitalisation flag and the suffix are set in the scene. The label
// is the rich-text label of the same object, taken when the behaviour wakes.
//
// Registration pairs with activation: each OnEnable registers Refresh on the data manager's ready
// event once (also when the data are ready already, after showing the text at once), each
// OnDisable removes that registration. A label without a key, or enabled while no data manager
// lives, logs, keeps the text the scene gave it and registers nothing. Main thread only.

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"

namespace wp {

class TextKeyLabel : public engine::Behaviour {
 public:
  // Appended after the text when addSuffix is set.
  static constexpr const char* kDefaultSuffix = ":";

  std::string key;
  bool addSuffix = false;
  bool capitalizeFirst = false;
  engine::Ref<engine::TextLabel> label;
  std::string suffix;

  TextKeyLabel() : suffix(kDefaultSuffix) {}

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // Shows the key's text: the first character upper-cased (current culture) when capitalizeFirst
  // is set, then the suffix once when addSuffix is set. Runs after every full load while enabled.
  void Refresh();

 private:
  bool registered_ = false;
};

// Shows the pack text of key in the rich label of object (its own, else the first one below it):
// adds a TextKeyLabel there. Null (and a warning) when there is no label.
TextKeyLabel* ShowPackText(engine::GameObject* object, const char* key);

}  // namespace wp
