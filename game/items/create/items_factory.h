#pragma once
// Creates items from the templates of the spawn settings, each kind picked by weighted chance.
#include <vector>

#include "engine/core/math.h"
#include "game/infrastructure/asset_management/asset_provider.h"
#include "game/infrastructure/services/all_services.h"
#include "game/items/create/items_spawn_settings.h"

namespace Core::CollectableItems::Items {
class Item;
}

namespace Core::CollectableItems::Items::Factorys {

class IItemsFactory : public Assets::Core::Infrastructure::Services::IService {
 public:
  // A whole car picked by weight, at `at` with no rotation.
  virtual Item* CreateCarItem(const engine::Vector3& at) = 0;
  // The car with this id (its index in the settings), at its template's own pose; nullptr for an id
  // the settings do not have.
  virtual Item* CreateCarItem(int id) = 0;
  // A car part (detail, wheel or spoiler) picked by weight.
  virtual Item* CreateResourceItem(const engine::Vector3& at) = 0;
  virtual Item* CreateScrapCarItem(const engine::Vector3& at) = 0;
  // A whole car with the settings' car chance, else a scrap car.
  virtual Item* CreateCarLootItem(const engine::Vector3& at) = 0;
  virtual Item* CreateDetailLootItem(const engine::Vector3& at) = 0;
};

// Every create returns nullptr, and logs one line the first time for that kind, when its weights sum
// to 0 (or the list is empty): such a yard simply has none of that kind.
class ItemsFactory final : public IItemsFactory {
 public:
  // Loads the settings asset; without it (a missing file) nothing can be created and one line says so.
  explicit ItemsFactory(Assets::Core::AssetManagament::IAssetProvider* assetProvider);
  // With settings made elsewhere (tools, tests).
  ItemsFactory(Assets::Core::AssetManagament::IAssetProvider* assetProvider, ItemsSpawnSettings settings);

  Item* CreateCarItem(const engine::Vector3& at) override;
  Item* CreateCarItem(int id) override;
  Item* CreateResourceItem(const engine::Vector3& at) override;
  Item* CreateScrapCarItem(const engine::Vector3& at) override;
  Item* CreateCarLootItem(const engine::Vector3& at) override;
  Item* CreateDetailLootItem(const engine::Vector3& at) override { return CreateResourceItem(at); }

  // The entry a draw r from [0, sum] lands in: the first whose running sum exceeds r. The draw's range
  // includes its top, and r == sum belongs to the last entry with a positive weight, so every draw
  // picks something. -1 when no weight is positive. Entries of weight 0 are never picked.
  static int PickIndex(const std::vector<float>& chances, float sum, float r);

  const ItemsSpawnSettings& SpawnSettings() const { return _itemsSpawnSettings; }
  float CarsChancesSum() const { return _carsChancesSum; }
  float ScrapCarsChancesSum() const { return _scrapCarsChancesSum; }
  float DetailsChancesSum() const { return _detailsChancesSum; }

 private:
  void BuildChances();
  // One weighted draw from `data`; `reported` keeps the sum-0 line to one per kind.
  Item* CreateWeighted(const std::vector<ItemSpawnData>& data, const std::vector<float>& chances, float sum,
                       const engine::Vector3& at, const char* kind, bool& reported);

  Assets::Core::AssetManagament::IAssetProvider* _assetProvider;
  // A copy: the asset cache may be cleared (tests) while the registry still holds this factory.
  ItemsSpawnSettings _itemsSpawnSettings;
  std::vector<float> _carsChances;
  std::vector<float> _scrapCarsChances;
  std::vector<float> _detailsChances;
  float _carsChancesSum = 0.f;
  float _scrapCarsChancesSum = 0.f;
  float _detailsChancesSum = 0.f;
  bool _carsReported = false;
  bool _scrapCarsReported = false;
  bool _detailsReported = false;
};

}  // namespace Core::CollectableItems::Items::Factorys
