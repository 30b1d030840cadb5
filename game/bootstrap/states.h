/*
 * Declares the states that a GameStateMachine switches between. A state does its work in Enter and
 * Exit; LoadLevelState is entered with a payload, an int level, while the others enter without
 * arguments. GameStartState, WinState and LoseState clear their CompositeDisposable on Exit, which
 * ties what they collect there to the time the state is active. The machine comes in through the
 * constructors as a raw pointer and is not owned here.
 */
#pragma once
#include "engine/core/object.h"
#include "engine/reactive/reactive.h"
#include "game/bootstrap/game_state_machine.h"

namespace Assets::Core::Infrastructure::Factory {
// Forward declarations are enough because the states hold these types by pointer; code that calls
// into them needs the full headers.
class GameFactory;
}
namespace Assets::Core::Infrastructure::Services {
class SaveLoadService;
class IUIService;
}  // namespace Assets::Core::Infrastructure::Services

namespace Assets::Core::Infrastructure::States {

// The game scene's build index; the bootstrap state always asks for it.
inline constexpr int GameSceneBuildIndex = 1;

class BootstrapState final : public IState {
 public:
  // Registers every service, in the order later lookups rely on.
  BootstrapState(GameStateMachine* stateMachine, Services::AllServices& allServices);
  void Enter() override;
  void Exit() override {}

 private:
  void RegisterServices();
  GameStateMachine* _stateMachine;
  // Held by reference, so the AllServices object must outlive this state.
  Services::AllServices& _allServices;
};

class LoadLevelState final : public IPayLoadedState<int> {
 public:
  LoadLevelState(GameStateMachine* stateMachine, SceneLoader* sceneLoader, LoadingCurtain* loadingCurtain,
                 Services::AllServices& services);
  void Enter(int level) override;
  void Exit() override;

 private:
  void OnLoaded();
  GameStateMachine* _stateMachine;
  SceneLoader* _sceneLoader;
  engine::Ref<LoadingCurtain> _loadingCurtain;  // lives for the whole run; a Ref all the same
  Factory::GameFactory* _gameFactory;
  Services::SaveLoadService* _saveLoadService;
  Services::IUIService* _uiService;
};

class GameStartState final : public IState {
 public:
  explicit GameStartState(GameStateMachine* stateMachine) : _stateMachine(stateMachine) {}
  void Enter() override;
  // Clearing here, and not just in the destructor, keeps whatever was put in _disposables from
  // being held over from one visit to the next.
  void Exit() override { _disposables.Clear(); }

 private:
  GameStateMachine* _stateMachine;
  engine::CompositeDisposable _disposables;
};

class GameLoopState final : public IState {
 public:
  GameLoopState(GameStateMachine* stateMachine, Services::AllServices& services);
  void Enter() override {}
  void Exit() override;

 private:
  Services::SaveLoadService* _saveLoadService;
  engine::CompositeDisposable _disposables;
};

class WinState final : public IState {
 public:
  explicit WinState(GameStateMachine* stateMachine) : _stateMachine(stateMachine) {}
  void Enter() override {}
  void Exit() override { _disposables.Clear(); }

 private:
  [[maybe_unused]] GameStateMachine* _stateMachine;
  engine::CompositeDisposable _disposables;
};

class LoseState final : public IState {
 public:
  explicit LoseState(GameStateMachine* stateMachine) : _stateMachine(stateMachine) {}
  void Enter() override {}
  void Exit() override { _disposables.Clear(); }

 private:
  [[maybe_unused]] GameStateMachine* _stateMachine;
  engine::CompositeDisposable _disposables;
};

}  // namespace Assets::Core::Infrastructure::States
