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
    if (serial != lookupSerial_ || done.status() != AsyncOperationStatus::Succeeded) return;
    Show(done.result());
  });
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
