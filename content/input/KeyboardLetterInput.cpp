#include "content/input/KeyboardLetterInput.h"

#include <string>

#include "engine/core/EventSystem.h"
#include "engine/core/Input.h"
#include "engine/io/Log.h"
#include "engine/text/Text.h"

namespace wp {

namespace {

engine::Ref<KeyboardLetterInput>& InstanceRef() {
  static engine::Ref<KeyboardLetterInput> instance;
  return instance;
}

}  // namespace

KeyboardLetterInput* KeyboardLetterInput::Instance() { return InstanceRef().Get(); }

bool KeyboardLetterInput::IsTypingInInputField() { return engine::EventSystem::current().textInputFocused(); }

void KeyboardLetterInput::InitSingleton() {
  if (InstanceRef().IsAlive() && InstanceRef().Get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  InstanceRef() = this;
}

void KeyboardLetterInput::PollTypedLetters() {
  if (IsTypingInInputField()) return;
  const std::string& typed = engine::Input::inputString();
  if (typed.empty()) return;
  const engine::Culture culture = engine::Culture::Current();
  for (const char32_t c : engine::intl::CodePoints(typed)) {
    if (engine::intl::IsMark(c)) {
      markTyped.Invoke(c);
      continue;
    }
    if (!engine::intl::IsLetter(c)) continue;
    const char32_t upper = engine::intl::ToUpper(c, culture);
    engine::Debug::Log("Letter typed: " + engine::intl::FromCodePoint(upper));
    letterTyped.Invoke(upper);
  }
}

}  // namespace wp
