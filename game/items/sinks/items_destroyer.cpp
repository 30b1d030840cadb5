#include "game/items/sinks/items_destroyer.h"

#include "game/items/item.h"
#include "game/items/items_collection.h"

namespace Core::CollectableItems::Items::ItemsBehaviours {

void ItemsDestroyer::Awake() {
  if (ItemsCollection* collection = _itemsCollection.get())
    _addedConnection = collection->ItemAddedEvent.Connect([this](Item* item) { OnItemAdded(item); });
}

void ItemsDestroyer::OnDestroy() { _addedConnection.Reset(); }

void ItemsDestroyer::OnItemAdded(Item* item) {
  if (item) StartRoutine(DestroyNextFrame(item));
}

engine::Routine ItemsDestroyer::DestroyNextFrame(engine::Ref<Item> item) {
  co_await engine::NextFrame{};
  // Held by handle: the item may have been destroyed by something else meanwhile.
  Item* it = item.get();
  if (!it || it->isDestroying()) co_return;
  // Also when it has left the collection during the wait: then the removal does nothing.
  if (ItemsCollection* collection = _itemsCollection.get()) collection->RemoveItem(it);
  it->Dispose();
  ItemDestroyEvent.Raise();
}

}  // namespace Core::CollectableItems::Items::ItemsBehaviours
