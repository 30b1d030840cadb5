#pragma once
// Grows the item out of nothing in its slot: parented at once, local scale from zero to one by
// _scaleCurve. The item is in the slot for the whole growth, so it shares the slot's fate: a slot
// destroyed meanwhile takes the item with it and nothing arrives.
#include "engine/core/curve.h"
#include "game/items/movers/item_mover.h"

namespace Core::CollectableItems::Items::Movers {

class ScaleCreateItemMover : public ItemMover {
 public:
  float _scaleDuration = 0.f;
  engine::AnimationCurve _scaleCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);

  void Move(Item* item, engine::Transform* slot) override;

 private:
  engine::Routine Grow(Cargo cargo);
};

}  // namespace Core::CollectableItems::Items::Movers
