#include "engine/localization/LocalizedLabel.h"

#include "engine/localization/LocalizationSettings.h"
#include "engine/ui/Text.h"

namespace engine {

void LocalizedLabel::SetStringReference(LocalizedString reference) {
  if (reference == stringReference_) return;
  stringReference_ = std::move(reference);
  RefreshString();
}

void LocalizedLabel::RefreshString() {
  const std::uint64_t serial = ++lookupSerial_;
  if (stringReference_.IsEmpty()) return;  // also drops an answer still on its way
  auto op = stringReference_.GetLocalizedStringAsync();
  op->completed.AddListener(this, [this, serial](const LocalizedStringOperation& done) {
    if (serial != lookupSerial_ || done.status() != AsyncOperationStatus::Succeeded || IsGoing()) return;
    Show(done.result());
  });
}

// A label whose object (or an ancestor) is destroyed this frame shows no more answers, even though
// it lives until the frame ends.
bool LocalizedLabel::IsGoing() const {
  if (destroyPending()) return true;
  for (const GameObject* o = gameObject(); o != nullptr; o = o->parent()) {
    if (o->destroyPending()) return true;
  }
  return false;
}

void LocalizedLabel::Awake() {
  LocalizationSettings::selectedLocaleChanged().AddListener(this, &LocalizedLabel::OnSelectedLocaleChanged);
  listening_ = true;
}

void LocalizedLabel::OnEnable() { RefreshString(); }

void LocalizedLabel::OnDestroy() {
  if (!listening_) return;
  LocalizationSettings::selectedLocaleChanged().RemoveListener(this, &LocalizedLabel::OnSelectedLocaleChanged);
  listening_ = false;
}

void LocalizedLabel::OnSelectedLocaleChanged(const Locale&) { RefreshString(); }

void LocalizedLabel::Show(const std::string& text) {
  if (auto* label = GetComponent<TextBase>()) label->text = text;
  onUpdateString.Invoke(text);
}

}  // namespace engine
