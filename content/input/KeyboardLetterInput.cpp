#include "content/input/KeyboardLetterInput.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/Input.h"
#include "engine/io/Log.h"
#include "engine/text/Letters.h"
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

namespace {

// The zero-width joiner and non-joiner steer how Indic and Arabic letters join; they belong to the
// letter they follow.
bool IsJoinControl(char32_t c) { return c == U'\u200C' || c == U'\u200D'; }

// The run's clusters; a run of ASCII letters (most keystrokes) is one letter per byte without
// asking ICU.
std::vector<std::string> LettersOf(const std::string& run) {
  if (std::all_of(run.begin(), run.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::vector<std::string> letters;
    letters.reserve(run.size());
    for (char c : run) letters.emplace_back(1, c);
    return letters;
  }
  return engine::intl::Letters(run);
}

}  // namespace

void KeyboardLetterInput::PollTypedLetters() {
  if (IsTypingInInputField()) {
    lastLetter_.clear();
    return;
  }
  const std::string& typed = engine::Input::inputString();
  if (typed.empty()) return;
  const engine::Culture culture = engine::Culture::Current();
  // Runs of letters, marks and joiners, each continuing the letter typed before it.
  std::vector<std::string> runs(1, lastLetter_);
  for (const char32_t c : engine::intl::CodePoints(typed)) {
    if (engine::intl::IsMark(c)) {
      markTyped.Invoke(c);
    } else if (engine::intl::IsLetter(c)) {
      const char32_t upper = engine::intl::ToUpper(c, culture);
      engine::Debug::Log("Letter typed: " + engine::intl::FromCodePoint(upper));
      letterTyped.Invoke(upper);
    } else if (!IsJoinControl(c)) {
      if (!runs.back().empty()) runs.emplace_back();
      continue;
    }
    runs.back() += engine::intl::FromCodePoint(c);
  }
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const std::string& run = runs[r];
    if (run.empty()) continue;
    const std::vector<std::string> letters = LettersOf(run);
    // The first letter of the first run was raised already unless this frame's pieces grew it.
    const std::size_t first = r == 0 && !lastLetter_.empty() && letters.front() == lastLetter_ ? 1 : 0;
    for (std::size_t i = first; i < letters.size(); ++i) {
      const std::u32string points = engine::intl::CodePoints(letters[i]);
      if (points.empty() || !engine::intl::IsLetter(points.front())) continue;  // a lone mark
      letterTextTyped.Invoke(engine::intl::LetterKey(letters[i], culture));
    }
  }
  lastLetter_ = runs.back().empty() ? std::string() : LettersOf(runs.back()).back();
}

}  // namespace wp
