#pragma once
// The missing-letter exercise as a card: a title, the word with its blanks, the feedback strip,
// the four mode choices, a reveal control (in the reveal mode) and, once a round is over, a
// control that practises another word. The card stretches over the parent it is built
// under, so the caller gives the parent the rectangle it wants (about 760 x 420 canvas units reads
// best; the word and the strip follow the card's size).
//
// The card starts hidden. Show it with SetMissingLetterExerciseShown, which also keeps the lookup
// screen busy while the card is up, so that a typed answer does not fetch a new word; its close
// button hides it again and frees the lookup screen.
//
// Build inside a build scope (a scene builder), with the lookup screen already made: the exercise
// takes its new rounds from that screen's entry-shown callback.

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"
#include "screens/learning/MissingLetterExercise.h"

namespace wp {

struct MissingLetterExerciseView {
  engine::GameObject* root = nullptr;  // the card, carrying the exercise
  MissingLetterExercise* exercise = nullptr;
  std::vector<engine::Toggle*> modeToggles;  // in LetterHideMode order; the first is on
  engine::Button* revealButton = nullptr;    // RevealNextLetter; shown in the reveal mode only
  engine::Button* nextWordButton = nullptr;  // shown once a round is over: practises another word
  engine::Button* closeButton = nullptr;     // hides the card
};

MissingLetterExerciseView BuildMissingLetterExercise(engine::GameObject* parent, WordLookupScreen* lookup);

// Shows or hides the exercise's card and sets the lookup screen busy while it is shown. While it
// is shown the exercise's hiddenWhileShown are hidden and the stage plays the word's first video
// only; closing it shows them and the chosen media mode again.
void SetMissingLetterExerciseShown(MissingLetterExercise& exercise, bool shown);
// Wires the practise control: usable only once the lookup shows a word (practising needs one); a
// click opens the exercise on that word.
void OfferPractiseWithAWord(engine::Button& practise, MissingLetterExercise& exercise);

}  // namespace wp
