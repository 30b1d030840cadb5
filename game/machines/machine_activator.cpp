/*
 * Adds payments up to a price and creates the machine when the sum equals it.
 */
#include "game/machines/machine_activator.h"

#include <algorithm>

#include "game/machines/machine.h"

namespace IdleByTovrin::GameLogic {

void MachineActivator::AddMoney(int value) {
  // With a cost of 100 and 80 paid, 50 adds 20. The inner max keeps the upper bound from falling
  // below 0, which std::clamp does not allow.
  SetCurrentSum(_currentSum + std::clamp(value, 0, std::max(0, _cost - _currentSum)));
}

void MachineActivator::SetCurrentSum(int value) {
  _currentSum = value;
  CurrentSumChangedEvent.Raise(value);
  if (_currentSum != _cost) return;
  _isTargetSumReached = true;
  TargetSumReachedEvent.Raise();
  if (Machine* m = _machine.get()) m->CreateMachine();
}

}  // namespace IdleByTovrin::GameLogic
