#pragma once
// The one container of the game: an ordered, size-limited sequence of items, each first registered
// (its place reserved while it flies in) and then added when it arrives. Only arrived items are handed
// out. Collections do not own their items.
//
// Lifetime: an item that is destroyed leaves every collection it is in when its Item component's
// OnDestroy runs, through RemoveItem (so ItemRemoveEvent and ChangeItemsCountEvent are raised while the
// item is still readable). Until then it stays in, but GetItem passes over an item whose object is
// already queued for destruction, so nobody takes it on a flight it will not finish. A collection whose
// own object is queued for destruction (a scene unload, the carrier destroyed with its stack) loses its
// items without events, since its listeners are going with it.
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/items/doubly_linked_list.h"

namespace Core::CollectableItems::Items {
class Item;
namespace Filters {
class ItemFilter;
}
}  // namespace Core::CollectableItems::Items

namespace Core::CollectableItems {

class ItemsCollection : public engine::Component {
 public:
  using Item = Items::Item;
  using ItemList = Data::DoublyLinkedList::DoublyLinkedList<Item*>;

  int _size = 0;

  engine::Event<int> ChangeSizeEvent;  // on every write of Size, also of the value already held
  engine::Event<> ChangeItemsCountEvent;
  engine::Event<Item*> ItemRegisteredEvent;
  engine::Event<Item*> ItemAddedEvent;
  engine::Event<Item*> ItemRemoveEvent;

  ItemsCollection() = default;
  ~ItemsCollection() override;
  void OnDestroy() override;

  int Size() const { return _size; }
  void SetSize(int size);

  int Count() const { return _items.Count(); }
  bool IsEmpty() const { return Count() == 0; }
  bool IsFool() const { return Count() == _size; }  // equality: a lowered size leaves it not full
  int ContainedCount() const { return Count() - RegisteredCount(); }
  int RegisteredCount() const { return static_cast<int>(_registeredItems.size()); }

  bool CanRegister(const Item* item) const;
  // Refuses when full by count, and also a missing or destroyed item or one already in here.
  bool TryRegisterItem(Item* item, bool toTail);
  // No size check.
  void RegisterItem(Item* item, bool toTail);

  bool CanAdd(const Item* item) const;
  bool TryAddItem(Item* item);
  // No check: also announces an item that was not registered here.
  void AddItem(Item* item);

  bool Contains(const Item* item) const;

  // The first arrived item walking from the head, or from the tail; nullptr if there is none.
  Item* GetItem(bool isBackEnumerating) const;
  Item* GetItem(const Items::Filters::ItemFilter& filter, bool isBackEnumerating) const;
  // A missing filter lets every item through, as an empty one does.
  Item* GetItem(const Items::Filters::ItemFilter* filter, bool isBackEnumerating) const;
  // A filter pointer without the direction would otherwise silently become the bool overload.
  Item* GetItem(const void*) const = delete;

  // Lazy; the walk survives removals during it (see DoublyLinkedList).
  ItemList::Range GetEnumerator(bool isBackEnumerating) const;

  void RemoveItem(Item* item);

  const std::vector<Item*>& RegisteredItems() const { return _registeredItems; }

 private:
  friend class Items::Item;
  void ReleaseItems();
  // RemoveItem's bookkeeping; true if the item was here.
  bool Unlink(Item* item);
  void ItemDestroyed(Item* item);

  // mutable: walking registers a live enumerator on the list, which changes no observable state.
  mutable ItemList _items;
  std::vector<Item*> _registeredItems;  // in registration order; short, items in flight only
};

}  // namespace Core::CollectableItems
