/*
 * Keeps slot assignments in step with a collection's registered and removed events. Start
 * subscribes and fills slots from the existing items, and later events claim or free one slot
 * each. Derived viewers add their own layout through the hooks that run after each step.
 */
#include "game/items/viewers/slot_item_collection_viewer.h"

#include "engine/core/log.h"
#include "game/items/item.h"
#include "game/items/items_collection.h"
#include "game/items/movers/item_mover.h"

namespace Core::CollectableItems::Items::Viewers {

void SlotItemCollectionViewer::Start() {
  if (ItemsCollection* c = _itemsCollection.get()) {
    _registered = c->ItemRegisteredEvent.Connect([this](Items::Item* item) { OnItemRegistered(item); });
    _removed = c->ItemRemoveEvent.Connect([this](Items::Item* item) { OnItemRemoved(item); });
    for (Items::Item* item : c->GetEnumerator(false))
      if (ItemSlot* slot = FreeSlot()) PlaceInSlot(*slot, *item);
  }
  // Runs even without a collection, so derived setup can't assume one.
  AfterStart();
}

void SlotItemCollectionViewer::OnDestroy() {
  // Items leaving during the rest of this destroy step must not reach a viewer on its way out.
  _registered.Reset();
  _removed.Reset();
}

void SlotItemCollectionViewer::OnItemRegistered(Items::Item* item) {
  if (!item) return;
  if (ItemSlot* slot = FreeSlot()) {
    // Claimed before the move starts, so another item registered during the flight gets a
    // different slot.
    slot->Item = item;
    if (Movers::ItemMover* mover = _itemMover.get()) mover->Move(item, &slot->Transform());
  } else {
    engine::Log("Viewer \"" + gameObject()->name() + "\" has no free slot for \"" + item->gameObject()->name() +
                "\"");
  }
  AfterRegistered();
}

void SlotItemCollectionViewer::OnItemRemoved(Items::Item* item) {
  // An item that was never shown has no slot, yet the hook below still runs.
  if (ItemSlot* slot = SlotOf(item)) slot->Item.Reset();
  AfterRemoved();
}

}  // namespace Core::CollectableItems::Items::Viewers
