#pragma once
// What the stack, swaying-stack and fixed-places viewers share: a collection, a mover and an array of
// slots. From Start on, every registered item gets the first free slot and is handed to the mover; a
// removed item frees its slot. Items already in the collection at Start are put into slots directly.
//
// Lifetime: the subscriptions end when the viewer is destroyed, and are safe if the collection goes
// first. Nothing here holds an item or a slot by raw pointer between frames. An item that finds no
// free slot is not shown and not handed to the mover (it stays registered, in flight for good); one log
// line names it, since that means the scene has fewer slots than the collection can hold.
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/items/viewers/item_slot.h"

namespace Core::CollectableItems {
class ItemsCollection;
}
namespace Core::CollectableItems::Items::Movers {
class ItemMover;
}

namespace Core::CollectableItems::Items::Viewers {

class SlotItemCollectionViewer : public engine::Component {
 public:
  engine::Ref<ItemsCollection> _itemsCollection;
  engine::Ref<Movers::ItemMover> _itemMover;
  ItemSlots _slots;

  void Start() override;
  void OnDestroy() override;

  ItemSlot* FreeSlot() const { return FindFreeSlot(_slots); }
  ItemSlot* SlotOf(const Items::Item* item) const { return FindSlotOf(_slots, item); }

 protected:
  // After the shared handling of each event.
  virtual void AfterStart() {}
  virtual void AfterRegistered() {}
  virtual void AfterRemoved() {}

 private:
  void OnItemRegistered(Items::Item* item);
  void OnItemRemoved(Items::Item* item);

  engine::ScopedConnection _registered;
  engine::ScopedConnection _removed;
};

}  // namespace Core::CollectableItems::Items::Viewers
