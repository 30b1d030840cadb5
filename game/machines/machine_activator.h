#pragma once
// The price of one machine. The paid-in sum lives only in memory: after a restart an unfinished
// purchase starts again from 0.
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace IdleByTovrin::GameLogic {

class Machine;

class MachineActivator : public engine::Component {
 public:
  engine::Event<int> CurrentSumChangedEvent;
  engine::Event<> TargetSumReachedEvent;

  engine::Ref<Machine> _machine;
  int _cost = 0;

  // Adds at most what is still missing; a negative value adds nothing.
  void AddMoney(int value);

  int Cost() const { return _cost; }
  int CurrentSum() const { return _currentSum; }
  // Announces the sum; reaching the cost completes the purchase and creates the machine.
  void SetCurrentSum(int value);
  bool IsTargetSumReached() const { return _isTargetSumReached; }
  int MissingSum() const { return _cost - _currentSum; }

 private:
  bool _isTargetSumReached = false;
  int _currentSum = 0;
};

}  // namespace IdleByTovrin::GameLogic
