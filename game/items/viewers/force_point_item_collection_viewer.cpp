#include "game/items/viewers/force_point_item_collection_viewer.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"
#include "game/items/item.h"
#include "game/items/items_collection.h"

namespace Core::CollectableItems::Items::Viewers {

void ForcePointItemCollectionViewer::Start() {
  ItemsCollection* c = _itemsCollection.get();
  _items.clear();
  _items.reserve(static_cast<size_t>(std::max(c ? c->Size() : 0, 16)));
  if (!c) return;
  _registered = c->ItemRegisteredEvent.Connect([this](Items::Item* item) { OnItemRegistered(item); });
  _removed = c->ItemRemoveEvent.Connect([this](Items::Item* item) { OnItemRemoved(item); });
}

void ForcePointItemCollectionViewer::OnDestroy() {
  _registered.Reset();
  _removed.Reset();
  // Nobody sets these velocities any more: stop the pile rather than let it drift on for good.
  for (const engine::Ref<engine::Rigidbody>& ref : _items)
    if (engine::Rigidbody* body = ref.get()) body->SetVelocity(engine::Vec3::zero);
  _items.clear();
}

void ForcePointItemCollectionViewer::OnItemRegistered(Items::Item* item) {
  if (item) StartRoutine(PullIn(item));
}

bool ForcePointItemCollectionViewer::Tracks(const engine::Rigidbody* body) const {
  return std::any_of(_items.begin(), _items.end(), [body](const engine::Ref<engine::Rigidbody>& b) { return b == body; });
}

engine::Routine ForcePointItemCollectionViewer::PullIn(engine::Ref<Items::Item> ref) {
  co_await engine::NextFrame{};
  Items::Item* item = ref.get();
  ItemsCollection* c = _itemsCollection.get();
  // Still waiting to arrive here: removed, handed on or destroyed meanwhile, it must not get a body.
  if (!item || item->gameObject()->isDestroying() || !c || !c->CanAdd(item)) co_return;
  engine::GameObject* go = item->gameObject();
  // One body per object: an item that still has one (its own, not queued to go) is pulled by that.
  engine::Rigidbody* body = go->GetComponent<engine::Rigidbody>();
  if (!body) body = go->AddComponent<engine::Rigidbody>();
  body->SetMass(kBodyMass);
  body->SetKinematic(false);
  if (!Tracks(body)) _items.push_back(body);
  if (ItemSlot* slot = _slot.get()) item->Transform().SetParent(&slot->Transform(), true);
  c->TryAddItem(item);
}

void ForcePointItemCollectionViewer::OnItemRemoved(Items::Item* item) {
  if (!item) return;
  const engine::GameObject* go = item->gameObject();
  for (size_t i = 0; i < _items.size(); ++i) {
    engine::Rigidbody* body = _items[i].get();
    if (!body || body->gameObject() != go) continue;
    _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(i));
    go->engine()->Destroy(body);
    return;
  }
}

void ForcePointItemCollectionViewer::Pull() {
  // Bodies destroyed with their items (without a removal this viewer heard of) drop out here.
  std::erase_if(_items, [](const engine::Ref<engine::Rigidbody>& b) { return !b; });
  ItemSlot* slot = _slot.get();
  if (!slot) return;
  const engine::Vector3 target = slot->Transform().position();
  for (const engine::Ref<engine::Rigidbody>& ref : _items) {
    engine::Rigidbody* body = ref.get();
    const engine::Vector3 toSlot = target - body->transform().position();
    const float distance = engine::Magnitude(toSlot);
    const engine::Vector3 direction = distance > engine::kVectorEpsilon ? toSlot / distance : engine::Vec3::zero;
    body->SetVelocity(direction * _force);
  }
}

}  // namespace Core::CollectableItems::Items::Viewers
