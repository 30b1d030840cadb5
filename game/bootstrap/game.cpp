/*
 * Boots the game and keeps its progress saved when the app pauses or shuts down. GameBootstrapper
 * owns Game, whose state machine drives SceneLoader and LoadingCurtain through the raw pointers it
 * is given. Scene loading and the curtain's fade run on the frame runner, so neither depends on a
 * component to keep its routine going.
 */
#include "game/bootstrap/game.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/reactive/reactive.h"
#include "engine/ui/ui.h"
#include "game/bootstrap/states.h"
#include "game/infrastructure/services/all_services.h"
#include "game/persistence/save_load_service.h"

namespace Assets::Core::Infrastructure {

// --- SceneLoader ---------------------------------------------------------------------------------------

void SceneLoader::Load(int id, std::function<void()> callBack) { engine::FrameRunner::Start(LoadScene(id, std::move(callBack))); }

engine::Routine SceneLoader::LoadScene(int id, std::function<void()> callBack) {
  auto op = engine::Engine::Current().LoadSceneAsync(id);
  // Ending here also skips the callback, so whatever the caller chained to the load does not run.
  if (!op) co_return;  // not in the build; the engine has logged it
  while (!op->isDone()) co_await engine::NextFrame{};
  if (callBack) callBack();
}

// --- LoadingCurtain ------------------------------------------------------------------------------------

void LoadingCurtain::Awake() { engine::Engine::Current().DontDestroyOnLoad(gameObject()); }

void LoadingCurtain::Show() {
  if (_curtain) _curtain->alpha = 1.f;
  gameObject()->SetActive(true);
}

void LoadingCurtain::Hide() { engine::FrameRunner::Start(Fade(engine::Ref<LoadingCurtain>(this))); }

// Takes a Ref and tests it after every frame, since the curtain can be destroyed while the fade
// waits.
engine::Routine LoadingCurtain::Fade(engine::Ref<LoadingCurtain> self) {
  float t = 0;
  while (self && t < self->_duration) {
    // Falls as t grows: with the default duration of 1, t = 0.25 gives alpha 0.75.
    if (self->_curtain) self->_curtain->alpha = std::fabs(t - self->_duration);
    co_await engine::NextFrame{};
    t += engine::Time::deltaTime();
  }
  if (self) self->gameObject()->SetActive(false);
}

// --- Game ----------------------------------------------------------------------------------------------

Game::Game(LoadingCurtain* loadingCurtain, int sceneId) : _sceneLoader(std::make_unique<SceneLoader>()) {
  // Built in the body because gameStateMachine is declared before _sceneLoader; in the initialiser
  // list it would be set up first and receive a loader that does not exist yet.
  gameStateMachine = std::make_unique<States::GameStateMachine>(_sceneLoader.get(), loadingCurtain,
                                                                Services::AllServices::Instance(), sceneId);
}

Game::~Game() = default;

void GameBootstrapper::Awake() {
  _game = std::make_unique<Game>(_loadingCurtain.get(), _sceneId);
  _game->gameStateMachine->Enter<States::BootstrapState>();
  engine::Engine::Current().DontDestroyOnLoad(gameObject());
}

void GameBootstrapper::OnDestroy() { SaveLoadedProgress(); }

void GameBootstrapper::OnApplicationPause(bool paused) {
  if (paused) SaveLoadedProgress();
}

void GameBootstrapper::SaveLoadedProgress() {
  // Null until Awake has run, when there is nothing to save.
  if (!_game) return;
  const auto* machine = _game->gameStateMachine.get();
  const States::IExitableState* active = machine->ActiveState();
  // The bootstrap state hands over to the level load, which loads progress as it enters.
  if (!active || active == machine->GetState<States::BootstrapState>()) return;
  Services::AllServices::Instance().Single<Services::SaveLoadService>()->Save();
}

}  // namespace Assets::Core::Infrastructure
