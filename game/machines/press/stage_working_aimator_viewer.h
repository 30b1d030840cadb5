#pragma once
// A press's animation follows its stage: the bool "IsWork" is set while the stage works.
#include "engine/core/animator.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace IdleByTovrin::GameLogic {

class ConveyorStage;

class StageWorkingAimatorViewer : public engine::Component {
 public:
  static constexpr const char* IsWorkAnimatorKey = "IsWork";

  engine::Ref<ConveyorStage> _stage;
  engine::Ref<engine::Animator> _animator;

  void Start() override;
  void OnDestroy() override { _changed.Reset(); }

 private:
  void Refresh();

  engine::ScopedConnection _changed;
};

}  // namespace IdleByTovrin::GameLogic
