#pragma once
// The selected object of the interface. Selecting raises OnDeselect on the components of the
// previous object that implement ISelectHandler, then OnSelect on the new one's.

#include "engine/core/GameObject.h"

namespace engine {

class ISelectHandler {
 public:
  virtual ~ISelectHandler() = default;
  virtual void OnSelect() {}
  virtual void OnDeselect() {}
};

// Implemented by text input widgets: while the selected object carries one, typed characters
// belong to that field and not to keyboard shortcuts or letter handlers.
class ITextInputTarget {
 public:
  virtual ~ITextInputTarget() = default;
};

class EventSystem {
 public:
  static EventSystem& current();

  GameObject* currentSelectedGameObject() const { return selected_.Get(); }
  void SetSelectedGameObject(GameObject* object);
  // True when the selected object carries a text input widget.
  bool textInputFocused() const;

 private:
  Ref<GameObject> selected_;
};

}  // namespace engine
