#pragma once
// Put on UI elements that must swallow touches: while the pointer is over one, isBlocked is true, and
// touch-driven gestures (the garage's drag rotation) ignore the touch.
#include "engine/core/object.h"
#include "engine/ui/pointer_events.h"

namespace Assets::Core::UI {

class UIRaycastBlocking final : public engine::Component,
                                public engine::IPointerEnterHandler,
                                public engine::IPointerExitHandler {
 public:
  static inline bool isBlocked = false;  // shared by all instances

  void OnPointerEnter(const engine::PointerEventData&) override { isBlocked = true; }
  void OnPointerExit(const engine::PointerEventData&) override { isBlocked = false; }
};

}  // namespace Assets::Core::UI
