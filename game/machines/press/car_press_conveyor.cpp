#include "game/machines/press/car_press_conveyor.h"

#include "game/items/items_collection.h"
#include "game/machines/press/conveyor_stage.h"

namespace IdleByTovrin::GameLogic {

void CarPressConveyor::Start() {
  Core::CollectableItems::ItemsCollection* source = _inputCollection.get();
  for (const engine::Ref<ConveyorStage>& ref : _stages) {
    ConveyorStage* stage = ref.get();
    // A missing stage breaks the chain: the stage after it has nothing to pull from.
    if (!stage) {
      source = nullptr;
      continue;
    }
    stage->Construct(source);
    source = stage->OutCollection();
  }
}

}  // namespace IdleByTovrin::GameLogic
