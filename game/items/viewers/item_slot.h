#pragma once
// A fixed point a viewer shows one item at, and the slot rules shared by the slot-based viewers.
//
// A slot holds its item by weak reference: an item destroyed while it sits there (or flies there)
// simply leaves the slot free, whether or not its collection told the viewer.
#include <vector>

#include "engine/core/object.h"

namespace Core::CollectableItems::Items {
class Item;
}

namespace Core::CollectableItems::Items::Viewers {

class ItemSlot : public engine::Component {
 public:
  // The item assigned to the slot, from its registration until its removal; empty when free.
  engine::Ref<Items::Item> Item;

  engine::Transform& Transform() const { return transform(); }
  bool IsFree() const { return !Item; }
};

using ItemSlots = std::vector<engine::Ref<ItemSlot>>;

// The first slot in array order with no item; slots that are gone are passed over. nullptr if none.
ItemSlot* FindFreeSlot(const ItemSlots& slots);
// The first slot holding the item; nullptr if none.
ItemSlot* FindSlotOf(const ItemSlots& slots, const Items::Item* item);
// Assigns the item and puts it into the slot at once: parented, local zero, identity. Confirms nothing.
void PlaceInSlot(ItemSlot& slot, Items::Item& item);

}  // namespace Core::CollectableItems::Items::Viewers
