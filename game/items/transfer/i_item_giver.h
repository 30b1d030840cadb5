#pragma once
// Something a take area can take items from: a pile's collection (ItemGiver) or one loose item.
// Givers are always components; areas keep them through GiverRef so a giver destroyed while listed
// reads as empty instead of dangling.
#include "engine/core/object.h"

namespace Core::CollectableItems::Items {
class Item;
namespace Filters {
class ItemFilter;
}
}  // namespace Core::CollectableItems::Items

namespace Core::CollectableItems::Items::Givers {

class IItemGiver {
 public:
  virtual ~IItemGiver() = default;

  // Multiplies the taker's cooldown while this giver is being taken from.
  virtual float TakeCoolDownCoeff() const = 0;
  // An item this giver can hand out now that passes filter (a missing filter passes all), or nullptr.
  virtual Item* GetItem(const Filters::ItemFilter* filter) = 0;
  virtual bool HasItem(const Item* item) const = 0;
  virtual void RemoveItem(Item* item) = 0;
};

// A weak reference to a giver component. The interface pointer is used only while the component's
// handle still resolves, which is exactly while that sub-object is alive.
class GiverRef {
 public:
  GiverRef() = default;
  GiverRef(std::nullptr_t) {}
  explicit GiverRef(IItemGiver* giver)
      : _giver(giver), _component(giver ? engine::TypeCast<engine::Component>(giver) : nullptr) {}

  IItemGiver* get() const { return _component.get() ? _giver : nullptr; }
  engine::Component* component() const { return _component.get(); }
  // Set once and since destroyed: an entry to drop, never to use.
  bool expired() const { return _component.handle().index != 0 && !_component.get(); }
  bool operator==(const GiverRef& o) const { return _component.handle() == o._component.handle(); }

 private:
  IItemGiver* _giver = nullptr;
  engine::Ref<engine::Component> _component;
};

}  // namespace Core::CollectableItems::Items::Givers
