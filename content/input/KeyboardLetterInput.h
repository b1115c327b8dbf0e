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

  // True while the selected object carries a text input field (rich-text or legacy): typed
  // characters then belong to that field.
  static bool IsTypingInInputField();

  void Awake() override { InitSingleton(); }
  void Update() override { PollTypedLetters(); }

  // Becomes the instance, or destroys this object when a live hub exists already.
  void InitSingleton();
  // Raises the letter event once per letter typed since the last frame, and the mark event once
  // per combining mark, in typing order; other characters are dropped. While a text input field has the focus the
  // frame's characters are dropped too; they are not raised later.
  void PollTypedLetters();
};

}  // namespace wp
