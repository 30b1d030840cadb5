#pragma once
// The hop of BallisticLerpItemMover, with the item's local scale going to _finishScale by _scaleCurve.
#include "game/items/movers/ballistic_lerp_item_mover.h"

namespace Core::CollectableItems::Items::Movers {

class BallisticLerpAndScaleItemMover : public BallisticLerpItemMover {
 public:
  engine::Vector3 _finishScale{1, 1, 1};
  engine::AnimationCurve _scaleCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);

  void Move(Item* item, engine::Transform* slot) override;

 private:
  engine::Routine HopAndScale(Cargo cargo, SlotTarget target);
};

}  // namespace Core::CollectableItems::Items::Movers
