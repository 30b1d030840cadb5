/*
 * Two timed routines meet in _flag1: one raises it after the start delay, the other tests it after
 * each creation event's own delay before switching the camera on.
 */
#include "game/machines/player_tabel.h"

#include "game/machines/machine.h"

namespace IdleByTovrin::GameLogic {

void PlayerTabel::Start() {
  StartRoutine(ReadyRoutine());
  if (Machine* m = _machine.get()) _created = m->CreateMachineEvent.Connect([this](Machine*) { StartRoutine(ViewRoutine()); });
}

void PlayerTabel::OnDisable() {
  // Deactivation stops the view routine; its camera must not stay on for good.
  if (!_cameraShown) return;
  _cameraShown = false;
  if (engine::GameObject* cam = _cameraObject.get()) cam->SetActive(false);
}

void PlayerTabel::OnDestroy() { _created.Reset(); }

engine::Routine PlayerTabel::ReadyRoutine() {
  co_await engine::WaitSeconds(ReadyDelay);
  _flag1 = true;
}

engine::Routine PlayerTabel::ViewRoutine() {
  co_await engine::WaitSeconds(ShowDelay);
  // Tested after the wait: a creation 1 s after Start is checked at 4 s and shows nothing, one at
  // 3 s is checked at 6 s and shows.
  if (!_flag1) co_return;
  if (engine::GameObject* cam = _cameraObject.get()) cam->SetActive(true);
  _cameraShown = true;
  co_await engine::WaitSeconds(_initViewDuration);
  _cameraShown = false;
  if (engine::GameObject* cam = _cameraObject.get()) cam->SetActive(false);
}

}  // namespace IdleByTovrin::GameLogic
