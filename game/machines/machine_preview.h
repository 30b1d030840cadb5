#pragma once
// Shows a preview camera for a moment when its machine opens or is created, but not for the replay of
// stored states during the first seconds of the scene.
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/machines/machine_action_type.h"

namespace IdleByTovrin::GameLogic {

class Machine;

class MachinePreview : public engine::Component {
 public:
  static constexpr float InitDelay = 3.0f;

  engine::Ref<Machine> _machine;
  engine::Ref<engine::GameObject> _camera;
  MachineActionType _previewAction = MachineActionType::NONE;
  float _previewDelay = 1.f;
  float _previewDuration = 1.5f;

  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Runs the preview now with these times; a preview already running gives way to it.
  void Preview(float delay, float duration);
  bool IsWaitingForActions() const { return _waitAction; }

 private:
  engine::Routine InitRoutine();
  engine::Routine PreviewRoutine(float delay, float duration);

  bool _waitAction = false;
  engine::ScopedConnection _action;
  engine::RoutineHandle _preview;
  bool _cameraShown = false;  // by a preview that deactivation may cut short
};

}  // namespace IdleByTovrin::GameLogic
