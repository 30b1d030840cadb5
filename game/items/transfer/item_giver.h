#pragma once
// The giver of a collection: hands out its arrived items, from the head or from the tail.
#include "engine/core/object.h"
#include "game/items/transfer/i_item_giver.h"

namespace Core::CollectableItems {
class ItemsCollection;
}

namespace Core::CollectableItems::Items::Givers {

class ItemGiver : public engine::Component, public IItemGiver {
 public:
  engine::Ref<ItemsCollection> _itemsCollection;
  float _takeCoolDownCoeff = 1.f;
  bool _isBackEnumerating = false;

  float TakeCoolDownCoeff() const override { return _takeCoolDownCoeff; }
  // A giver without a collection has nothing to give.
  Item* GetItem(const Filters::ItemFilter* filter) override;
  bool HasItem(const Item* item) const override;
  void RemoveItem(Item* item) override;
};

}  // namespace Core::CollectableItems::Items::Givers
