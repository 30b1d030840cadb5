/*
 * Flies an item along the inherited arc while its local scale goes from the one it had at the
 * start to _finishScale. Each frame the routine refreshes the slot's pose, applies hop and scale,
 * and waits.
 */
#include "game/items/movers/ballistic_lerp_and_scale_item_mover.h"

#include "engine/core/time.h"
#include "game/items/item.h"

namespace Core::CollectableItems::Items::Movers {

void BallisticLerpAndScaleItemMover::Move(Item* item, engine::Transform* slot) {
  if (!item || !slot) {
    // With no slot there is no flight, so the end scale is set here, before the base mover
    // confirms the item where it is.
    if (item) item->Transform().SetLocalScale(_finishScale);
    ItemMover::Move(item, slot);
    return;
  }
  StartRoutine(HopAndScale(Cargo(item), SlotTarget(slot)));
}

engine::Routine BallisticLerpAndScaleItemMover::HopAndScale(Cargo cargo, SlotTarget target) {
  FlightScope scope(*this);
  Item* item = cargo.Alive();
  if (!item) co_return;
  engine::Transform& tr = *cargo.transform;
  const float duration = _moveDuration;
  const engine::Vector3 start = tr.position();
  const engine::Quaternion startRotation = tr.rotation();
  const engine::Vector3 startScale = tr.localScale();
  float t = 0.f;
  while (t < duration) {
    t += engine::Time::deltaTime();
    const float p = t / duration;
    target.Refresh();
    ApplyHop(tr, start, startRotation, target, p);
    tr.SetLocalScale(startScale + (_finishScale - startScale) * _scaleCurve.Evaluate(p));
    co_await engine::NextFrame{};
    if (!(item = cargo.Alive())) co_return;
  }
  PlaceInSlot(*item, target);
  // The curve need not end at 1, so the exact scale is set before listeners hear of the arrival.
  tr.SetLocalScale(_finishScale);
  ConfirmArrival(*item);
}

}  // namespace Core::CollectableItems::Items::Movers
