#pragma once
// The parking lot: whole cars delivered by the player wait here, hidden, in arrival order, for the
// garage, which shows one at a time. The list of waiting cars is stored by model number and the cars
// are recreated from their templates at the next start.
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/infrastructure/services/all_services.h"
#include "game/persistence/save_load_service.h"

namespace Core::CollectableItems::Items {
class Item;
namespace Factorys {
class IItemsFactory;
}
}  // namespace Core::CollectableItems::Items

namespace Assets::Core::Cars {

class Parking final : public Infrastructure::Services::IService, public Infrastructure::Services::ISaveLoad {
 public:
  using Item = ::Core::CollectableItems::Items::Item;
  static constexpr float kParkedScale = 1.f / 1.5f;

  engine::Event<int> CarCountChangedEvent;  // the new number of cars
  engine::Event<> CurrentCarChangedEvent;

  // Registers with the save registry and makes the holder (surviving scene loads) on the current Engine.
  Parking(Infrastructure::Services::SaveLoadService* saveLoadService,
          ::Core::CollectableItems::Items::Factorys::IItemsFactory* itemsFactory);

  // Parks the car, announces the new count and current car, then saves every participant.
  void AddCar(Item* car);
  // Takes the car out (the first id of its model goes) and destroys it; announces and saves. A car that
  // is not parked here changes nothing.
  void RemoveCar(Item* car);
  // With no cars none; an index outside the list gives the first car.
  Item* GetCurrentCar() const;
  Item* GetNextCar();
  Item* GetPrevCar();
  int CountCars() const { return static_cast<int>(_cars.size()); }

  void Save() override;
  void Load() override;

  const std::vector<int>& CarIds() const { return _carsId; }
  // In arrival order; nullptr past the end.
  Item* CarAt(int index) const;
  int CurrentIndex() const { return _currentIndex; }
  engine::GameObject* CarHolder() const { return _carHolder.get(); }

 private:
  void Park(Item* car);

  Infrastructure::Services::SaveLoadService* _saveLoadService;
  ::Core::CollectableItems::Items::Factorys::IItemsFactory* _itemsFactory;
  std::vector<engine::Ref<Item>> _cars;  // oldest first
  // One model number per stored car. A stored number no template answers to stays here (and so in the
  // store) without a car, so a later build that knows it brings the car back.
  std::vector<int> _carsId;
  std::string _saveKey = "CarsInParking";
  int _currentIndex = 0;  // not moved by removals: the index rule brings the garage back to the first car
  engine::Vector3 _carHolderPosition{0, -1000, 0};
  engine::Ref<engine::GameObject> _carHolder;
};

}  // namespace Assets::Core::Cars
