/*
 * Creates the six states and stores each under its own type, the key Enter and GetState look up.
 */
#include "game/bootstrap/game_state_machine.h"

#include "game/bootstrap/states.h"

namespace Assets::Core::Infrastructure::States {

GameStateMachine::GameStateMachine(SceneLoader* sceneLoader, LoadingCurtain* loadingCurtain,
                                   Services::AllServices& services, int /*sceneId: nothing reads it*/) {
  // Its constructor already registers the services, so LoadLevelState and GameLoopState can fetch
  // theirs while they are being built.
  Add(std::make_unique<BootstrapState>(this, services));
  Add(std::make_unique<LoadLevelState>(this, sceneLoader, loadingCurtain, services));
  Add(std::make_unique<GameStartState>(this));
  Add(std::make_unique<GameLoopState>(this, services));
  Add(std::make_unique<WinState>(this));
  Add(std::make_unique<LoseState>(this));
}

GameStateMachine::~GameStateMachine() = default;

}  // namespace Assets::Core::Infrastructure::States
