/*
 * Switches a camera object on and off again after a machine event. Awake connects the event, but
 * the handler drops it until the wait begun in Start has set _waitAction. From then on each event
 * starts a timed routine, and _cameraShown tells OnDisable whether that routine was cut off while
 * the camera was on.
 */
#include "game/machines/machine_preview.h"

#include "game/machines/machine.h"

namespace IdleByTovrin::GameLogic {

void MachinePreview::Awake() {
  Machine* m = _machine.get();
  if (!m) return;
  auto handler = [this](Machine*) {
    if (_waitAction) Preview(_previewDelay, _previewDuration);
  };
  if (_previewAction == MachineActionType::CREATE)
    _action = m->CreateMachineEvent.Connect(handler);
  else if (_previewAction == MachineActionType::OPEN)
    _action = m->OpenMachineEvent.Connect(handler);
}

void MachinePreview::Start() { StartRoutine(InitRoutine()); }

void MachinePreview::OnDestroy() { _action.Reset(); }

void MachinePreview::OnDisable() {
  // Deactivation stops the preview routine; its camera must not stay on for good.
  if (!_cameraShown) return;
  _cameraShown = false;
  if (engine::GameObject* cam = _camera.get()) cam->SetActive(false);
}

void MachinePreview::Preview(float delay, float duration) {
  // Two routines at once would let the older one switch the camera off during the newer preview.
  // If the stopped one had the camera on, it stays on until the new routine ends.
  StopRoutine(_preview);
  _preview = StartRoutine(PreviewRoutine(delay, duration));
}

engine::Routine MachinePreview::InitRoutine() {
  co_await engine::WaitSeconds(InitDelay);
  _waitAction = true;
}

engine::Routine MachinePreview::PreviewRoutine(float delay, float duration) {
  co_await engine::WaitSeconds(delay);
  if (engine::GameObject* cam = _camera.get()) cam->SetActive(true);
  _cameraShown = true;
  co_await engine::WaitSeconds(duration);
  _cameraShown = false;
  if (engine::GameObject* cam = _camera.get()) cam->SetActive(false);
}

}  // namespace IdleByTovrin::GameLogic
