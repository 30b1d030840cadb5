/*
 * A change event from a listed stage triggers a fresh poll of the whole list, and the result sets
 * the move flag and the belt's animator together.
 */
#include "game/machines/press/conveyor_viewer.h"

#include "game/machines/press/conveyor_stage.h"

namespace IdleByTovrin::GameLogic {

void ConveyorViewer::Start() {
  _connections.reserve(_stages.size());
  for (const engine::Ref<ConveyorStage>& ref : _stages)
    if (ConveyorStage* stage = ref.get())
      _connections.push_back(stage->WorkStatusChangedEvent.Connect([this](bool) { Refresh(); }));
  // The events report changes only, so the state at start has to be read here.
  Refresh();
}

void ConveyorViewer::OnDestroy() { _connections.clear(); }

void ConveyorViewer::Refresh() {
  bool anyWorks = false;
  for (const engine::Ref<ConveyorStage>& ref : _stages)
    if (const ConveyorStage* stage = ref.get(); stage && stage->IsWork()) anyWorks = true;
  _isMove = !anyWorks;
  if (engine::Animator* belt = _animation.get()) belt->SetEnabled(_isMove);
}

}  // namespace IdleByTovrin::GameLogic
