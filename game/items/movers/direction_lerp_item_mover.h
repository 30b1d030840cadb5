#pragma once
// A straight glide to the slot. The position follows _moveCurve unclamped, so a curve that leaves 0..1
// overshoots and comes back; the rotation never overshoots.
#include "engine/core/curve.h"
#include "game/items/movers/item_mover.h"

namespace Core::CollectableItems::Items::Movers {

class DirectionLerpItemMover : public ItemMover {
 public:
  float _moveDuration = 0.f;
  engine::AnimationCurve _moveCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);

  void Move(Item* item, engine::Transform* slot) override;

 private:
  engine::Routine Glide(engine::Ref<Item> item, SlotTarget target);
};

}  // namespace Core::CollectableItems::Items::Movers
