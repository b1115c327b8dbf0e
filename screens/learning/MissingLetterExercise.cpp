#include "screens/learning/MissingLetterExercise.h"

#include <algorithm>
#include <string_view>

#include "content/input/KeyboardLetterInput.h"
#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/io/Log.h"
#include "engine/text/Casing.h"
#include "engine/text/CodePoints.h"
#include "engine/text/Letters.h"
#include "screens/learning/WordLookupScreen.h"

namespace wp {

namespace {

constexpr std::string_view kNoWordWarning = "Missing-letter exercise: there is no word to practise";
constexpr std::string_view kRightLetter = "Missing-letter exercise: right letter";
constexpr std::string_view kWordComplete = "Missing-letter exercise: word complete";
constexpr std::string_view kNoFeedbackTexts = "Missing-letter exercise: no feedback texts to show";
// Random draws of a feedback text before the first text that differs from the shown one is taken.
constexpr int kFeedbackDraws = 8;

// "{0}" in the format replaced by the argument.
std::string FormatOne(std::string_view format, std::string_view argument) {
  std::string out(format);
  if (const auto at = out.find("{0}"); at != std::string::npos) out.replace(at, 3, argument);
  return out;
}

std::string UnsupportedModeError(int mode) {
  return FormatOne("Missing-letter exercise: unsupported mode {0}", std::to_string(mode));
}

std::string WrongTriesLine(int tries, int limit) {
  return "Missing-letter exercise: wrong letter, try " + std::to_string(tries) + " of " + std::to_string(limit);
}

}  // namespace

// ---- life cycle ----

void MissingLetterExercise::Start() {
  SubscribeToLookup();
  DataManager* data = DataManager::Instance();
  if (!data) return;
  if (data->IsReady()) {
    BuildTexts();
    LoadLetters();
    return;
  }
  data->AddReadyListener(this, &MissingLetterExercise::BuildTexts);
  data->AddReadyListener(this, &MissingLetterExercise::LoadLetters);
}

void MissingLetterExercise::OnEnable() {
  if (KeyboardLetterInput* keyboard = KeyboardLetterInput::Instance()) {
    keyboard->AddLetterListener(this, &MissingLetterExercise::OnLetterTyped);
    keyboard->AddMarkListener(this, &MissingLetterExercise::OnMarkTyped);
    letterListenerAdded_ = true;
  }
  NewRound();
}

void MissingLetterExercise::OnDisable() {
  if (!letterListenerAdded_) return;
  letterListenerAdded_ = false;
  if (KeyboardLetterInput* keyboard = KeyboardLetterInput::Instance()) {
    keyboard->RemoveLetterListener(this, &MissingLetterExercise::OnLetterTyped);
    keyboard->RemoveMarkListener(this, &MissingLetterExercise::OnMarkTyped);
  }
}

void MissingLetterExercise::Update() {
  if (mode != static_cast<int>(LetterHideMode::RevealLetterByLetter) || IsComplete()) return;
  if (engine::Input::GetKeyDown(engine::KeyCode::Space)) RevealStep();
}

void MissingLetterExercise::SubscribeToLookup() {
  // Bound to this exercise: the lookup screen drops it when the exercise is gone.
  if (WordLookupScreen* lookup = lookupScreen.Get())
    lookup->entryShown.AddListener(this, &MissingLetterExercise::NewRound);
}

void MissingLetterExercise::BuildTexts() {
  DataManager* data = DataManager::Instance();
  if (!data) return;
  data->RemoveReadyListener(this, &MissingLetterExercise::BuildTexts);
  for (const char* key : kWrongTextKeys) wrongTexts.push_back(data->GetText(key));
  for (const char* key : kRightTextKeys) rightTexts.push_back(data->GetText(key));
  solutionText = data->GetText(kSolutionKey);
}

void MissingLetterExercise::LoadLetters() {
  DataManager* data = DataManager::Instance();
  if (!data) return;
  data->RemoveReadyListener(this, &MissingLetterExercise::LoadLetters);
  letters = data->GetAllLetters();
}

// ---- rounds ----

void MissingLetterExercise::NewRound() {
  WordLookupScreen* lookup = lookupScreen.Get();
  const WordPtr entry = lookup ? lookup->CurrentEntry() : nullptr;
  if (!entry) {
    engine::Debug::LogWarning(kNoWordWarning);
    return;
  }
  // A word without a text is practised as the empty word: nothing to hide.
  word = engine::intl::ToLowerSimple(entry->text.value_or(""));
  wordLetters_ = engine::intl::Letters(word);
  shownLetters = wordLetters_;
  typed_.clear();
  hiddenIndex = -1;
  wrongTries = 0;
  nextIndex = 0;
  if (engine::GameObject* panel = feedbackPanel.Get()) panel->SetActive(false);

  switch (mode) {
    case static_cast<int>(LetterHideMode::FirstLetter):
      if (!shownLetters.empty()) {
        shownLetters[0] = kBlank;
        hiddenIndex = 0;
      }
      break;
    case static_cast<int>(LetterHideMode::RandomLetter):
      if (!shownLetters.empty()) {
        hiddenIndex = engine::Random::Range(0, Length());
        shownLetters[static_cast<size_t>(hiddenIndex)] = kBlank;
      }
      break;
    case static_cast<int>(LetterHideMode::WholeWordInOrder):
    case static_cast<int>(LetterHideMode::RevealLetterByLetter):
      shownLetters.assign(shownLetters.size(), kBlank);
      break;
    default:
      engine::Debug::LogError(UnsupportedModeError(mode));
      break;
  }
  Render();
}

void MissingLetterExercise::SetMode(int newMode) {
  mode = newMode;
  NewRound();
}

bool MissingLetterExercise::IsComplete() const {
  return std::find(shownLetters.begin(), shownLetters.end(), kBlank) == shownLetters.end();
}

int MissingLetterExercise::ActiveIndex() const {
  switch (mode) {
    case static_cast<int>(LetterHideMode::FirstLetter):
    case static_cast<int>(LetterHideMode::RandomLetter):
      return hiddenIndex;
    case static_cast<int>(LetterHideMode::WholeWordInOrder):
    case static_cast<int>(LetterHideMode::RevealLetterByLetter):
      return nextIndex;
    default:
      return -1;
  }
}

void MissingLetterExercise::Render() {
  const int active = ActiveIndex();
  std::string shown;
  for (size_t i = 0; i < shownLetters.size(); ++i) {
    const std::string& letter = shownLetters[i];
    if (static_cast<int>(i) == active && letter == kBlank) {
      shown += kActiveBlankPiece;
    } else {
      shown += FormatOne(kCharacterFormat, letter);
    }
  }
  shown = engine::intl::ToLowerSimple(engine::intl::TrimEnd(shown));
  if (engine::TextLabel* label = wordLabel.Get()) label->text = std::move(shown);
  ShowRoundControls();
}

void MissingLetterExercise::ShowRoundControls() {
  const bool over = IsComplete();
  if (engine::GameObject* reveal = revealControl.Get())
    reveal->SetActive(!over && mode == static_cast<int>(LetterHideMode::RevealLetterByLetter));
  if (engine::GameObject* next = nextWordControl.Get()) next->SetActive(over);
}

void MissingLetterExercise::PractiseAnotherWord() {
  WordLookupScreen* lookup = lookupScreen.Get();
  DataManager* data = DataManager::Instance();
  if (!lookup || !data) return;
  // Another word than the one just practised, when the pack (and its filter) has one.
  WordPtr next;
  for (int draw = 0; draw < kFeedbackDraws && (!next || next == lookup->CurrentEntry()); ++draw)
    next = data->GetRandomWord();
  if (!next) {
    lookup->ShowRandomEntry();  // says that there is no word
    return;
  }
  lookup->ShowEntry(next);  // its entry-shown starts the round
}

// ---- typed letters ----

void MissingLetterExercise::OnLetterTyped(char32_t letter) {
  Typed(engine::intl::FromCodePoint(engine::intl::ToLower(letter)), false);
}

void MissingLetterExercise::OnMarkTyped(char32_t mark) { Typed(engine::intl::FromCodePoint(mark), true); }

void MissingLetterExercise::Typed(const std::string& piece, bool mark) {
  if (wrongTries >= kMaxWrongTries || IsComplete()) return;
  int index = -1;
  bool advance = false;
  switch (mode) {
    case static_cast<int>(LetterHideMode::FirstLetter):
    case static_cast<int>(LetterHideMode::RandomLetter):
      index = hiddenIndex;
      break;
    case static_cast<int>(LetterHideMode::WholeWordInOrder):
      index = nextIndex;
      advance = true;
      break;
    default:
      return;  // mode 3 reveals with the space key only
  }
  if (index < 0 || index >= Length()) return;
  // A mark with no letter typed before it toward this blank has nothing to go on.
  if (mark && typed_.empty()) return;
  const std::string expected = engine::intl::Composed(wordLetters_[static_cast<size_t>(index)]);
  // True for the start of the letter, short of all of it (a consonant before its virama).
  auto isStart = [&expected](const std::string& typed) {
    const std::string composed = engine::intl::Composed(typed);
    return composed.size() < expected.size() && expected.compare(0, composed.size(), composed) == 0;
  };
  std::string candidate = typed_ + piece;
  // A letter that does not go on with the start typed so far begins anew.
  if (!typed_.empty() && !mark && !isStart(candidate) && !engine::intl::SameLetters(candidate, expected)) {
    candidate = piece;
  }
  typed_.clear();
  const std::u32string points = engine::intl::CodePoints(candidate);
  const bool baseLetter = points.size() == 1 && IsBaseLetterMatch(points.front(), index);
  if (!baseLetter && isStart(candidate)) {
    typed_ = std::move(candidate);  // no feedback until the letter is whole
    return;
  }
  CheckLetterAt(candidate, index, advance);
}

void MissingLetterExercise::CheckHiddenLetter(char32_t letter) {
  if (hiddenIndex < 0 || hiddenIndex >= Length()) return;
  typed_.clear();
  CheckLetterAt(engine::intl::FromCodePoint(engine::intl::ToLower(letter)), hiddenIndex, false);
}

void MissingLetterExercise::CheckNextLetter(char32_t letter) {
  if (wordLetters_.empty() || nextIndex < 0 || nextIndex >= Length()) return;
  typed_.clear();
  CheckLetterAt(engine::intl::FromCodePoint(engine::intl::ToLower(letter)), nextIndex, true);
}

void MissingLetterExercise::CheckLetterAt(const std::string& typed, int index, bool advanceOnRight) {
  const auto at = static_cast<size_t>(index);
  const std::u32string points = engine::intl::CodePoints(typed);
  const bool right = engine::intl::SameLetters(typed, wordLetters_[at]) ||
                     (points.size() == 1 && IsBaseLetterMatch(points.front(), index));
  if (right) {
    shownLetters[at] = wordLetters_[at];
    if (advanceOnRight) {
      ++nextIndex;
      wrongTries = 0;
    }
    Render();
    engine::Debug::Log(kRightLetter);
    ShowFeedback(true);
    return;
  }
  ++wrongTries;
  engine::Debug::Log(WrongTriesLine(wrongTries, kMaxWrongTries));
  if (wrongTries >= kMaxWrongTries) {
    ShowSolution();
  } else {
    ShowFeedback(false);
  }
}

bool MissingLetterExercise::IsBaseLetterMatch(char32_t letter, int index) const {
  if (index < 0 || index >= Length()) return false;
  const std::string typed = engine::intl::FromCodePoint(letter);
  if (!letters.Contains(typed)) return false;
  const std::string variant = engine::intl::Composed(wordLetters_[static_cast<size_t>(index)]);
  for (const auto& [name, info] : letters) {
    if (info && info->baseLetter == typed && info->name == variant) return true;
  }
  return false;
}

// ---- feedback ----

void MissingLetterExercise::ShowFeedbackPanel(const FeedbackLook& look) {
  if (engine::GameObject* panel = feedbackPanel.Get()) panel->SetActive(true);
  if (engine::Image* fill = feedbackImage.Get()) fill->color = look.fill;
  if (engine::TextLabel* label = feedbackLabel.Get()) label->color = look.text;
}

void MissingLetterExercise::ShowFeedback(bool right) {
  const std::vector<std::string>& texts = right ? rightTexts : wrongTexts;
  if (texts.empty()) {
    // The texts arrive with the first ready event; before it there is nothing to say.
    engine::Debug::LogWarning(kNoFeedbackTexts);
    return;
  }
  ShowFeedbackPanel(right ? rightLook : wrongLook);
  engine::TextLabel* label = feedbackLabel.Get();
  const std::string shown = label ? label->text : std::string();
  const int count = static_cast<int>(texts.size());
  const std::string* drawn = &texts[static_cast<size_t>(engine::Random::Range(0, count))];
  if (count >= 2 && *drawn == shown) {
    for (int draw = 1; draw < kFeedbackDraws && *drawn == shown; ++draw) {
      drawn = &texts[static_cast<size_t>(engine::Random::Range(0, count))];
    }
    // Still the shown text: take the first one that differs, when any does.
    if (*drawn == shown) {
      for (const std::string& text : texts) {
        if (text != shown) {
          drawn = &text;
          break;
        }
      }
    }
  }
  if (label) label->text = *drawn;
}

void MissingLetterExercise::ShowSolution() {
  shownLetters = wordLetters_;
  typed_.clear();
  Render();
  ShowFeedbackPanel(solutionLook);
  if (engine::TextLabel* label = feedbackLabel.Get()) label->text = solutionText;
}

// ---- revealing ----

void MissingLetterExercise::RevealNextLetter() {
  // Characters already shown (all but the blank in modes 0 and 1) are passed over, so that every
  // press shows a letter while one is hidden.
  while (nextIndex >= 0 && nextIndex < Length() && shownLetters[static_cast<size_t>(nextIndex)] != kBlank) ++nextIndex;
  RevealStep();
}

void MissingLetterExercise::RevealStep() {
  if (wordLetters_.empty() || nextIndex < 0 || nextIndex >= Length()) return;
  typed_.clear();
  const auto at = static_cast<size_t>(nextIndex);
  shownLetters[at] = wordLetters_[at];
  ++nextIndex;
  Render();
  if (nextIndex == Length()) engine::Debug::Log(kWordComplete);
}

}  // namespace wp
