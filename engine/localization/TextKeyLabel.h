#pragma once
// A label that shows one text by its key, taken from a text source (TextSource.h), and shows it
// again each time the source's texts change: after every full load for the application's texts,
// after every change of the selected locale for the localisation tables.
//
// The source, the table, the key, the suffix flag, the capitalisation flag and the suffix are set in
// the scene (or by SetStringReference, which names the localisation tables). The label is the
// rich-text label of the same object, taken when the behaviour wakes; without one, the object's
// first text component is used.
//
// Following pairs with activation: each OnEnable asks the source to follow the label (once) and,
// when the source is ready, looks the text up at once; each OnDisable ends that. What a label
// without a key does is the source's: the application's texts log a warning with the object's name
// and never refresh it, the localisation tables wait quietly for a reference. A label whose source
// is not registered logs an error and keeps the text the scene gave it.
//
// Only the latest lookup is shown: an answer that arrives after a newer lookup was started, or
// after the label's object began to be destroyed, is dropped. A failed lookup changes nothing.
// Main thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/localization/LocalizedString.h"
#include "engine/localization/TextSource.h"
#include "engine/ui/Text.h"

namespace engine {

class TextKeyLabel : public Behaviour {
 public:
  // Appended after the text when addSuffix is set.
  static constexpr const char* kDefaultSuffix = ":";

  std::string key;
  bool addSuffix = false;
  bool capitalizeFirst = false;
  Ref<TextLabel> label;
  std::string suffix;
  // The registered source the key is looked up in, and its table when the source has tables.
  std::string source = TextSources::kApplication;
  std::string table;

  TextKeyLabel() : suffix(kDefaultSuffix) {}

  // The key in the localisation tables, when that is the source; empty otherwise.
  LocalizedString stringReference() const;
  // Shows a localisation-table string: names that source and looks the reference up; setting the
  // reference the label already shows does nothing.
  void SetStringReference(LocalizedString reference);
  // Looks the current reference up again.
  void RefreshString() { Refresh(); }

  // The text shown, each time a lookup succeeds (after capitalisation and suffix).
  Event<const std::string&> onUpdateString;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // Looks the key up and shows its text: the first character upper-cased (current culture) when
  // capitalizeFirst is set, then the suffix once when addSuffix is set. Runs after every change of
  // the source's texts while enabled.
  void Refresh();

 private:
  // Asks the source to call Refresh on its changes; false (logged by whoever found the fault) when
  // it will not.
  bool StartFollowing();
  void StopFollowing();
  bool IsGoing() const;
  void Show(std::string text);

  // Between OnEnable and OnDisable.
  bool enabled_ = false;
  TextSource* following_ = nullptr;
  ListenerId followId_{};
  std::uint64_t lookupSerial_ = 0;
};

// Adds a text-key label over the localisation tables to object, showing reference (an empty one
// waits for SetStringReference). The label wakes with that source already set, so it never asks
// the application's texts.
TextKeyLabel* AddLocalizedLabel(GameObject* object, LocalizedString reference = {});

}  // namespace engine
