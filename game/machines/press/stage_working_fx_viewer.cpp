/*
 * Plays or stops a set of particle effects to match the stage's working state, at start and on
 * each status change.
 */
#include "game/machines/press/stage_working_fx_viewer.h"

#include "game/machines/press/conveyor_stage.h"

namespace IdleByTovrin::GameLogic {

void StageWorkingFxViewer::Start() {
  if (ConveyorStage* stage = _stage.get()) _changed = stage->WorkStatusChangedEvent.Connect([this](bool) { Refresh(); });
  Refresh();
}

void StageWorkingFxViewer::Refresh() {
  const ConveyorStage* stage = _stage.get();
  // A missing stage counts as not working, so the effects are stopped.
  const bool works = stage && stage->IsWork();
  for (const engine::Ref<engine::ParticleSystem>& ref : _fxSet) {
    engine::ParticleSystem* fx = ref.get();
    if (!fx) continue;
    if (works)
      fx->Play();
    else
      fx->Stop();
  }
}

}  // namespace IdleByTovrin::GameLogic
