/*
 * Moves an item to its slot along an arc, one routine per item. Hop records the starting pose and,
 * frame by frame, has ApplyHop blend from it toward the slot's latest pose, so a moving slot is
 * followed.
 */
#include "game/items/movers/ballistic_lerp_item_mover.h"

#include "engine/core/time.h"
#include "game/items/item.h"

namespace Core::CollectableItems::Items::Movers {

void BallisticLerpItemMover::Move(Item* item, engine::Transform* slot) {
  if (!item || !slot) {
    ItemMover::Move(item, slot);
    return;
  }
  StartRoutine(Hop(Cargo(item), SlotTarget(slot)));
}

void BallisticLerpItemMover::ApplyHop(engine::Transform& t, const engine::Vector3& start,
                                      const engine::Quaternion& startRotation, const SlotTarget& target,
                                      float p) const {
  // Clamped, so the blend never passes the slot whatever the curve returns; the lift below is not
  // clamped.
  const float m = engine::Clamp01(_moveCurve.Evaluate(p));
  engine::Vector3 position = start + (target.position - start) * m;
  position.y += _high * _hightCurve.Evaluate(p);
  // Normalised linear blend, not spherical.
  t.SetPositionAndRotation(position, engine::Lerp(startRotation, target.rotation, m));
}

engine::Routine BallisticLerpItemMover::Hop(Cargo cargo, SlotTarget target) {
  FlightScope scope(*this);
  Item* item = cargo.Alive();
  if (!item) co_return;
  engine::Transform& tr = *cargo.transform;
  const float duration = _moveDuration;
  const engine::Vector3 start = tr.position();
  const engine::Quaternion startRotation = tr.rotation();
  float t = 0.f;
  while (t < duration) {
    t += engine::Time::deltaTime();
    target.Refresh();
    // The last step can go past 1: 0.45 s into a 0.5 s hop, a 0.1 s frame gives 1.1.
    ApplyHop(tr, start, startRotation, target, t / duration);
    co_await engine::NextFrame{};
    if (!(item = cargo.Alive())) co_return;
  }
  // Placed before it is confirmed, since a listener to the arrival may dispose of the item at
  // once.
  PlaceInSlot(*item, target);
  ConfirmArrival(*item);
}

}  // namespace Core::CollectableItems::Items::Movers
