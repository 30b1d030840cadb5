#include "content/press_crush.h"

#include "engine/tween/tween.h"
#include "game/items/item.h"
#include "game/items/items_collection.h"
#include "game/machines/press/conveyor_stage.h"

namespace content {

void PressCrush::Awake() {
  auto* stage = _stage.get();
  Core::CollectableItems::ItemsCollection* slot = stage ? stage->_inCollection.get() : nullptr;
  if (!slot) return;
  _arrived = slot->ItemAddedEvent.Connect([this](Core::CollectableItems::Items::Item* item) {
    auto* st = _stage.get();
    if (!item || !st) return;
    // The head comes down for the whole work time, so the car gives way over the same time.
    engine::Tween::Scale(engine::TransformRef(&item->Transform()), _scale, st->WorkTime(), engine::Ease::OutQuad);
  });
}

}  // namespace content
