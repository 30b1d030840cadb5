/*
 * Keeps one garage stage active at a time, exiting the old one before the new one is entered. The
 * active stage is held by reference and its id is searched for in the shared list when needed.
 */
#include "game/garage/tuning_state_machine.h"

namespace Assets::Core::TuningState {

void TuningStateMachine::Enter(int id) {
  if (id < 0 || id >= static_cast<int>(_states->size())) return;
  if (TuningStateBase* state = ChangeState(id)) state->Enter();
}

TuningStateBase* TuningStateMachine::ChangeState(int id) {
  if (TuningStateBase* active = _activeState.get()) active->Exit();
  _activeState = (*_states)[static_cast<size_t>(id)];
  return _activeState.get();
}

void TuningStateMachine::NextState() {
  const int a = GetIdActiveState();
  // With three stages, 1 goes to 2 and 2 goes to 0; with none active, -1 goes to 0.
  Enter(a > static_cast<int>(_states->size()) - 2 ? 0 : a + 1);
}

int TuningStateMachine::GetIdActiveState() const {
  const TuningStateBase* active = _activeState.get();
  if (!active) return -1;
  for (size_t i = 0; i < _states->size(); ++i)
    if ((*_states)[i].get() == active) return static_cast<int>(i);
  return -1;
}

void TuningStateMachine::Exit() {
  TuningStateBase* active = _activeState.get();
  // Forgotten before its Exit runs, so a call back into the machine from there finds no active
  // stage.
  _activeState.Reset();
  if (active) active->Exit();
}

}  // namespace Assets::Core::TuningState
