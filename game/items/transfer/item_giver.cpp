/*
 * Passes a giver's requests on to its collection, looked up on every call, so once the collection
 * is gone there is no item to give and removals do nothing.
 */
#include "game/items/transfer/item_giver.h"

#include "game/items/items_collection.h"

namespace Core::CollectableItems::Items::Givers {

Item* ItemGiver::GetItem(const Filters::ItemFilter* filter) {
  ItemsCollection* c = _itemsCollection.get();
  return c ? c->GetItem(filter, _isBackEnumerating) : nullptr;
}

bool ItemGiver::HasItem(const Item* item) const {
  const ItemsCollection* c = _itemsCollection.get();
  return c && c->Contains(item);
}

void ItemGiver::RemoveItem(Item* item) {
  if (ItemsCollection* c = _itemsCollection.get()) c->RemoveItem(item);
}

}  // namespace Core::CollectableItems::Items::Givers
