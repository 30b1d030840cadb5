#pragma once
// One link of the unlock chain: when the previous machine opens or is created, open or create the
// next one. Subscribed from Awake, so the replay of stored states in Start rebuilds the chain.
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/machines/machine_action_type.h"

namespace IdleByTovrin::GameLogic {

class Machine;

class ByPreviousMachineActivator : public engine::Component {
 public:
  engine::Ref<Machine> _previousMachine;
  MachineActionType _triggerAction = MachineActionType::NONE;
  engine::Ref<Machine> _activatedMachine;
  MachineActionType _resultAction = MachineActionType::NONE;

  void Awake() override;
  void OnDestroy() override;

 private:
  void OnPreviousMachineAction();
  engine::ScopedConnection _trigger;
};

}  // namespace IdleByTovrin::GameLogic
