#pragma once
// Relays the trigger callbacks of its object's colliders as events, so a component elsewhere (a take
// area on a parent, say) can listen to one zone.
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace engine {
class Collider;
}

namespace Internal::Utils {

class TriggerObserver : public engine::Component {
 public:
  // The other collider; its object may already be queued for destruction.
  engine::Event<engine::Collider*> TriggerEnterEvent;
  engine::Event<engine::Collider*> TriggerExitEvent;

  void OnTriggerEnter(engine::Collider* other) override { TriggerEnterEvent.Raise(other); }
  void OnTriggerExit(engine::Collider* other) override { TriggerExitEvent.Raise(other); }
};

}  // namespace Internal::Utils
