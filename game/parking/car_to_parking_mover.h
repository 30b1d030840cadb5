#pragma once
// Moves a delivered car on: from the drop-off collection to the lot's collection (where it drives to
// its place), and from there into the parking service. Cars dropped while another drives in wait at
// the drop-off and follow in the order they were dropped.
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace Core::CollectableItems {
class ItemsCollection;
namespace Items {
class Item;
}
}

namespace Assets::Core::Cars {

class Parking;

class CarToParkingMover final : public engine::Component {
 public:
  engine::Ref<::Core::CollectableItems::ItemsCollection> _collectionOne;  // where the player drops cars
  engine::Ref<::Core::CollectableItems::ItemsCollection> _collectionTwo;  // the lot the cars drive to

  void Awake() override;
  void OnDestroy() override;

 private:
  void MoveOn(::Core::CollectableItems::Items::Item* item);

  Parking* _parkingService = nullptr;
  engine::ScopedConnection _oneAdded;
  engine::ScopedConnection _twoAdded;
};

}  // namespace Assets::Core::Cars
