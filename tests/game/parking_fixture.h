#pragma once
// A world with three car models registered as templates, an items factory that knows them by id, the
// save registry and the parking lot, and a way to start the same world again on the same store.
#include <memory>
#include <string>
#include <vector>

#include "fixture.h"
#include "game/cars/car_properties.h"
#include "game/infrastructure/asset_management/asset_provider.h"
#include "game/items/create/items_factory.h"
#include "game/items/item.h"
#include "game/items/item_property.h"
#include "game/parking/parking.h"
#include "game/persistence/save_load_service.h"

namespace parking_testing {

using Assets::Core::AssetManagament::AssetProvider;
using Assets::Core::AssetManagament::IAssetProvider;
using Assets::Core::Cars::CarProperty;
using Assets::Core::Cars::Parking;
using Assets::Core::Infrastructure::Services::SaveLoadService;
using Core::CollectableItems::Items::Item;
using Core::CollectableItems::Items::Factorys::IItemsFactory;
using Core::CollectableItems::Items::Factorys::ItemsFactory;
using Core::CollectableItems::Items::Factorys::ItemsSpawnSettings;

inline constexpr int kModels = 3;

class ParkingWorld : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Boot();
  }

  // Everything a start-up registers for the parking lot, on the current world.
  void Boot() {
    for (int id = 0; id < kModels; ++id)
      world->RegisterPrefab(Path(id), [id](engine::Engine& e) {
        engine::GameObject* go = e.CreateGameObject("Model" + std::to_string(id));
        auto* car = go->AddComponent<CarProperty>();
        car->_id = id;
        car->_modelName = "Model" + std::to_string(id);
        go->AddComponent<Item>();
        return go;
      });
    assets = services().RegisterSingle<IAssetProvider>(std::make_unique<AssetProvider>());
    ItemsSpawnSettings s;
    for (int id = 0; id < kModels; ++id) s._carsSpawnData.push_back({Path(id), 1});
    factory = services().RegisterSingle<IItemsFactory>(std::make_unique<ItemsFactory>(assets, s));
    saveLoad = services().RegisterSingle<SaveLoadService>(std::make_unique<SaveLoadService>());
    parking = services().RegisterSingle<Parking>(std::make_unique<Parking>(saveLoad, factory));
  }

  // The game ends and starts again with the same store: a new world, new services, and the first load.
  void Restart(bool saveFirst = true) {
    if (saveFirst) saveLoad->Save();
    world.reset();
    world = std::make_unique<engine::Engine>();
    Boot();
    saveLoad->Load();
  }

  static std::string Path(int id) { return "Items/Cars/Test" + std::to_string(id); }

  Item* NewCar(int id) { return factory->CreateCarItem(id); }
  std::vector<Item*> Park(std::initializer_list<int> ids) {
    std::vector<Item*> out;
    for (int id : ids) {
      out.push_back(NewCar(id));
      parking->AddCar(out.back());
    }
    return out;
  }
  std::vector<int> StoredIds() const {
    std::vector<int> out;
    for (int i = 0; i < store.GetInt("CarsInParkingCount", 0); ++i) out.push_back(store.GetInt("CarsInParking" + std::to_string(i), -1));
    return out;
  }
  // The model numbers of the cars the lot holds, in its order (as the garage browses them).
  std::vector<int> ParkedModels() {
    std::vector<int> out;
    for (int i = 0; i < parking->CountCars(); ++i) {
      Item* car = parking->CarAt(i);
      out.push_back(car ? car->GetProperty<CarProperty>()->Id() : -1);
    }
    return out;
  }

  IAssetProvider* assets = nullptr;
  IItemsFactory* factory = nullptr;
  SaveLoadService* saveLoad = nullptr;
  Parking* parking = nullptr;
};

}  // namespace parking_testing
