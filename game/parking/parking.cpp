/*
 * Keeps parked cars as inactive items under one holder object, beside a list of their ids, which
 * is the part that gets stored. AddCar and RemoveCar update both lists, raise the change events
 * and then request a save; Load recreates the cars from the stored ids through the items factory.
 * A current index picks one car and wraps round at both ends.
 */
#include "game/parking/parking.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"
#include "game/cars/car_properties.h"
#include "game/items/create/items_factory.h"
#include "game/items/item.h"

namespace Assets::Core::Cars {

using ::Core::CollectableItems::Items::Factorys::IItemsFactory;

Parking::Parking(Infrastructure::Services::SaveLoadService* saveLoadService, IItemsFactory* itemsFactory)
    : _saveLoadService(saveLoadService), _itemsFactory(itemsFactory) {
  if (_saveLoadService) _saveLoadService->Register(this);
  engine::Engine* e = engine::Engine::TryCurrent();
  if (!e) return;  // tools without a world: cars then stay where they are, only hidden
  engine::GameObject* holder = e->CreateGameObject("ParkingCarHolder");
  holder->transform().SetPosition(_carHolderPosition);
  // The parked cars are children of the holder, so it has to outlive a scene change for them to do
  // so.
  e->DontDestroyOnLoad(holder);
  _carHolder = holder;
}

void Parking::Park(Item* car) {
  engine::Transform& t = car->Transform();
  t.SetParent(_carHolder ? &_carHolder->transform() : nullptr, false);
  // Set after the parenting, so these values are relative to the holder.
  t.SetLocalPosition({0, 0, 0});
  t.SetLocalRotation(engine::QuatIdentity());
  t.SetLocalScale(engine::Vector3(kParkedScale));
  car->gameObject()->SetActive(false);
  _cars.emplace_back(car);
}

void Parking::AddCar(Item* car) {
  if (!car) return;
  const CarProperty* property = car->GetProperty<CarProperty>();
  Park(car);
  // A car without the property is recorded as id 0, the same value RemoveCar looks for.
  _carsId.push_back(property ? property->Id() : 0);
  CarCountChangedEvent.Raise(CountCars());
  CurrentCarChangedEvent.Raise();
  if (_saveLoadService) _saveLoadService->Save();
}

void Parking::RemoveCar(Item* car) {
  const auto it = std::find_if(_cars.begin(), _cars.end(), [car](const engine::Ref<Item>& r) { return car && r.get() == car; });
  if (it == _cars.end()) return;
  const CarProperty* property = car->GetProperty<CarProperty>();
  const int id = property ? property->Id() : 0;
  // Searched by value, because the lists need not line up: Load keeps an id whose car could not be
  // made. Equal ids are interchangeable, so {3, 5, 3} less either 3 becomes {5, 3}.
  if (const auto idIt = std::find(_carsId.begin(), _carsId.end(), id); idIt != _carsId.end()) _carsId.erase(idIt);
  _cars.erase(it);
  car->Dispose();
  CarCountChangedEvent.Raise(CountCars());
  CurrentCarChangedEvent.Raise();
  if (_saveLoadService) _saveLoadService->Save();
}

Parking::Item* Parking::GetCurrentCar() const {
  if (_cars.empty()) return nullptr;
  // Removing cars does not adjust the index, so one left out of range falls back to the first car:
  // index 2 with two cars left gives car 0.
  const bool inside = _currentIndex >= 0 && _currentIndex < CountCars();
  return _cars[inside ? static_cast<size_t>(_currentIndex) : 0].get();
}

Parking::Item* Parking::CarAt(int index) const {
  return index >= 0 && index < CountCars() ? _cars[static_cast<size_t>(index)].get() : nullptr;
}

Parking::Item* Parking::GetNextCar() {
  ++_currentIndex;
  if (_currentIndex >= CountCars()) _currentIndex = 0;
  CurrentCarChangedEvent.Raise();
  return GetCurrentCar();
}

Parking::Item* Parking::GetPrevCar() {
  --_currentIndex;
  // With three cars, stepping back from 0 gives 2; with none, max keeps the index at 0 instead of
  // -1.
  if (_currentIndex < 0) _currentIndex = std::max(CountCars() - 1, 0);
  CurrentCarChangedEvent.Raise();
  return GetCurrentCar();
}

void Parking::Save() {
  engine::PreferenceStore* store = engine::PreferenceStore::Current();
  if (!store) return;
  store->SetInt(_saveKey + "Count", static_cast<int>(_carsId.size()));
  // After a removal, higher-numbered keys from an earlier save stay in the store; Load stops at
  // the count and does not read them.
  for (size_t i = 0; i < _carsId.size(); ++i) store->SetInt(_saveKey + std::to_string(i), _carsId[i]);
}

void Parking::Load() {
  const engine::PreferenceStore* store = engine::PreferenceStore::Current();
  if (!store) return;
  const int count = store->GetInt(_saveKey + "Count", 0);
  for (int i = 0; i < count; ++i) _carsId.push_back(store->GetInt(_saveKey + std::to_string(i), 0));
  for (const int id : _carsId) {
    Item* car = _itemsFactory ? _itemsFactory->CreateCarItem(id) : nullptr;
    if (!car) {
      engine::Log("Parking: no car model " + std::to_string(id) + " to bring back; skipped");
      // The id stays in _carsId, so the next Save writes it again.
      continue;
    }
    Park(car);
  }
}

}  // namespace Assets::Core::Cars
