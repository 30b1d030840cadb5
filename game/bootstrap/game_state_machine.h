#pragma once
// The top-level states. They are plain objects built once, in a fixed order, and reused on every entry;
// the previous state's Exit() always runs before the next state's Enter.
#include <memory>
#include <typeindex>
#include <unordered_map>

#include "game/infrastructure/services/all_services.h"

namespace Assets::Core::Infrastructure {
class SceneLoader;
class LoadingCurtain;
}  // namespace Assets::Core::Infrastructure

namespace Assets::Core::Infrastructure::States {

class IExitableState {
 public:
  virtual ~IExitableState() = default;
  virtual void Exit() = 0;
};

class IState : public IExitableState {
 public:
  virtual void Enter() = 0;
};

template <class TPayload>
class IPayLoadedState : public IExitableState {
 public:
  virtual void Enter(TPayload payload) = 0;
};

class GameStateMachine {
 public:
  // Creates BootstrapState, LoadLevelState, GameStartState, GameLoopState, WinState, LoseState in this
  // order: the first registers every service, the later ones take theirs from the registry.
  GameStateMachine(SceneLoader* sceneLoader, LoadingCurtain* loadingCurtain, Services::AllServices& services,
                   int sceneId);
  ~GameStateMachine();

  template <class TState>
  void Enter() {
    TState* state = ChangeState<TState>();
    state->Enter();
  }

  template <class TState, class TPayload>
  void Enter(TPayload payload) {
    TState* state = ChangeState<TState>();
    state->Enter(std::move(payload));
  }

  // Only the six state types exist; asking for another is a programming error (throws).
  template <class TState>
  TState* GetState() const {
    return static_cast<TState*>(_states.at(std::type_index(typeid(TState))).get());
  }

  IExitableState* ActiveState() const { return _activeState; }

 private:
  template <class TState>
  TState* ChangeState() {
    if (_activeState) _activeState->Exit();
    TState* state = GetState<TState>();
    _activeState = state;
    return state;
  }

  template <class TState>
  void Add(std::unique_ptr<TState> state) {
    _states.emplace(std::type_index(typeid(TState)), std::move(state));
  }

  std::unordered_map<std::type_index, std::unique_ptr<IExitableState>> _states;
  IExitableState* _activeState = nullptr;
};

}  // namespace Assets::Core::Infrastructure::States
