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
  // Optional way in past a machine's solid parts: an item first rises to _crossHeight (world y; never
  // down), crosses at that height to above the entry, turning to the slot's rotation on the way, then
  // drops onto the entry and slides straight on into the slot. The legs share the duration by length.
  // Without an entry the glide is one straight line.
  engine::TransformRef _entry;
  float _crossHeight = 0.f;

  void Move(Item* item, engine::Transform* slot) override;

 private:
  engine::Routine Glide(Cargo cargo, SlotTarget target);
};

}  // namespace Core::CollectableItems::Items::Movers
