#include "game/items/movers/ballistic_lerp_item_mover.h"

#include "engine/core/time.h"
#include "game/items/item.h"

namespace Core::CollectableItems::Items::Movers {

void BallisticLerpItemMover::Move(Item* item, engine::Transform* slot) {
  if (!item || !slot) {
    ItemMover::Move(item, slot);
    return;
  }
  StartRoutine(Hop(engine::Ref<Item>(item), SlotTarget(slot)));
}

void BallisticLerpItemMover::ApplyHop(engine::Transform& t, const engine::Vector3& start,
                                      const engine::Quaternion& startRotation, const SlotTarget& target,
                                      float p) const {
  const float m = engine::Clamp01(_moveCurve.Evaluate(p));
  engine::Vector3 position = start + (target.position - start) * m;
  position.y += _high * _hightCurve.Evaluate(p);
  // Normalised linear blend, not spherical.
  t.SetPositionAndRotation(position, engine::Lerp(startRotation, target.rotation, m));
}

engine::Routine BallisticLerpItemMover::Hop(engine::Ref<Item> itemRef, SlotTarget target) {
  FlightScope scope(*this);
  Item* item = Alive(itemRef);
  if (!item) co_return;
  const float duration = _moveDuration;
  const engine::Vector3 start = item->Transform().position();
  const engine::Quaternion startRotation = item->Transform().rotation();
  float t = 0.f;
  while (t < duration) {
    t += engine::Time::deltaTime();
    target.Refresh();
    ApplyHop(item->Transform(), start, startRotation, target, t / duration);
    co_await engine::NextFrame{};
    if (!(item = Alive(itemRef))) co_return;
  }
  PlaceInSlot(*item, target);
  ConfirmArrival(*item);
}

}  // namespace Core::CollectableItems::Items::Movers
