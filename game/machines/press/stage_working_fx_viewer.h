#pragma once
// A press's effects play while its stage works and stop when it does not.
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/render/particle_system.h"

namespace IdleByTovrin::GameLogic {

class ConveyorStage;

class StageWorkingFxViewer : public engine::Component {
 public:
  engine::Ref<ConveyorStage> _stage;
  std::vector<engine::Ref<engine::ParticleSystem>> _fxSet;

  void Start() override;
  void OnDestroy() override { _changed.Reset(); }

 private:
  void Refresh();

  engine::ScopedConnection _changed;
};

}  // namespace IdleByTovrin::GameLogic
