#pragma once
// The keyboard letter hub: turns the letters typed on the keyboard into one application event per
// letter, so that screens react to a typed letter without reading the keyboard themselves.
//
// One hub per process. It belongs on the object that survives scene loads (next to the data
// manager and the pack paths); a hub woken while the first one lives destroys its whole object.
// Handlers are bound to an owner, so the handler of a screen destroyed by a scene load is never
// called. Main thread only; the event is raised from the hub's Update, handlers in registration
// order.

#include <functional>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"

namespace wp {

class KeyboardLetterInput : public engine::Behaviour {
 public:
  using LetterEvent = engine::Event<char32_t>;

  // The letter event; each call carries one letter upper-cased with the current culture.
  LetterEvent letterTyped;
  // A combining mark typed (an accent, a vowel sign, a virama): it belongs to the letter typed
  // before it. Raised in typing order with the letter events.
  LetterEvent markTyped;

  // The letter as a reader sees it: one extended grapheme cluster, upper-cased with the current
  // culture and composed (engine::intl::LetterKey), so that a conjunct typed as its consonants and
  // virama, or "e" and a combining accent, is one letter. A letter that arrives in pieces (in one
  // composition or in a row of key presses) is raised at every piece that grows it, whole so far
  // each time: "क", then "क्", then "क्ष". A lone combining mark is no letter and raises nothing. Raised
  // after the letter and mark events of the same characters.
  using LetterTextEvent = engine::Event<std::string>;
  LetterTextEvent letterTextTyped;

  // The process-wide hub, null before the first one woke and after it was freed.
  static KeyboardLetterInput* Instance();

  // An owner's method; RemoveLetterListener(owner, method) removes its latest registration.
  template <class O>
  engine::ListenerId AddLetterListener(O* owner, void (O::*method)(char32_t)) {
    return letterTyped.AddListener(owner, method);
  }
  template <class O>
  bool RemoveLetterListener(O* owner, void (O::*method)(char32_t)) {
    return letterTyped.RemoveListener(owner, method);
  }
  // A closure that lives as long as its owner, or until removed by the returned id.
  engine::ListenerId AddLetterListener(const engine::Object* owner, std::function<void(char32_t)> handler) {
    return letterTyped.AddListener(owner, std::move(handler));
  }
  bool RemoveLetterListener(engine::ListenerId id) { return letterTyped.RemoveListener(id); }

  template <class O>
  engine::ListenerId AddMarkListener(O* owner, void (O::*method)(char32_t)) {
    return markTyped.AddListener(owner, method);
  }
  template <class O>
  bool RemoveMarkListener(O* owner, void (O::*method)(char32_t)) {
    return markTyped.RemoveListener(owner, method);
  }

  template <class O>
  engine::ListenerId AddLetterTextListener(O* owner, void (O::*method)(std::string)) {
    return letterTextTyped.AddListener(owner, method);
  }
  template <class O>
  bool RemoveLetterTextListener(O* owner, void (O::*method)(std::string)) {
    return letterTextTyped.RemoveListener(owner, method);
  }

  // True while the selected object carries a text input field (rich-text or legacy): typed
  // characters then belong to that field.
  static bool IsTypingInInputField();

  void Awake() override { InitSingleton(); }
  void Update() override { PollTypedLetters(); }

  // Becomes the instance, or destroys this object when a live hub exists already.
  void InitSingleton();
  // Raises the letter event once per letter typed since the last frame, and the mark event once
  // per combining mark, in typing order; other characters are dropped. Then the letter text event
  // for each letter those characters grew or began. While a text input field has the focus the
  // frame's characters are dropped too; they are not raised later.
  void PollTypedLetters();

 private:
  // The letter typed last as it was typed (neither cased nor composed), which the next piece may
  // grow; emptied by any other character and by typing into a field.
  std::string lastLetter_;
};

}  // namespace wp
