#pragma once
// Carries a newly registered item into its slot and then confirms the arrival on the collection. The
// base mover places it at once; the derived ones animate, one routine per item on this component, so
// several items can be in flight together.
//
// The slot is given as its transform (an ItemSlot's Transform()). Flights hold the item and the slot by
// weak references and look at both every step:
//  - item destroyed (or queued for destruction): the flight ends; nothing arrives.
//  - slot destroyed (or queued for destruction) before the item is in it: the flight goes on toward
//    the slot's last seen pose and the item lands there unparented, still confirmed, so the
//    collection never keeps a registration that can no longer arrive.
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace Core::CollectableItems {
class ItemsCollection;
}
namespace Core::CollectableItems::Items {
class Item;
}

namespace Core::CollectableItems::Items::Movers {

class ItemMover : public engine::Component {
 public:
  engine::Ref<ItemsCollection> _itemsCollection;

  // Parents the item to the slot at local zero, identity rotation, and confirms it. A missing slot
  // confirms it where it is.
  virtual void Move(Item* item, engine::Transform* slot);

  // Flights running on this mover now.
  size_t FlightCount() const { return _flights; }

 protected:
  // What a flight knows of its slot: the live transform, and the pose it had when last seen alive.
  struct SlotTarget {
    engine::TransformRef slot;
    engine::Vector3 position{0, 0, 0};
    engine::Quaternion rotation{1, 0, 0, 0};
    bool seen = false;  // position and rotation hold a pose of the slot

    explicit SlotTarget(engine::Transform* t);
    // Takes the slot's pose while its transform exists; returns the slot only while it is not on its
    // way out, since an item parented to it then would be destroyed with it.
    engine::Transform* Refresh();
  };
  // Counts the flights of this mover for as long as the routine frame lives (stopped routines too).
  struct FlightScope {
    explicit FlightScope(ItemMover& m) : mover(&m) { ++mover->_flights; }
    ~FlightScope() { --mover->_flights; }
    FlightScope(const FlightScope&) = delete;
    FlightScope& operator=(const FlightScope&) = delete;
    ItemMover* mover;
  };

  // What a flight carries: the item by weak reference, with its object and transform taken once (a
  // component never changes objects), so a step checks the handle and the object's fate and reads
  // nothing of the item component itself.
  struct Cargo {
    engine::Ref<Item> item;
    engine::GameObject* object = nullptr;
    engine::Transform* transform = nullptr;

    explicit Cargo(Item* i);
    // The item if it lives and will not be destroyed at the end of this frame.
    Item* Alive() const;
  };
  // Into the slot at local zero and identity; for a slot gone since, its last seen pose in the world.
  static void PlaceInSlot(Item& item, SlotTarget& target);
  void ConfirmArrival(Item& item);

 private:
  size_t _flights = 0;
};

}  // namespace Core::CollectableItems::Items::Movers
