/*
 * Linear searches over a viewer's slots, plus direct placement of an item without a mover.
 */
#include "game/items/viewers/item_slot.h"

#include "game/items/item.h"

namespace Core::CollectableItems::Items::Viewers {

ItemSlot* FindFreeSlot(const ItemSlots& slots) {
  for (const engine::Ref<ItemSlot>& ref : slots)
    if (ItemSlot* s = ref.get(); s && s->IsFree()) return s;
  return nullptr;
}

ItemSlot* FindSlotOf(const ItemSlots& slots, const Items::Item* item) {
  // Null must leave early, since the item's handle is read next.
  if (!item) return nullptr;
  // A live item's handle is its identity: comparing handles spares resolving every slot's item.
  const engine::Handle wanted = item->handle();
  for (const engine::Ref<ItemSlot>& ref : slots)
    if (ItemSlot* s = ref.get(); s && s->Item.handle() == wanted) return s;
  return nullptr;
}

void PlaceInSlot(ItemSlot& slot, Items::Item& item) {
  slot.Item = &item;
  engine::Transform& t = item.Transform();
  // The world pose is not kept; the two local resets below then align the item exactly with its
  // slot.
  t.SetParent(&slot.Transform(), false);
  t.SetLocalPosition(engine::Vec3::zero);
  t.SetLocalRotation(engine::QuatIdentity());
}

}  // namespace Core::CollectableItems::Items::Viewers
