#include "engine/localization/TextKeyLabel.h"

#include <utility>

#include "engine/io/Log.h"
#include "engine/text/Casing.h"

namespace engine {

LocalizedString TextKeyLabel::stringReference() const {
  if (source != TextSources::kLocalization) return {};
  return {table, key};
}

void TextKeyLabel::SetStringReference(LocalizedString reference) {
  if (source == TextSources::kLocalization && reference == stringReference()) return;
  const bool switching = source != TextSources::kLocalization;
  if (switching) StopFollowing();
  source = TextSources::kLocalization;
  table = std::move(reference.table);
  key = std::move(reference.key);
  if (switching && enabled_) StartFollowing();
  Refresh();
}

void TextKeyLabel::Awake() { label = gameObject()->GetComponent<TextLabel>(); }

void TextKeyLabel::OnEnable() {
  enabled_ = true;
  if (StartFollowing() && following_->IsReady()) Refresh();
}

void TextKeyLabel::OnDisable() {
  enabled_ = false;
  StopFollowing();
}

bool TextKeyLabel::StartFollowing() {
  TextSource* s = TextSources::Find(source);
  if (s == nullptr) {
    Debug::LogError("A text-key label found no text source '" + source + "': " + gameObject()->name());
    return false;
  }
  std::optional<ListenerId> id = s->Follow(*this);
  if (!id) return false;
  following_ = s;
  followId_ = *id;
  return true;
}

void TextKeyLabel::StopFollowing() {
  if (following_ == nullptr) return;
  following_->Unfollow(followId_);
  following_ = nullptr;
}

void TextKeyLabel::Refresh() {
  const std::uint64_t serial = ++lookupSerial_;  // also drops an answer still on its way
  TextSource* s = TextSources::Find(source);
  if (s == nullptr) return;
  s->Lookup(this, table, key, [this, serial](const std::string& text) {
    if (serial != lookupSerial_ || IsGoing()) return;
    Show(text);
  });
}

// A label whose object (or an ancestor) is destroyed this frame shows no more answers, even though
// it lives until the frame ends.
bool TextKeyLabel::IsGoing() const {
  if (destroyPending()) return true;
  for (const GameObject* o = gameObject(); o != nullptr; o = o->parent()) {
    if (o->destroyPending()) return true;
  }
  return false;
}

void TextKeyLabel::Show(std::string text) {
  if (capitalizeFirst) text = intl::CapitalizeFirst(text);
  if (addSuffix) text += suffix;
  TextBase* target = label.Get();
  if (target == nullptr) target = GetComponent<TextBase>();
  if (target == nullptr) return;
  target->text = text;
  onUpdateString.Invoke(text);
}

TextKeyLabel* AddLocalizedLabel(GameObject* object, LocalizedString reference) {
  BuildScope scope;  // wakes and enables the label once its source is set
  auto* label = object->AddComponent<TextKeyLabel>();
  label->source = TextSources::kLocalization;
  label->SetStringReference(std::move(reference));
  return label;
}

}  // namespace engine
