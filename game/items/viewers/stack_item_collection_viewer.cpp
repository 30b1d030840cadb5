#include "game/items/viewers/stack_item_collection_viewer.h"

#include "engine/core/time.h"
#include "game/items/item.h"
#include "game/items/items_collection.h"

namespace Core::CollectableItems::Items::Viewers {

void StackItemCollectionViewer::AfterStart() { _glides.reserve(_slots.size()); }

size_t StackItemCollectionViewer::GlideCount() const {
  size_t n = 0;
  for (const engine::RoutineHandle& h : _glides) n += h.IsRunning() ? 1 : 0;
  return n;
}

void StackItemCollectionViewer::Restack() {
  for (engine::RoutineHandle& h : _glides) StopRoutine(h);
  _glides.clear();
  ItemsCollection* c = _itemsCollection.get();
  if (!c) return;
  // Routines do not run on an inactive object; its slots jump, so they are right once it shows again.
  const bool canGlide = gameObject()->activeInHierarchy() && !isDestroying();
  float height = 0.f;
  for (Items::Item* item : c->GetEnumerator(false)) {
    ItemSlot* slot = SlotOf(item);
    if (!slot) continue;  // not shown, so it takes no room either
    if (canGlide) {
      engine::RoutineHandle h = StartRoutine(MoveSlot(&slot->Transform(), height, _refreshPositionsDuration));
      if (h.IsRunning()) _glides.push_back(h);
    } else {
      slot->Transform().SetLocalPosition({0.f, height, 0.f});
    }
    height += item->Size();
  }
}

engine::Routine StackItemCollectionViewer::MoveSlot(engine::TransformRef slot, float height, float duration) {
  engine::Transform* t = slot.get();
  if (!t) co_return;
  const engine::Vector3 start = t->localPosition();
  const engine::Vector3 finish{0.f, height, 0.f};
  float elapsed = 0.f;
  while (elapsed < duration) {
    elapsed += engine::Time::deltaTime();
    // Not clamped: the last step may land a hair past the finish before it is set exactly.
    t->SetLocalPosition(start + (finish - start) * (elapsed / duration));
    co_await engine::NextFrame{};
    t = slot.get();
    if (!t) co_return;
  }
  t->SetLocalPosition(finish);
}

}  // namespace Core::CollectableItems::Items::Viewers
