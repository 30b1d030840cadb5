#include "game/machines/by_machine_status_activator.h"

#include "game/machines/machine.h"
#include "game/persistence/saveable_variable.h"

namespace IdleByTovrin::GameLogic {

void ByMachineStatusActivator::Start() {
  if (Machine* m = _machine.get())
    _connections.push_back(m->CreateMachineEvent.Connect([this](Machine*) { Refresh(); }));
  for (const auto& ref : _saveableVariables)
    if (SaveableVariable* v = ref.get()) {
      // Its own Start may come after ours; a value read before loading would flash the object.
      v->Initialize();
      _connections.push_back(v->ValueChangedEvent.Connect([this](int) { Refresh(); }));
    }
  Refresh();
}

void ByMachineStatusActivator::OnDestroy() { _connections.clear(); }

bool ByMachineStatusActivator::IsFullyUpgraded() const {
  // A variable that is gone no longer holds the object back.
  for (const auto& ref : _saveableVariables)
    if (const SaveableVariable* v = ref.get(); v && v->Value() != v->MaxValue()) return false;
  return true;
}

void ByMachineStatusActivator::Refresh() {
  const Machine* m = _machine.get();
  const bool waitingForMachine = m && !m->IsCreated();
  const bool wanted = !IsFullyUpgraded() && !waitingForMachine;
  if (wanted == _isActive) return;
  _isActive = wanted;
  if (engine::GameObject* go = _activatedObject.get()) go->SetActive(wanted);
}

}  // namespace IdleByTovrin::GameLogic
