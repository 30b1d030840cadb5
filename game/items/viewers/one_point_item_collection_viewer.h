#pragma once
// A single spot: every registered item flies into the one slot, which records only the last one.
// Removals are not followed; the slot's record empties by itself once that item is destroyed.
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

class OnePointItemCollectionViewer : public engine::Component {
 public:
  engine::Ref<ItemsCollection> _itemsCollection;
  engine::Ref<Movers::ItemMover> _itemMover;
  engine::Ref<ItemSlot> _slot;

  void Start() override;
  void OnDestroy() override { _registered.Reset(); }

 private:
  void OnItemRegistered(Items::Item* item);

  engine::ScopedConnection _registered;
};

}  // namespace Core::CollectableItems::Items::Viewers
