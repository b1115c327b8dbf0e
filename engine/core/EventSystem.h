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

class EventSystem {
 public:
  static EventSystem& current();

  GameObject* currentSelectedGameObject() const { return selected_.Get(); }
  void SetSelectedGameObject(GameObject* object);

 private:
  Ref<GameObject> selected_;
};

}  // namespace engine
