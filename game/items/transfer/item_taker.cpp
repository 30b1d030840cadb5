/*
 * Registers handed-over items in the taker's collection, which counts items still in flight as
 * taking up room.
 */
#include "game/items/transfer/item_taker.h"

#include "game/items/item.h"
#include "game/items/items_collection.h"

namespace Core::CollectableItems::Items::Takers {

bool ItemTaker::IsFool() const {
  const ItemsCollection* c = _itemCollection.get();
  return !c || c->IsFool();
}

bool ItemTaker::TryTakeItem(Item* item) {
  ItemsCollection* c = _itemCollection.get();
  return c && c->TryRegisterItem(item, _isTailAdd);
}

bool ItemTaker::CanTakeItem(const Item* item) const {
  // The same conditions TryRegisterItem checks, without registering.
  const ItemsCollection* c = _itemCollection.get();
  // Stricter than IsFool, which tests equality: 6 items in a size of 5 do not read as full, yet
  // are refused here.
  return c && item && c->Count() < c->Size() && !c->Contains(item);
}

}  // namespace Core::CollectableItems::Items::Takers
