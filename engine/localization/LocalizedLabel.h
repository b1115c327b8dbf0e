#pragma once
// Shows a localised string on its object's TextLabel and follows the selected locale.
//
// The text is looked up (asynchronously, so it arrives on a later frame) when the string reference
// is set, each time the behaviour is enabled, and each time the selected locale changes. Only the
// latest lookup is shown: an answer that arrives after a newer lookup was started is dropped.
// Each answer sets the TextLabel's text (when the object has one) and raises onUpdateString with
// it. A failed lookup (missing table or key, already logged) changes nothing: the label keeps the
// text it had. An empty reference is not looked up.
//
// The locale handler is added in Awake and removed in OnDestroy.

#include <cstdint>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/localization/Locale.h"
#include "engine/localization/LocalizedString.h"

namespace engine {

class LocalizedLabel : public Behaviour {
 public:
  const LocalizedString& stringReference() const { return stringReference_; }
  // Replaces the reference and looks it up; setting the reference it already holds does nothing.
  void SetStringReference(LocalizedString reference);
  // Looks the current reference up again.
  void RefreshString();

  // The resolved text, each time a lookup succeeds.
  Event<const std::string&> onUpdateString;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void OnSelectedLocaleChanged(const Locale& locale);
  void Show(const std::string& text);

  LocalizedString stringReference_;
  bool IsGoing() const;
  std::uint64_t lookupSerial_ = 0;
  bool listening_ = false;
};

}  // namespace engine
