/*
 * Connects an event of one machine to a call on another. The handler acts only while the second
 * machine lacks the wanted state, so repeated events are harmless.
 */
#include "game/machines/by_previous_machine_activator.h"

#include "game/machines/machine.h"

namespace IdleByTovrin::GameLogic {

void ByPreviousMachineActivator::Awake() {
  Machine* previous = _previousMachine.get();
  if (!previous) return;
  auto handler = [this](Machine*) { OnPreviousMachineAction(); };
  if (_triggerAction == MachineActionType::CREATE)
    _trigger = previous->CreateMachineEvent.Connect(handler);
  else if (_triggerAction == MachineActionType::OPEN)
    _trigger = previous->OpenMachineEvent.Connect(handler);
}

void ByPreviousMachineActivator::OnDestroy() { _trigger.Reset(); }

void ByPreviousMachineActivator::OnPreviousMachineAction() {
  Machine* next = _activatedMachine.get();
  if (!next) return;
  // CreateMachine saves and raises its event on each call; without the state check, a replayed
  // trigger would announce an already created machine once more.
  if (_resultAction == MachineActionType::CREATE && !next->IsCreated())
    next->CreateMachine();
  else if (_resultAction == MachineActionType::OPEN && !next->IsOpen())
    next->OpenMachine();
}

}  // namespace IdleByTovrin::GameLogic
