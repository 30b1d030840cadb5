#pragma once
// The taker of a collection: registers the items a take area hands it, at the tail or the head.
#include "engine/core/object.h"
#include "game/items/item_filter.h"
#include "game/items/transfer/i_item_taker.h"

namespace Core::CollectableItems {
class ItemsCollection;
}

namespace Core::CollectableItems::Items::Takers {

class ItemTaker : public engine::Component, public IItemTaker {
 public:
  engine::Ref<ItemsCollection> _itemCollection;
  float _takeItemCoolDown = 0.f;
  engine::Ref<Filters::ItemFilter> _filter;
  bool _isTailAdd = false;

  const Filters::ItemFilter* Filter() const override { return _filter.get(); }
  float TakeItemCoolDown() const override { return _takeItemCoolDown; }
  void SetTakeItemCoolDown(float seconds) { _takeItemCoolDown = seconds; }
  // Without a collection there is no room: reads as full, so no area ever takes for it.
  bool IsFool() const override;
  bool TryTakeItem(Item* item) override;
  bool CanTakeItem(const Item* item) const override;
};

}  // namespace Core::CollectableItems::Items::Takers
