#include "game/items/movers/ballistic_lerp_and_scale_item_mover.h"

#include "engine/core/time.h"
#include "game/items/item.h"

namespace Core::CollectableItems::Items::Movers {

void BallisticLerpAndScaleItemMover::Move(Item* item, engine::Transform* slot) {
  if (!item || !slot) {
    if (item) item->Transform().SetLocalScale(_finishScale);
    ItemMover::Move(item, slot);
    return;
  }
  StartRoutine(HopAndScale(engine::Ref<Item>(item), SlotTarget(slot)));
}

engine::Routine BallisticLerpAndScaleItemMover::HopAndScale(engine::Ref<Item> itemRef, SlotTarget target) {
  FlightScope scope(*this);
  Item* item = Alive(itemRef);
  if (!item) co_return;
  const float duration = _moveDuration;
  const engine::Vector3 start = item->Transform().position();
  const engine::Quaternion startRotation = item->Transform().rotation();
  const engine::Vector3 startScale = item->Transform().localScale();
  float t = 0.f;
  while (t < duration) {
    t += engine::Time::deltaTime();
    const float p = t / duration;
    target.Refresh();
    engine::Transform& tr = item->Transform();
    ApplyHop(tr, start, startRotation, target, p);
    tr.SetLocalScale(startScale + (_finishScale - startScale) * _scaleCurve.Evaluate(p));
    co_await engine::NextFrame{};
    if (!(item = Alive(itemRef))) co_return;
  }
  PlaceInSlot(*item, target);
  item->Transform().SetLocalScale(_finishScale);
  ConfirmArrival(*item);
}

}  // namespace Core::CollectableItems::Items::Movers
