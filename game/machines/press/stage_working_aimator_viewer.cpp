/*
 * Copies the stage's working state into an animator bool, once at start and again on each status
 * change; the event's own argument is ignored and IsWork() read afresh.
 */
#include "game/machines/press/stage_working_aimator_viewer.h"

#include "game/machines/press/conveyor_stage.h"

namespace IdleByTovrin::GameLogic {

void StageWorkingAimatorViewer::Start() {
  if (ConveyorStage* stage = _stage.get()) _changed = stage->WorkStatusChangedEvent.Connect([this](bool) { Refresh(); });
  Refresh();
}

void StageWorkingAimatorViewer::Refresh() {
  const ConveyorStage* stage = _stage.get();
  engine::Animator* animator = _animator.get();
  if (stage && animator) animator->SetBool(IsWorkAnimatorKey, stage->IsWork());
}

}  // namespace IdleByTovrin::GameLogic
