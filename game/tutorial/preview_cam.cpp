/*
 * Gives one timed look per activation: enabling starts a routine that waits, shows the camera
 * object and hides it again, while disabling hides it at once.
 */
#include "game/tutorial/preview_cam.h"

namespace IdleByTovrin::GameLogic::Tutor {

void PreviewCam::OnEnable() { StartRoutine(Play()); }

void PreviewCam::OnDisable() { Show(false); }

void PreviewCam::Show(bool show) {
  _showing = show;
  if (engine::GameObject* cam = _cameraObj.get(); cam && cam->activeSelf() != show) cam->SetActive(show);
}

engine::Routine PreviewCam::Play() {
  co_await engine::WaitSeconds(_delay);
  Show(true);
  co_await engine::WaitSeconds(_duration);
  Show(false);
}

}  // namespace IdleByTovrin::GameLogic::Tutor
