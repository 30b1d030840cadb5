#pragma once
// Shows a camera view of the player's upgrade board for a while once its machine is bought, but not for
// the replay of a stored purchase at the start of the scene.
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace IdleByTovrin::GameLogic {

class Machine;

class PlayerTabel : public engine::Component {
 public:
  static constexpr float ReadyDelay = 5.f;   // after Start, before a view may show
  static constexpr float ShowDelay = 3.f;    // after the creation, before the view shows

  engine::Ref<Machine> _machine;
  engine::Ref<engine::GameObject> _cameraObject;
  float _initViewDuration = 0.f;

  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  engine::Routine ReadyRoutine();
  engine::Routine ViewRoutine();

  bool _flag1 = false;
  bool _cameraShown = false;
  engine::ScopedConnection _created;
};

}  // namespace IdleByTovrin::GameLogic
