#pragma once
// The belt of the line moves only while no stage is pressing.
#include <vector>

#include "engine/core/animator.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace IdleByTovrin::GameLogic {

class ConveyorStage;

class ConveyorViewer : public engine::Component {
 public:
  std::vector<engine::Ref<ConveyorStage>> _stages;
  // The belt's own animation: enabled while it moves, disabled (held still) otherwise.
  engine::Ref<engine::Animator> _animation;

  void Start() override;
  void OnDestroy() override;

  bool IsMove() const { return _isMove; }

 private:
  void Refresh();

  bool _isMove = false;
  std::vector<engine::ScopedConnection> _connections;
};

}  // namespace IdleByTovrin::GameLogic
