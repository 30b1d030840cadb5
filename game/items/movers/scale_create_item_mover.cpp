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
  StartRoutine(Grow(engine::Ref<Item>(item)));
}

engine::Routine ScaleCreateItemMover::Grow(engine::Ref<Item> itemRef) {
  FlightScope scope(*this);
  Item* item = Alive(itemRef);
  if (!item) co_return;
  const float duration = _scaleDuration;
  float t = 0.f;
  while (t < duration) {
    t += engine::Time::deltaTime();
    item->Transform().SetLocalScale(engine::Vec3::one * _scaleCurve.Evaluate(t / duration));
    co_await engine::NextFrame{};
    if (!(item = Alive(itemRef))) co_return;
  }
  item->Transform().SetLocalScale(engine::Vec3::one);
  ConfirmArrival(*item);
}

}  // namespace Core::CollectableItems::Items::Movers
