/*
 * Holds items in an ordered list and takes them in two steps: registering links a node and marks
 * the item as under way, adding clears that mark. The state is shared with the item, whose
 * membership record stores the node and the mark, so list, record and _registeredItems have to
 * change together. GetItem hands out arrived items only, and removal undoes all three before
 * listeners hear of it.
 */
#include "game/items/items_collection.h"

#include <algorithm>

#include "game/items/item.h"
#include "game/items/item_filter.h"

namespace Core::CollectableItems {

using Items::Item;

ItemsCollection::~ItemsCollection() { ReleaseItems(); }

void ItemsCollection::OnDestroy() { ReleaseItems(); }

// Reached from both OnDestroy and the destructor; the second call finds an empty list. Items lose
// their record of this collection but are not destroyed, and no events are raised.
void ItemsCollection::ReleaseItems() {
  for (ItemList::Node* n = _items.HeadNode(); n; n = n->Next) n->Data->ForgetMembership(this);
  _items.Clear();
  _registeredItems.clear();
}

void ItemsCollection::SetSize(int size) {
  _size = size;
  ChangeSizeEvent.Raise(size);
}

bool ItemsCollection::CanRegister(const Item*) const { return Count() < _size; }

bool ItemsCollection::TryRegisterItem(Item* item, bool toTail) {
  // The size limit is checked here and not in RegisterItem, so a direct call to that one can go
  // past it.
  if (Count() >= _size) return false;
  if (!item || item->_destroyed || item->FindMembership(this)) return false;
  RegisterItem(item, toTail);
  return true;
}

void ItemsCollection::RegisterItem(Item* item, bool toTail) {
  // An item past its OnDestroy would never leave again; one already here would need two nodes.
  if (!item || item->_destroyed || item->FindMembership(this)) return;
  ItemList::Node* node = toTail ? _items.AddNode(item) : _items.AddFirstNode(item);
  // Recorded before the events are raised, so a listener that asks Contains or removes the item
  // again already finds it.
  item->_memberships.push_back({engine::Ref<ItemsCollection>(this), node, true});
  _registeredItems.push_back(item);
  ItemRegisteredEvent.Raise(item);
  ChangeItemsCountEvent.Raise();
}

bool ItemsCollection::CanAdd(const Item* item) const {
  if (!item) return false;
  const Item::Membership* m = item->FindMembership(this);
  return m && m->registered;
}

bool ItemsCollection::TryAddItem(Item* item) {
  if (!CanAdd(item)) return false;
  AddItem(item);
  return true;
}

void ItemsCollection::AddItem(Item* item) {
  if (!item) return;
  if (Item::Membership* m = item->FindMembership(this); m && m->registered) {
    // Cleared before ItemAddedEvent, so a listener calling GetItem can already be given this item.
    m->registered = false;
    // Items mostly arrive in the order they were registered, so the search usually stops at once.
    auto it = std::find(_registeredItems.begin(), _registeredItems.end(), item);
    if (it != _registeredItems.end()) _registeredItems.erase(it);
  }
  ItemAddedEvent.Raise(item);
  ChangeItemsCountEvent.Raise();
}

bool ItemsCollection::Contains(const Item* item) const { return item && item->FindMembership(this); }

Item* ItemsCollection::GetItem(bool isBackEnumerating) const {
  return GetItem(static_cast<const Items::Filters::ItemFilter*>(nullptr), isBackEnumerating);
}

Item* ItemsCollection::GetItem(const Items::Filters::ItemFilter& filter, bool isBackEnumerating) const {
  return GetItem(&filter, isBackEnumerating);
}

// Returns the first match from the chosen end without removing it, or nullptr when no item
// qualifies.
Item* ItemsCollection::GetItem(const Items::Filters::ItemFilter* filter, bool isBackEnumerating) const {
  // Through an enumerator: a filter's Compare is virtual and may do anything, removals included.
  for (Item* item : _items.Enumerate(isBackEnumerating)) {
    const Item::Membership* m = item->FindMembership(this);
    // Arrived only; an item whose object is queued for destruction would not finish its next flight.
    if (!m || m->registered || item->gameObject()->isDestroying()) continue;
    if (filter && !filter->IsPass(*item)) continue;
    return item;
  }
  return nullptr;
}

ItemsCollection::ItemList::Range ItemsCollection::GetEnumerator(bool isBackEnumerating) const {
  return _items.Enumerate(isBackEnumerating);
}

bool ItemsCollection::Unlink(Item* item) {
  if (!item) return false;
  Item::Membership* m = item->FindMembership(this);
  if (!m) return false;
  if (m->registered) {
    auto it = std::find(_registeredItems.begin(), _registeredItems.end(), item);
    if (it != _registeredItems.end()) _registeredItems.erase(it);
  }
  // The node is read from the record before ForgetMembership erases it; after that call m no
  // longer points at this membership.
  _items.RemoveNode(m->node);
  item->ForgetMembership(this);
  return true;
}

void ItemsCollection::RemoveItem(Item* item) {
  // An item that is not here raises no events, so removing it twice notifies listeners once.
  if (!Unlink(item)) return;
  ItemRemoveEvent.Raise(item);
  ChangeItemsCountEvent.Raise();
}

void ItemsCollection::ItemDestroyed(Item* item) {
  // While the collection's own object is being destroyed the item leaves silently. Both branches
  // erase the membership, which Item::LeaveCollections needs for its loop to end.
  if (gameObject()->isDestroying())
    Unlink(item);
  else
    RemoveItem(item);
}

}  // namespace Core::CollectableItems
