/*
 * Glides an item to its slot, either in one straight line or, when an entry is set, along four
 * legs: up, across, down and in. The routine fixes the first three legs at the start, then each
 * frame turns the curve's value into a distance along the whole path and finds the leg that
 * distance falls on.
 */
#include "game/items/movers/direction_lerp_item_mover.h"

#include <algorithm>

#include "engine/core/time.h"
#include "game/items/item.h"

namespace Core::CollectableItems::Items::Movers {

void DirectionLerpItemMover::Move(Item* item, engine::Transform* slot) {
  if (!item || !slot) {
    ItemMover::Move(item, slot);
    return;
  }
  StartRoutine(Glide(Cargo(item), SlotTarget(slot)));
}

engine::Routine DirectionLerpItemMover::Glide(Cargo cargo, SlotTarget target) {
  FlightScope scope(*this);
  Item* item = cargo.Alive();
  if (!item) co_return;
  engine::Transform& tr = *cargo.transform;
  const float duration = _moveDuration;
  const engine::Vector3 start = tr.position();
  const engine::Quaternion startRotation = tr.rotation();
  // Its position is read once, before the first wait; later the pointer is only tested for null,
  // so an entry that moves or goes away does not change a flight under way.
  const engine::Transform* entry = _entry.get();
  // The way points before the slot: none, or up, over the entry and onto it.
  const engine::Vector3 onEntry = entry ? entry->position() : start;
  const float high = std::max({start.y, onEntry.y, _crossHeight});
  const engine::Vector3 risen{start.x, high, start.z};
  const engine::Vector3 overEntry{onEntry.x, high, onEntry.z};
  const float up = entry ? glm::length(risen - start) : 0.f;
  const float across = entry ? glm::length(overEntry - risen) : 0.f;
  const float down = entry ? glm::length(onEntry - overEntry) : 0.f;
  float t = 0.f;
  while (t < duration) {
    t += engine::Time::deltaTime();
    const float m = _moveCurve.Evaluate(t / duration);
    target.Refresh();
    engine::Vector3 position;
    float turn = m;
    if (!entry) {
      position = start + (target.position - start) * m;
    } else {
      // Measured anew each frame because the slot may move, so the share of the time each leg gets
      // can shift during the flight.
      const float in = glm::length(target.position - onEntry);
      const float total = std::max(up + across + down + in, 1e-4f);
      // With legs of 1, 2, 1 and 1 the total is 5; m = 0.5 gives d = 2.5, which is 0.75 of the way
      // across, with the turn at 2.5 / 3.
      const float d = std::clamp(m, 0.f, 1.f) * total;
      // d is never negative, so a leg of zero length fails its test and is never divided by.
      if (d < up) {
        position = start + (risen - start) * (d / up);
      } else if (d < up + across) {
        position = risen + (overEntry - risen) * ((d - up) / across);
      } else if (d < up + across + down) {
        position = overEntry + (onEntry - overEntry) * ((d - up - across) / down);
      } else {
        position = in > 1e-4f ? onEntry + (target.position - onEntry) * ((d - up - across - down) / in) : target.position;
      }
      // Square with the slot before it reaches the entry.
      turn = up + across > 1e-4f ? std::min(1.f, d / (up + across)) : 1.f;
    }
    // engine::Lerp clamps its parameter: the rotation stops at the slot's.
    tr.SetPositionAndRotation(position, engine::Lerp(startRotation, target.rotation, turn));
    co_await engine::NextFrame{};
    if (!(item = cargo.Alive())) co_return;
  }
  PlaceInSlot(*item, target);
  ConfirmArrival(*item);
}

}  // namespace Core::CollectableItems::Items::Movers
