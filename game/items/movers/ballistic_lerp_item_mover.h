#pragma once
// A hop along an arc: the item goes from where it was toward the slot's current pose by _moveCurve,
// lifted by _high x _hightCurve on the way.
#include "engine/core/curve.h"
#include "game/items/movers/item_mover.h"

namespace Core::CollectableItems::Items::Movers {

class BallisticLerpItemMover : public ItemMover {
 public:
  float _moveDuration = 0.f;
  engine::AnimationCurve _moveCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
  float _high = 0.f;
  engine::AnimationCurve _hightCurve;  // empty: no lift

  float MoveDuration() const { return _moveDuration; }
  void SetMoveDuration(float seconds) { _moveDuration = seconds; }

  void Move(Item* item, engine::Transform* slot) override;

 protected:
  // The pose of a hop at normalised time p, from (start, startRotation) toward the slot's last seen pose.
  void ApplyHop(engine::Transform& t, const engine::Vector3& start, const engine::Quaternion& startRotation,
                const SlotTarget& target, float p) const;

 private:
  engine::Routine Hop(Cargo cargo, SlotTarget target);
};

}  // namespace Core::CollectableItems::Items::Movers
