#pragma once
// The press line: chains its stages so that the first pulls from the line's input collection and each
// later one from the output of the stage before it.
#include <vector>

#include "engine/core/object.h"

namespace Core::CollectableItems {
class ItemsCollection;
}

namespace IdleByTovrin::GameLogic {

class ConveyorStage;

class CarPressConveyor : public engine::Component {
 public:
  engine::Ref<Core::CollectableItems::ItemsCollection> _inputCollection;
  std::vector<engine::Ref<ConveyorStage>> _stages;

  void Start() override;
};

}  // namespace IdleByTovrin::GameLogic
