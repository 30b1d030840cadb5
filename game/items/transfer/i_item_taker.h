#pragma once
// Something that receives items from a take area into its collection.
namespace Core::CollectableItems::Items {
class Item;
namespace Filters {
class ItemFilter;
}
}  // namespace Core::CollectableItems::Items

namespace Core::CollectableItems::Items::Takers {

class IItemTaker {
 public:
  virtual ~IItemTaker() = default;

  // The items it wants; nullptr wants every item.
  virtual const Filters::ItemFilter* Filter() const = 0;
  // Seconds per item, before the giver's coefficient.
  virtual float TakeItemCoolDown() const = 0;
  virtual bool IsFool() const = 0;
  virtual bool TryTakeItem(Item* item) = 0;
  // Whether TryTakeItem(item) would succeed now; asked before an item is taken from its giver, so
  // that an item the taker would refuse is never left in no collection.
  virtual bool CanTakeItem(const Item* item) const = 0;
};

}  // namespace Core::CollectableItems::Items::Takers
