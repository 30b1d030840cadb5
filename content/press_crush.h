#pragma once
// The press line's cars get smaller at every stage: a car that lands in a press's slot is squeezed to
// that stage's size over the press's work time.
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace Core::CollectableItems {
class ItemsCollection;
}
namespace IdleByTovrin::GameLogic {
class ConveyorStage;
}

namespace content {

class PressCrush : public engine::Component {
 public:
  engine::Ref<IdleByTovrin::GameLogic::ConveyorStage> _stage;
  engine::Vector3 _scale{1, 1, 1};  // the car's size when the stage is done, as a share of its own
  void Awake() override;
  void OnDestroy() override { _arrived.Reset(); }

 private:
  engine::ScopedConnection _arrived;
};

}  // namespace content
