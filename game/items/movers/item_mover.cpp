#include "game/items/movers/item_mover.h"

#include "game/items/item.h"
#include "game/items/items_collection.h"

namespace Core::CollectableItems::Items::Movers {

ItemMover::SlotTarget::SlotTarget(engine::Transform* t) : slot(t) { Refresh(); }

engine::Transform* ItemMover::SlotTarget::Refresh() {
  engine::Transform* t = slot.get();
  if (!t) return nullptr;
  position = t->position();
  rotation = t->rotation();
  seen = true;
  return t->gameObject()->isDestroying() ? nullptr : t;
}

ItemMover::Cargo::Cargo(Item* i) : item(i) {
  if (i) {
    object = i->gameObject();
    transform = &i->Transform();
  }
}

// The object lives as long as the item's handle does: its components go before it.
Item* ItemMover::Cargo::Alive() const {
  Item* i = item.get();
  return i && !object->isDestroying() ? i : nullptr;
}

void ItemMover::PlaceInSlot(Item& item, SlotTarget& target) {
  engine::Transform& t = item.Transform();
  if (engine::Transform* slot = target.Refresh()) {
    t.SetParent(slot, false);
    t.SetLocalPosition(engine::Vec3::zero);
    t.SetLocalRotation(engine::QuatIdentity());
  } else if (target.seen) {
    // Out of whatever it hung under before the flight, so it stays where it landed.
    t.SetParent(nullptr, true);
    t.SetPositionAndRotation(target.position, target.rotation);
  }
}

void ItemMover::ConfirmArrival(Item& item) {
  // Refused when the item left the collection during the flight: it stays where it landed.
  if (ItemsCollection* c = _itemsCollection.get()) c->TryAddItem(&item);
}

void ItemMover::Move(Item* item, engine::Transform* slot) {
  if (!item) return;
  if (slot) {
    SlotTarget target(slot);
    PlaceInSlot(*item, target);
  }
  ConfirmArrival(*item);
}

}  // namespace Core::CollectableItems::Items::Movers
