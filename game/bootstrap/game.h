#pragma once
// Start-up: the bootstrapper in the first scene builds Game, which builds the scene loader and the
// top-level state machine and enters the bootstrap state.
#include <functional>
#include <memory>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/bootstrap/game_state_machine.h"

namespace engine {
class CanvasGroup;
}

namespace Assets::Core::Infrastructure {

// Loads scenes without blocking, on the process-wide frame runner, which survives the scene change.
class SceneLoader {
 public:
  void Load(int id, std::function<void()> callBack = nullptr);

 private:
  static engine::Routine LoadScene(int id, std::function<void()> callBack);
};

// A full-screen overlay in the first scene that hides the scene change.
class LoadingCurtain final : public engine::Component {
 public:
  engine::Ref<engine::CanvasGroup> _curtain;  // the overlay's opacity group
  float _duration = 1.f;                    // seconds of the fade-out

  void Awake() override;
  void Show();
  void Hide();

 private:
  static engine::Routine Fade(engine::Ref<LoadingCurtain> self);
};

class Game {
 public:
  Game(LoadingCurtain* loadingCurtain, int sceneId);
  ~Game();
  std::unique_ptr<States::GameStateMachine> gameStateMachine;

 private:
  std::unique_ptr<SceneLoader> _sceneLoader;
};

class GameBootstrapper final : public engine::Component {
 public:
  engine::Ref<LoadingCurtain> _loadingCurtain;
  int _sceneId = 0;  // handed on; nothing reads it
  Game* game() const { return _game.get(); }

  void Awake() override;
  // Nothing publishes the message that enters the game loop, whose exit would save, and the autosave
  // runs once: without these, whatever was earned after the first minute is lost at every exit. A
  // phone may kill an app in the background without telling it, so going there saves too.
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

 private:
  // Only once progress was loaded: a save before that would store the defaults over it.
  void SaveLoadedProgress();

  std::unique_ptr<Game> _game;
};

}  // namespace Assets::Core::Infrastructure
