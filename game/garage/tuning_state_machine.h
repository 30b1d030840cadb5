#pragma once
// Walks the garage's stages in list order, cyclically: the stage after the last is the first.
#include <vector>

#include "engine/core/object.h"
#include "game/garage/tuning_state_base.h"

namespace Assets::Core::TuningState {

class TuningStateMachine {
 public:
  using States = std::vector<engine::Ref<TuningStateBase>>;
  // The garage's own list, shared and not copied.
  explicit TuningStateMachine(const States* states) : _states(states) {}

  // Ignores an id outside the list (the active stage is not exited then).
  void Enter(int id);
  TuningStateBase* ChangeState(int id);
  void NextState();
  // -1 with no active stage.
  int GetIdActiveState() const;
  // Exits the active stage and forgets it, so the next Enter does not exit it a second time: a stage
  // whose exit spends stock must never spend it twice for one visit.
  void Exit();

  TuningStateBase* ActiveState() const { return _activeState.get(); }

 private:
  const States* _states;
  engine::Ref<TuningStateBase> _activeState;
};

}  // namespace Assets::Core::TuningState
