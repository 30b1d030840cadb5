/*
 * Walks the collection in order, keeping a running height of the shown items, and sets each slot's
 * world position from that height and the sideways lean.
 */
#include "game/items/viewers/dynamic_stack_item_collection_viewer.h"

#include <limits>

#include "game/items/item.h"
#include "game/items/items_collection.h"

namespace Core::CollectableItems::Items::Viewers {

void DynamicStackItemCollectionViewer::PlaceSlots() {
  ItemsCollection* c = _itemsCollection.get();
  if (!c) return;
  const engine::Vector3 base = transform().position();
  const engine::Transform* anchorTransform = _upAnchor.get();
  const engine::Vector3 anchor = anchorTransform ? anchorTransform->position() : base;
  float s = 0.f;
  for (Items::Item* item : c->GetEnumerator(false)) {
    ItemSlot* slot = SlotOf(item);
    if (!slot) continue;  // not shown, so it takes no room either
    // With maxHigh 2 and 1 unit of items below, the curve is read at 0.5; the other branch avoids
    // dividing by zero.
    const float along = maxHigh > 0.f ? s / maxHigh : (s > 0.f ? std::numeric_limits<float>::infinity() : 0.f);
    const float a = engine::Clamp01(_positionCurve.Evaluate(along));
    slot->Transform().SetPosition({base.x + (anchor.x - base.x) * a, base.y + s, base.z + (anchor.z - base.z) * a});
    // Added after placing, so the first shown item sits exactly at base height.
    s += item->Size();
  }
}

}  // namespace Core::CollectableItems::Items::Viewers
