#include "game/items/movers/direction_lerp_item_mover.h"

#include "engine/core/time.h"
#include "game/items/item.h"

namespace Core::CollectableItems::Items::Movers {

void DirectionLerpItemMover::Move(Item* item, engine::Transform* slot) {
  if (!item || !slot) {
    ItemMover::Move(item, slot);
    return;
  }
  StartRoutine(Glide(engine::Ref<Item>(item), SlotTarget(slot)));
}

engine::Routine DirectionLerpItemMover::Glide(engine::Ref<Item> itemRef, SlotTarget target) {
  FlightScope scope(*this);
  Item* item = Alive(itemRef);
  if (!item) co_return;
  const float duration = _moveDuration;
  const engine::Vector3 start = item->Transform().position();
  const engine::Quaternion startRotation = item->Transform().rotation();
  float t = 0.f;
  while (t < duration) {
    t += engine::Time::deltaTime();
    const float m = _moveCurve.Evaluate(t / duration);
    target.Refresh();
    // engine::Lerp clamps its parameter: the rotation stops at the slot's.
    item->Transform().SetPositionAndRotation(start + (target.position - start) * m,
                                             engine::Lerp(startRotation, target.rotation, m));
    co_await engine::NextFrame{};
    if (!(item = Alive(itemRef))) co_return;
  }
  PlaceInSlot(*item, target);
  ConfirmArrival(*item);
}

}  // namespace Core::CollectableItems::Items::Movers
