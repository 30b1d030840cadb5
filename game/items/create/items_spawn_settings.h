#pragma once
// Which item templates the items factory creates and how often. A data asset: content parses it from
// assets/Items/ItemsSpawnSettings.json; templates are prefab paths.
#include <string>
#include <vector>

namespace Core::CollectableItems::Items::Factorys {

struct ItemSpawnData {
  std::string Template;  // prefab path of an item template
  float Chance = 0.f;    // relative weight within its list
};

class ItemsSpawnSettings {
 public:
  static constexpr const char* Path = "Items/ItemsSpawnSettings";

  float _spawnCarChance{};  // 0..1: how much of the loot is whole cars rather than scrap cars
  // The index of a whole car here is its id: parked cars are stored and recreated by it.
  std::vector<ItemSpawnData> _carsSpawnData;
  std::vector<ItemSpawnData> _scrapCarsSpawnData;
  std::vector<ItemSpawnData> _detailsSpawnData;  // details, wheels and spoilers

  float SpawnCarChance() const { return _spawnCarChance; }
  const std::vector<ItemSpawnData>& CarsSpawnData() const { return _carsSpawnData; }
  const std::vector<ItemSpawnData>& ScrapCarsSpawnData() const { return _scrapCarsSpawnData; }
  const std::vector<ItemSpawnData>& DetailsSpawnData() const { return _detailsSpawnData; }
};

}  // namespace Core::CollectableItems::Items::Factorys
