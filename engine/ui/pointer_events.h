#pragma once
// Pointer callbacks the EventSystem delivers to components. A component takes part by also deriving
// from the interfaces it wants:  class Tile : public Component, public IPointerClickHandler { ... };
//
// Enter and exit go to every object on the hovered chain (the hit object and its ancestors) that joins
// or leaves it. Every other callback goes to the first object, from the hit object upward, that has an
// active, enabled component implementing the interface, and there to each such component.
#include "engine/core/math.h"

namespace engine {

class GameObject;

// Pointers are valid for the duration of the callback only; keep a Ref to hold on to an object.
struct PointerEventData {
  Vector2 position{0, 0};       // screen pixels, origin bottom-left
  Vector2 delta{0, 0};          // since the previous frame
  Vector2 pressPosition{0, 0};  // where the current press went down
  GameObject* pointerCurrentRaycast = nullptr;  // topmost raycast target under the pointer
  GameObject* pointerPress = nullptr;           // the object that took the down (or would take the click)
  GameObject* pointerDrag = nullptr;            // the object that takes drag events for this press
  bool dragging = false;                        // the press moved past the drag threshold
  bool eligibleForClick = false;                // the press can still end in a click
};

class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(const PointerEventData& e) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(const PointerEventData& e) = 0;
};
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& e) = 0;
};
// Goes to the object that took the down, wherever the pointer is released.
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& e) = 0;
};
// Only when released over the same object that took the down.
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& e) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(const PointerEventData& e) = 0;
};
// The drag target is found from the press, as the nearest object implementing this interface.
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(const PointerEventData& e) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(const PointerEventData& e) = 0;
};

}  // namespace engine
