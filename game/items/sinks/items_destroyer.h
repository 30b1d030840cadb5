#pragma once
// An end point: every item that arrives in its collection is destroyed one frame later, and listeners
// (the press line counts pressed cars this way) hear of each one.
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace Core::CollectableItems {
class ItemsCollection;
}
namespace Core::CollectableItems::Items {
class Item;
}

namespace Core::CollectableItems::Items::ItemsBehaviours {

class ItemsDestroyer final : public engine::Component {
 public:
  // After each item this destroyer destroyed; not for an item something else destroyed during the wait.
  engine::Event<> ItemDestroyEvent;

  engine::Ref<ItemsCollection> _itemsCollection;

  void Awake() override;
  void OnDestroy() override;

 private:
  void OnItemAdded(Item* item);
  engine::Routine DestroyNextFrame(engine::Ref<Item> item);

  engine::ScopedConnection _addedConnection;
};

}  // namespace Core::CollectableItems::Items::ItemsBehaviours
