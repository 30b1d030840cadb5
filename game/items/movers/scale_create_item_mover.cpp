/*
 * Puts an item in its slot at once and grows it there from nothing, confirming the arrival only
 * when the growth is over. Without a slot it grows where it is.
 */
#include "game/items/movers/scale_create_item_mover.h"

#include "engine/core/time.h"
#include "game/items/item.h"

namespace Core::CollectableItems::Items::Movers {

void ScaleCreateItemMover::Move(Item* item, engine::Transform* slot) {
  if (!item) return;
  engine::Transform& t = item->Transform();
  if (slot) {
    t.SetParent(slot, false);
    t.SetLocalPosition(engine::Vec3::zero);
    t.SetLocalRotation(engine::QuatIdentity());
  }
  t.SetLocalScale(engine::Vec3::zero);
  StartRoutine(Grow(Cargo(item)));
}

engine::Routine ScaleCreateItemMover::Grow(Cargo cargo) {
  FlightScope scope(*this);
  Item* item = cargo.Alive();
  if (!item) co_return;
  engine::Transform& tr = *cargo.transform;
  const float duration = _scaleDuration;
  float t = 0.f;
  while (t < duration) {
    t += engine::Time::deltaTime();
    tr.SetLocalScale(engine::Vec3::one * _scaleCurve.Evaluate(t / duration));
    co_await engine::NextFrame{};
    if (!(item = cargo.Alive())) co_return;
  }
  // Sets full size whatever the curve ends at, and also when the duration is zero: the loop is
  // then skipped and the item would stay at zero scale.
  tr.SetLocalScale(engine::Vec3::one);
  ConfirmArrival(*item);
}

}  // namespace Core::CollectableItems::Items::Movers
