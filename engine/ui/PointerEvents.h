#pragma once
// Pointer events of the interface, delivered to components that implement these interfaces.
//
// The target of an event is the nearest object, from the topmost raycast target under the pointer
// up through its ancestors, that has a component implementing the event's interface. Every such
// component of that object receives it.

#include "engine/core/GameObject.h"

namespace engine {

struct PointerEventData {
  Vector2 position;       // window pixels, origin top-left
  Vector2 delta;          // since the previous frame
  Vector2 pressPosition;  // where the button went down
  int button = 0;         // 0 left, 1 right, 2 middle
  float scrollDelta = 0;  // wheel steps, positive away from the user (scrolls up)
  // The topmost raycast target under the pointer (null over nothing); valid during the call only.
  GameObject* hovered = nullptr;
};

class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(const PointerEventData& data) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(const PointerEventData& data) = 0;
};
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& data) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& data) = 0;
};
// Raised on button release over the object that received the press, unless a drag of another
// object began in between.
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& data) = 0;
};
// A drag begins once the pointer moved a few pixels with the button held; it goes to the nearest
// drag handler above the pressed object.
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnBeginDrag(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData& data) = 0;
  virtual void OnEndDrag(const PointerEventData&) {}
};
class IScrollHandler {
 public:
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(const PointerEventData& data) = 0;
};

}  // namespace engine
