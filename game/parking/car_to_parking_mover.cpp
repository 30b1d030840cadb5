#include "game/parking/car_to_parking_mover.h"

#include "game/infrastructure/services/all_services.h"
#include "game/items/item.h"
#include "game/items/items_collection.h"
#include "game/parking/parking.h"

namespace Assets::Core::Cars {

using ::Core::CollectableItems::ItemsCollection;
using ::Core::CollectableItems::Items::Item;

void CarToParkingMover::Awake() {
  _parkingService = Infrastructure::Services::AllServices::Instance().Single<Parking>();
  if (ItemsCollection* one = _collectionOne.get())
    _oneAdded = one->ItemAddedEvent.Connect([this](Item* item) {
      if (item) MoveOn(item);
    });
  if (ItemsCollection* two = _collectionTwo.get())
    _twoAdded = two->ItemAddedEvent.Connect([this](Item* item) {
      ItemsCollection* lot = _collectionTwo.get();
      if (!lot || !item) return;
      lot->RemoveItem(item);
      if (_parkingService) _parkingService->AddCar(item);
      // The way in is free again: the car that waited longest at the drop-off drives on.
      if (ItemsCollection* from = _collectionOne.get())
        if (Item* waiting = from->GetItem(false)) MoveOn(waiting);
    });
}

void CarToParkingMover::MoveOn(Item* item) {
  ItemsCollection* from = _collectionOne.get();
  ItemsCollection* to = _collectionTwo.get();
  if (!from || !to) return;
  // Into the lot first: a car the lot cannot take waits where it was dropped instead of being lost.
  if (!to->TryRegisterItem(item, false)) return;
  from->RemoveItem(item);
}

void CarToParkingMover::OnDestroy() {
  _oneAdded.Reset();
  _twoAdded.Reset();
}

}  // namespace Assets::Core::Cars
