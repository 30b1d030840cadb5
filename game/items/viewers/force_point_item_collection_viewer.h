#pragma once
// A physics pile pulled toward one point. A registered item gets, one frame later, a physics body
// (mass 100, not kinematic), is parented to the slot keeping its world pose and arrives at once; from
// then on its body's velocity is set every frame to _force toward the slot. A removed item loses the
// body again. Items already in the collection at Start are left alone.
//
// Lifetime: bodies are held by weak reference; one destroyed with its item drops out of _items. An
// item that left the collection (or was destroyed) during the frame of waiting gets no body.
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/items/viewers/item_slot.h"

namespace engine {
class Rigidbody;
}
namespace Core::CollectableItems {
class ItemsCollection;
}

namespace Core::CollectableItems::Items::Viewers {

class ForcePointItemCollectionViewer : public engine::Component {
 public:
  static constexpr float kBodyMass = 100.f;

  engine::Ref<ItemsCollection> _itemsCollection;
  engine::Ref<ItemSlot> _slot;
  float _force = 0.f;  // speed toward the slot

  void Start() override;
  void Update() override { Pull(); }
  void OnDestroy() override;

  // Sets every body's velocity toward the slot.
  void Pull();
  // The bodies this viewer added, in the order added.
  const std::vector<engine::Ref<engine::Rigidbody>>& Bodies() const { return _items; }

 private:
  void OnItemRegistered(Items::Item* item);
  void OnItemRemoved(Items::Item* item);
  engine::Routine PullIn(engine::Ref<Items::Item> item);
  bool Tracks(const engine::Rigidbody* body) const;

  std::vector<engine::Ref<engine::Rigidbody>> _items;
  engine::ScopedConnection _registered;
  engine::ScopedConnection _removed;
};

}  // namespace Core::CollectableItems::Items::Viewers
