/*
 * Puts the items present at Start straight into the slot, then hands each later registered one to
 * the mover.
 */
#include "game/items/viewers/one_point_item_collection_viewer.h"

#include "game/items/item.h"
#include "game/items/items_collection.h"
#include "game/items/movers/item_mover.h"

namespace Core::CollectableItems::Items::Viewers {

void OnePointItemCollectionViewer::Start() {
  ItemsCollection* c = _itemsCollection.get();
  if (!c) return;
  _registered = c->ItemRegisteredEvent.Connect([this](Items::Item* item) { OnItemRegistered(item); });
  // Each placement overwrites the slot's record, so the last item enumerated is the one it names.
  if (ItemSlot* slot = _slot.get())
    for (Items::Item* item : c->GetEnumerator(false)) PlaceInSlot(*slot, *item);
}

void OnePointItemCollectionViewer::OnItemRegistered(Items::Item* item) {
  ItemSlot* slot = _slot.get();
  if (!item || !slot) return;
  // Recorded even when there is no mover to fly the item.
  slot->Item = item;
  if (Movers::ItemMover* mover = _itemMover.get()) mover->Move(item, &slot->Transform());
}

}  // namespace Core::CollectableItems::Items::Viewers
