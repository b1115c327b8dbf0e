#pragma once
// MissingLetterExercise: practises the word that the lookup screen shows. The word is shown with
// one or all of its letters replaced by blanks, and the letters typed on the keyboard (the
// keyboard hub's letter and mark events) fill them. A letter is what a reader calls one: a
// grapheme cluster ("é" written as "e" plus an accent, a Devanagari conjunct), compared in its
// composed form; a letter of several code points fills once all of them are typed in order (no
// feedback until then):
//
//   mode 0  the first character is hidden; typing it fills it
//   mode 1  one character at a random index is hidden; typing it fills it
//   mode 2  every character is hidden; the letters are typed from first to last
//   mode 3  every character is hidden; each press of the space key reveals the next one
//
// A right letter fills its blank and shows a praising text, a wrong one an encouraging text;
// after three wrong tries (in mode 2: three at the same position) the whole word is shown with the
// solution text, and typed letters are ignored until the next round. A base letter counts as
// right for a variant of it that the pack's letter table links to it (typing "a" where "á" is
// hidden), provided the base letter itself is in the table.
//
// A new round starts every time the lookup screen shows a word (also while the exercise is
// disabled), on every SetMode and when the exercise is enabled. The texts and the letter table
// are taken once, when the data are first ready; a later reload keeps them.
//
// The lookup screen reacts to the same letter event: while the exercise is in use the scene keeps
// the lookup screen busy, or every typed answer would also fetch a new word. Main thread only.

#include <string>
#include <vector>

#include "content/data/DataManager.h"
#include "content/text/PackTextKeys.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace wp {

class WordLookupScreen;

enum class LetterHideMode { FirstLetter = 0, RandomLetter = 1, WholeWordInOrder = 2, RevealLetterByLetter = 3 };

class MissingLetterExercise : public engine::Behaviour {
 public:
  static constexpr const char* kBlank = "_";
  static constexpr int kMaxWrongTries = 3;
  // Text-table keys, each list in its fixed order.
  static constexpr const char* kWrongTextKeys[] = {PackText("wrongAnswer1"), PackText("wrongAnswer2"),
                                                   PackText("wrongAnswer3")};
  static constexpr const char* kRightTextKeys[] = {PackText("rightAnswer1"), PackText("rightAnswer2"),
                                                   PackText("rightAnswer3")};
  static constexpr const char* kSolutionKey = PackText("solution");
  // What Render puts in place of the active blank (rich text), and around every other character
  // ("{0}" is the character). Both end in a space that separates the characters; the last one is
  // trimmed.
  static constexpr const char* kActiveBlankPiece = "<b><color=#3f72af>_</color></b> ";
  static constexpr const char* kCharacterFormat = "{0} ";

  engine::Ref<WordLookupScreen> lookupScreen;
  engine::Ref<engine::TextLabel> wordLabel;
  engine::Ref<engine::GameObject> feedbackPanel;
  engine::Ref<engine::TextLabel> feedbackLabel;
  // The strip behind the feedback text; it and the text take the look of the feedback shown, so
  // that a right answer never looks like a wrong one.
  struct FeedbackLook {
    engine::Color fill;
    engine::Color text;
  };
  engine::Ref<engine::Image> feedbackImage;
  // Objects of other screens that would give the answer away (what writes the word); hidden while
  // the card is shown (SetMissingLetterExerciseShown).
  std::vector<engine::Ref<engine::GameObject>> hiddenWhileShown;
  // Shown only in the reveal mode while a letter is left to reveal.
  engine::Ref<engine::GameObject> revealControl;
  // Shown only once the round is over (complete or solved): PractiseAnotherWord.
  engine::Ref<engine::GameObject> nextWordControl;
  FeedbackLook rightLook{engine::Color::Rgb(0xdff3e4), engine::Color::Rgb(0x1e7b3a)};
  FeedbackLook wrongLook{engine::Color::Rgb(0xfbe3e1), engine::Color::Rgb(0xb3261e)};
  FeedbackLook solutionLook{engine::Color::Rgb(0xe6ecf5), engine::Color::Rgb(0x3f72af)};
  std::vector<std::string> wrongTexts;
  std::vector<std::string> rightTexts;
  std::string solutionText;
  LetterMap letters;
  int wrongTries = 0;                     // of the round; in mode 2 since the last right letter
  int nextIndex = 0;                      // next character in modes 2 and 3
  int hiddenIndex = -1;                   // hidden character in modes 0 and 1; -1 when none
  std::string word;                       // the current word lower-cased (current culture)
  std::vector<std::string> shownLetters;  // the word's letters as shown; kBlank marks a blank
  int mode = 0;                           // a LetterHideMode value; others hide nothing and are reported

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  // Mode 3: a space key press reveals the next character.
  void Update() override;

  // Starts a round on the lookup screen's current word; without one, warns and keeps the round.
  void NewRound();
  // Stores the mode (an equal one too) and starts a new round.
  void SetMode(int newMode);
  // A typed letter (from the keyboard hub); ignored once the round is over.
  void OnLetterTyped(char32_t letter);
  // A typed combining mark (from the keyboard hub): it goes on the letter typed before it.
  void OnMarkTyped(char32_t mark);
  // Reveals the next hidden character in order, whatever the mode.
  void RevealNextLetter();
  // Asks the lookup screen for another word at random; its entry-shown starts the next round.
  void PractiseAnotherWord();
  void CheckHiddenLetter(char32_t letter);
  void CheckNextLetter(char32_t letter);
  // Whether the lower-case letter is the base letter of the word's character at index, by the
  // letter table (the base letter must itself be a key of the table).
  bool IsBaseLetterMatch(char32_t letter, int index) const;
  // Shows a right or wrong text, avoiding the text shown now when the list has another one.
  void ShowFeedback(bool right);
  void ShowSolution();
  // Writes shownLetters into wordLabel.
  void Render();
  // No blank left (also for an empty word or before the first round).
  bool IsComplete() const;

  // One-shot ready handlers: each removes itself when it runs.
  void BuildTexts();
  void LoadLetters();
  void SubscribeToLookup();

 private:
  // Checks what was typed toward the letter at the index; advanceOnRight is the mode-2 form.
  void CheckLetterAt(const std::string& typed, int index, bool advanceOnRight);
  // Adds the piece (a letter or a mark) to what was typed toward the active blank and checks it.
  void Typed(const std::string& piece, bool mark);
  void RevealStep();
  void ShowFeedbackPanel(const FeedbackLook& look);
  int ActiveIndex() const;
  // Shows the reveal and next-word controls that fit the mode and the round's state.
  void ShowRoundControls();
  int Length() const { return static_cast<int>(wordLetters_.size()); }

  std::vector<std::string> wordLetters_;  // the letters of word
  std::string typed_;                     // the start of a letter of several code points, typed so far
  bool letterListenerAdded_ = false;
};

}  // namespace wp
