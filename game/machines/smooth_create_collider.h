#pragma once
// Switches a machine's collider object on when the machine is created. With a grow time the object
// also grows from nothing to its scene scale, so a body that appears where the character stands pushes
// it aside gently instead of trapping it.
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace IdleByTovrin::GameLogic {

class Machine;

class SmoothCreateCollider : public engine::Component {
 public:
  engine::Ref<Machine> _machine;
  engine::Ref<engine::GameObject> _colliderObject;
  float _growDuration = 0.f;  // 0: at full size at once

  void Awake() override;
  void OnDestroy() override;

 private:
  void OnCreate();
  engine::Routine GrowRoutine(engine::Vector3 fullScale);
  engine::ScopedConnection _created;
  engine::RoutineHandle _grow;
  bool _hasFullScale = false;
  engine::Vector3 _fullScale{1, 1, 1};
};

}  // namespace IdleByTovrin::GameLogic
